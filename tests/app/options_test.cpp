// The options page through the real window: opening it loads General Options
// clean, edits enable Save and "Cancel Changes", Cancel brings the stored
// values back, the numbers keep to their ranges, Save writes sysvar.dbf and
// reaches the window caption, the tree's top node, the cache file and the
// bookmarks; the statistics are counted once per run; the option controls'
// hints.
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app_fixture.h"
#include "bookmarks/bookmarks.h"
#include "bookmarks/bookmarkspanel.h"
#include "common/io_fault.h"
#include "options/backupstatus.h"
#include "options/generaloptions.h"
#include "options/optionhints.h"
#include "options/optionspage.h"
#include "options/statisticspage.h"
#include "platform/ansi.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/widgetnames.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

// Toolbar buttons that opening the options page disables; the statistics and backups tabs enable
// the first three again.
const char* const kViewButtons[] = {"displayclocktoolbutton", "displayuidtoolbutton", "showrecordstoolbutton",
                                    "wordwraptoolbutton",     "smallfontbutton",      "bigfontbutton"};

OptionsPage& OpenOptions(Started& w) {
  // click() sends no mouse events; it just triggers the button's signal and the page it returns is
  // the window's options page.
  Button(*w, "optionsbutton")->click();
  return w->Options();
}

void ClickTab(QTabWidget* tabs, int index) {
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// A click on a check box's tick.
void Tick(QCheckBox* box) {
  // Six pixels in and halfway down lands on the tick box at the left of the check box, not on its
  // text.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// A click on the up or down arrow of a number.
void ClickArrow(QSpinBox* box, bool up) {
  // Five pixels from the right edge, a quarter of the height down for the up arrow and three
  // quarters for the down arrow.
  const QPoint at(box->width() - 5, up ? box->height() / 4 : box->height() * 3 / 4);
  QTest::mouseClick(box, Qt::LeftButton, {}, at);
}

template <typename W>
W* Control(Started& w, const char* name) {
  // Looks only inside the options tabs; a missing control is logged by name so the QVERIFY that
  // follows shows which one was absent.
  W* control = w->Options().Tabs()->findChild<W*>(QLatin1String(name));
  if (!control) qWarning("no control %s", name);
  return control;
}

QString Line(const QLabel* label) {
  return label->text();
}

// A fixed backup report, so the statistics' backup line can be compared word for word.
struct FixedBackup : BackupStatus {
  QString NewestGoodBackup() const override { return QStringLiteral("tips-20261211, 2 days old, checked"); }
};

}  // namespace

class OptionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void openingLoadsTheStoredSettingsClean();
  void cancelChangesBringsTheStoredValuesBack();
  void numbersKeepToTheirRangesAndTakeNoTyping_data();
  void numbersKeepToTheirRangesAndTakeNoTyping();
  void textBoxesRefuseInputBeyondTheirLength();
  void saveWritesEverySettingAndReachesTheWindow();
  void saveKeepsTextsItDidNotChange();
  void unstorableTextIsRefusedBeforeAnythingIsWritten();
  void aFailedWriteIsReportedAndTheEditsStay();
  void bookmarkOrderFromThePanelTicksTheBox();
  void statisticsCountedOncePerRun();
  void emptyTableCountsZero();
  void hintsFollowTheMouse_data();
  void hintsFollowTheMouse();
};

void OptionsTest::initTestCase() {
  qputenv("TMPDIR", QFile::encodeName(QDir::tempPath()));
}

void OptionsTest::openingLoadsTheStoredSettingsClean() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Note", "text")});
  Started w(dir.path());
  Settings& st = w->SettingsTable();
  // The settings are written through the open table after start, so opening the page has to read
  // them from there rather than from what start-up loaded.
  st.WriteText(setting_field::kAppTitle, "Stored title   ");
  st.WriteText(setting_field::kConfirmsOn, "N");
  st.WriteText(setting_field::kShowClock, "Y");
  st.WriteInt(setting_field::kQfindTime, 17);
  st.WriteInt(setting_field::kMaxSearch, 4);
  Click(*w, Node(w->tv(), QStringLiteral("Note")));

  OptionsPage& options = OpenOptions(w);
  GeneralOptions& g = options.General();
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Options));
  QCOMPARE(options.Tabs()->currentIndex(), int(OptionsPage::kGeneral));
  // The stored trailing blanks are not shown; the tree top shows its default.
  QCOMPARE(g.title->text(), QStringLiteral("Stored title"));
  QCOMPARE(g.tree_top->text(), QStringLiteral("My-Data"));
  // "confirmson" set to N shows as the drag confirmation unticked, while the other boxes keep
  // their defaults.
  QVERIFY(!g.drag_confirm->isChecked());
  QVERIFY(g.delete_confirm->isChecked());
  QVERIFY(g.clock->isChecked());
  QVERIFY(g.drag_expand->isChecked());
  QVERIFY(!g.bookmark_order->isChecked());
  QCOMPARE(g.quick_find->value(), 17);
  // The stored quick-find time also reaches the window state, not only the number box.
  QCOMPARE(w->State().QuickFindSecs, 17);
  QCOMPARE(g.searches->value(), 4);
  QVERIFY(!g.save->isEnabled() && !g.cancel->isEnabled());
  // On the General tab every view button is disabled and nothing is yet dirty.
  for (const char* b : kViewButtons) QVERIFY2(!Button(*w, b)->isEnabled(), b);

  // A tick in an unsaved visit is gone the next time the page opens.
  Tick(g.bookmark_order);
  QVERIFY(g.bookmark_order->isChecked());
  QVERIFY(g.save->isEnabled() && g.cancel->isEnabled());
  // Switching to the statistics tab enables the first three view buttons again.
  ClickTab(options.Tabs(), OptionsPage::kStatistics);
  for (const char* b : {"displayclocktoolbutton", "displayuidtoolbutton", "showrecordstoolbutton"})
    QVERIFY2(Button(*w, b)->isEnabled(), b);
  // Leaving the page by clicking a node and opening it again drops the unsaved tick, and the
  // stored bookmark order is still N.
  Click(*w, Node(w->tv(), QStringLiteral("Docs")));
  OpenOptions(w);
  QVERIFY(!g.bookmark_order->isChecked());
  QVERIFY(!g.save->isEnabled());
  QCOMPARE(StoredField(dir.filePath(QStringLiteral("sysvar.dbf")), "bsort"), std::string("N"));
}

void OptionsTest::cancelChangesBringsTheStoredValuesBack() {
  QTemporaryDir dir;
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  // Seven steps up from the default 5 give 12.
  for (int i = 0; i < 7; ++i) ClickArrow(g.quick_find, true);
  QCOMPARE(g.quick_find->value(), 12);
  QTest::keyClicks(g.tree_top, QStringLiteral("X"));
  Tick(g.delete_confirm);
  QVERIFY(g.cancel->isEnabled());

  QTest::mouseClick(g.cancel, Qt::LeftButton);
  // Cancel restores the stored 5 in the box and in the window state, the default tree top and the
  // delete confirmation.
  QCOMPARE(g.quick_find->value(), 5);
  QCOMPARE(w->State().QuickFindSecs, 5);
  QCOMPARE(g.tree_top->text(), QStringLiteral("My-Data"));
  QVERIFY(g.delete_confirm->isChecked());
  QVERIFY(!g.save->isEnabled() && !g.cancel->isEnabled());
  // The stored number has a leading blank, the field being two characters wide.
  QCOMPARE(StoredField(dir.filePath(QStringLiteral("sysvar.dbf")), "qfindtime"), std::string(" 5"));
}

void OptionsTest::numbersKeepToTheirRangesAndTakeNoTyping_data() {
  QTest::addColumn<QString>("arrows");
  QTest::addColumn<QString>("number");
  QTest::addColumn<int>("min");
  QTest::addColumn<int>("max");
  // Each row names the arrows control, the text box inside it, and its range.
  QTest::newRow("quick find") << QStringLiteral("UpDown1") << QStringLiteral("qf") << 5 << 30;
  QTest::newRow("searches") << QStringLiteral("UpDown3") << QStringLiteral("ms") << 1 << 10;
}

void OptionsTest::numbersKeepToTheirRangesAndTakeNoTyping() {
  QFETCH(QString, arrows);
  QFETCH(QString, number);
  QFETCH(int, min);
  QFETCH(int, max);
  QTemporaryDir dir;
  Started w(dir.path());
  OpenOptions(w);
  auto* box = Control<QSpinBox>(w, arrows.toLatin1().constData());
  QVERIFY(box);
  // A step down from the minimum stays at the minimum, and max - min + 3 steps up, e.g. 28 for
  // quick find, stop at the maximum.
  box->setValue(min);
  ClickArrow(box, false);
  QCOMPARE(box->value(), min);
  for (int i = 0; i < max - min + 3; ++i) ClickArrow(box, true);
  QCOMPARE(box->value(), max);
  auto* typed = Control<QLineEdit>(w, number.toLatin1().constData());
  // The text box must be the spin box's own child; typing over its selected text leaves the value
  // unchanged.
  QVERIFY(typed && typed->parent() == box);
  typed->selectAll();
  QTest::keyClicks(typed, QStringLiteral("7"));
  QCOMPARE(box->value(), max);
}

void OptionsTest::textBoxesRefuseInputBeyondTheirLength() {
  QTemporaryDir dir;
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  for (QLineEdit* box : {g.title, g.tree_top}) {
    box->clear();
    // Sixty characters are typed into each box; each keeps only as many as its length allows.
    QTest::keyClicks(box, QString(60, QLatin1Char('a')));
  }
  QCOMPARE(g.title->text().size(), GeneralOptions::kTitleLength);
  QCOMPARE(g.tree_top->text().size(), GeneralOptions::kTreeTopLength);
}

void OptionsTest::saveWritesEverySettingAndReachesTheWindow() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Note", "text")});
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  Started w(dir.path());
  OptionsPage& options = OpenOptions(w);
  GeneralOptions& g = options.General();
  // A separate spin box with range 1 to 30 is set as the page's schedule field, so Save also
  // writes its value, 9, to dbf_sched.
  QSpinBox schedule;
  schedule.setRange(1, 30);
  options.SetScheduleField(&schedule);

  g.title->clear();
  QTest::keyClicks(g.title, QStringLiteral("My Tips  "));
  g.tree_top->clear();
  QTest::keyClicks(g.tree_top, QStringLiteral("All Notes"));
  // Each tick flips its box from the value it opened with.
  for (QCheckBox* box :
       {g.drag_confirm, g.delete_confirm, g.row_count, g.user_name, g.clock, g.drag_expand, g.bookmark_order})
    Tick(box);
  // Quick find goes from 5 to 6 and searches from 3 to 4, stored as " 6" and " 4".
  ClickArrow(g.quick_find, true);
  ClickArrow(g.searches, true);
  schedule.setValue(9);
  QTest::mouseClick(g.save, Qt::LeftButton);

  const std::pair<const char*, std::string> stored[] = {
      {"show_clock", "Y"}, {"show_id", "Y"},    {"show_recs", "Y"},  {"confirmson", "N"},
      {"del_confir", "N"}, {"drg_expand", "N"}, {"bsort", "Y"},      {"treehints", "N"},
      {"qfindtime", " 6"}, {"maxsearch", " 4"}, {"dbf_sched", " 9"}, {"ttop_name", "All Notes"}};
  // Every field is compared with trailing blanks removed, and the one that differs is named in the
  // failure.
  for (const auto& [field, value] : stored) {
    const std::string got = RTrim(StoredField(sysvar, field));
    QVERIFY2(got == value, (std::string(field) + "=" + got).c_str());
  }
  // The title typed with trailing blanks is stored without them.
  QCOMPARE(RTrim(StoredField(sysvar, "apptitle")), std::string("My Tips"));
  // Save also stores the tree's current width.
  QCOMPARE(std::stoi(StoredField(sysvar, "sp_width")), w->tv()->width());
  QVERIFY(!g.save->isEnabled() && !g.cancel->isEnabled());

  QCOMPARE(w->windowTitle(), QStringLiteral("My Tips"));
  QVERIFY(!w->State().ConfirmationsOn);
  QVERIFY(!w->State().DeleteConfirmation);
  QCOMPARE(w->State().QuickFindSecs, 6);
  QCOMPARE(w->State().TreeTopName, QStringLiteral("All Notes"));
  // The tree's top node is renamed at once, and no node keeps the old name.
  QCOMPARE(w->tv()->currentItem()->text(0), QStringLiteral("All Notes"));
  QVERIFY(!Node(w->tv(), QStringLiteral("My-Data")));
  QVERIFY(!w->StatusText(3).isEmpty());  // the clock runs
  QCOMPARE(w->StatusText(0), w->State().LoggedInUser);
  QVERIFY(w->StatusText(4).startsWith(QStringLiteral("Entry ")));
  QVERIFY(Button(*w, "displayuidtoolbutton")->isChecked());
  // The bookmark order reaches the panel's own check box.
  QVERIFY(w->Favourites().Tree() && w->findChild<QCheckBox*>(QStringLiteral("cb8"))->isChecked());

  // The cache file is written again with the new top name and without the old one.
  QFile cache(w->Tree().CacheFile());
  QVERIFY(cache.open(QIODevice::ReadOnly));
  const QByteArray xml = cache.readAll();
  QVERIFY(xml.contains("All Notes"));
  QVERIFY(!xml.contains("My-Data"));
}

void OptionsTest::saveKeepsTextsItDidNotChange() {
  // Another program stored a tree top name longer than the box takes.
  QTemporaryDir dir;
  // Thirty characters, more than the tree top box takes when typed into.
  const std::string long_name = "A tree top name of thirty char";
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  {
    Started w(dir.path());
    w->SettingsTable().WriteText(setting_field::kTtopName, long_name);
    w->close();
  }
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  // The box still shows the stored name whole.
  QCOMPARE(g.tree_top->text(), FromAnsi(long_name));
  // Two blanks added to the title count as no change, so Save leaves the stored default title as
  // it was.
  QTest::keyClicks(g.title, QStringLiteral("  "));  // differs only in trailing blanks
  Tick(g.delete_confirm);
  QTest::mouseClick(g.save, Qt::LeftButton);
  // The untouched long name is stored unchanged; only the ticked box is written.
  QCOMPARE(RTrim(StoredField(sysvar, "ttop_name")), long_name);
  QCOMPARE(RTrim(StoredField(sysvar, "apptitle")), std::string("Change this under Preferences"));
  QCOMPARE(StoredField(sysvar, "del_confir"), std::string("N"));
  QCOMPARE(w->State().TreeTopName, FromAnsi(long_name));
  QVERIFY(Node(w->tv(), FromAnsi(long_name)));
}

void OptionsTest::unstorableTextIsRefusedBeforeAnythingIsWritten() {
  QTemporaryDir dir;
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  QTest::keyClicks(g.title, QStringLiteral(" "));
  // The title gets a character Save refuses; the status line names it, the text and Save stay, and
  // the delete confirmation is not written.
  QTest::sendKeyEvent(QTest::Click, g.title, Qt::Key_unknown, QString::fromUtf8("\u03A9"), Qt::NoModifier);
  Tick(g.delete_confirm);
  QTest::mouseClick(g.save, Qt::LeftButton);
  QVERIFY2(w->StatusText(1).contains(QString::fromUtf8("\u03A9")), qPrintable(w->StatusText(1)));
  QVERIFY(g.title->text().endsWith(QString::fromUtf8("\u03A9")));
  QVERIFY(g.save->isEnabled());
  QCOMPARE(StoredField(sysvar, "del_confir"), std::string("Y"));
}

void OptionsTest::aFailedWriteIsReportedAndTheEditsStay() {
  QTemporaryDir dir;
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  Tick(g.delete_confirm);
  ClickArrow(g.searches, true);
  {
    // While this object is in scope, writes to sysvar.dbf fail, so the first Save fails.
    testkit::ScopedIoFault full(testkit::IoFault::Of(IoOp::kWrite).In("sysvar.dbf"));
    QTest::mouseClick(g.save, Qt::LeftButton);
  }
  QVERIFY2(w.dialogs.messages.join('|').contains(QStringLiteral("DatasetError")),
           qPrintable(w.dialogs.messages.join('|')));
  // The edits stay in the controls and Save stays enabled, while the file still holds the old
  // value.
  QVERIFY(g.save->isEnabled() && !g.delete_confirm->isChecked() && g.searches->value() == 4);
  QCOMPARE(StoredField(sysvar, "del_confir"), std::string("Y"));
  // The same edits saved again once writes work, after which Save is disabled.
  QTest::mouseClick(g.save, Qt::LeftButton);  // once the disk takes it again
  QCOMPARE(StoredField(sysvar, "del_confir"), std::string("N"));
  QCOMPARE(StoredField(sysvar, "maxsearch"), std::string(" 4"));
  QVERIFY(!g.save->isEnabled());
}

void OptionsTest::bookmarkOrderFromThePanelTicksTheBox() {
  QTemporaryDir dir;
  Started w(dir.path());
  GeneralOptions& g = OpenOptions(w).General();
  // Ticking the panel's box ticks the page's box but is not counted as an edit.
  w->findChild<QCheckBox*>(QStringLiteral("cb8"))->click();
  QVERIFY(g.bookmark_order->isChecked());
  QVERIFY(!g.save->isEnabled());  // not an edit of the page
}

void OptionsTest::statisticsCountedOncePerRun() {
  QTemporaryDir dir;
  WriteEntries(dir.path(),
               {Folder(1, 0, "Docs"), Folder(2, 1, "Web"), Tip(3, 1, "Plain", "just text"),
                Tip(4, 2, "Page", "<html><body>x</body></html>"), Tip(5, 2, "Page2", "<HTML>y"),
                Tip(6, 99, "Lost", "no parent"), Folder(7, 0, "Gone"), Tip(8, 7, "Child", "<html>z")});
  Started w(dir.path());
  // Node 5 is marked folder and tip; node 7 is deleted, so 8 is orphaned.
  QVERIFY(w->Entries().LocateNode(5));
  // Node 5 is marked as a folder while it stays a tip, and node 7 is deleted through the table,
  // leaving node 8 without its parent.
  w->Entries().Dbf().ReplaceBool(entry_field::kIsFolder, true);
  QVERIFY(w->Entries().Dbf().ReplaceRec());
  QVERIFY(w->Entries().Dbf().FlushDbf());
  QVERIFY(w->Entries().LocateNode(7));
  w->Entries().DeleteCurrent();

  OptionsPage& options = OpenOptions(w);
  FixedBackup backup;
  // The fixed report is set after opening, before the statistics tab is first shown.
  options.SetBackupStatus(&backup);
  StatisticsPage& stats = options.Statistics();
  // Before the tab is shown, the line holds only its label, so nothing has been counted yet.
  QCOMPARE(Line(stats.counts[0]), QStringLiteral("Datafile Rows :"));
  ClickTab(options.Tabs(), OptionsPage::kStatistics);
  QVERIFY(stats.Computed());
  // The figures shown after counting; the total is folders plus tips, 3 + 5 = 8.
  const QStringList expected = {"Datafile Rows         -      8", "No. Folders           -      3",
                                "No. Tips              -      5", "No. HTML Tips         -      3",
                                "Raw ASCII Text Tips   -      2", "Orphaned Nodes        -      2",
                                "  Total               -      8"};
  for (int i = 0; i < expected.size(); ++i)
    QCOMPARE(Line(stats.counts[static_cast<std::size_t>(i)]), expected[i]);
  QCOMPARE(Line(stats.health[0]), QStringLiteral("Deleted Records       -      1"));
  QVERIFY2(Line(stats.health[1]).startsWith(QStringLiteral("Memo File Slack       - ")),
           qPrintable(Line(stats.health[1])));
  QCOMPARE(Line(stats.health[2]),
           QStringLiteral("Newest Good Backup    - tips-20261211, 2 days old, checked"));
  QCOMPARE(Line(stats.health[3]), QStringLiteral("Index                 - agrees with the table"));
  QCOMPARE(options.Tabs()->tabText(OptionsPage::kStatistics), QStringLiteral("Statistics"));

  // An edit later in the run leaves the figures of the first showing.
  w->Entries().AddEntry(NewEntry{1, "Later", true, "", false, "", 0});
  ClickTab(options.Tabs(), OptionsPage::kGeneral);
  ClickTab(options.Tabs(), OptionsPage::kStatistics);
  QCOMPARE(Line(stats.counts[0]), expected[0]);
  // The table still answers the window: showing an entry finds its record.
  Click(*w, Node(w->tv(), QStringLiteral("Plain")));
  QCOMPARE(w->tzMemo1()->toPlainText(), QStringLiteral("just text"));
}

void OptionsTest::emptyTableCountsZero() {
  QTemporaryDir dir;
  Started w(dir.path());
  OptionsPage& options = OpenOptions(w);
  ClickTab(options.Tabs(), OptionsPage::kStatistics);
  // With no entries every count ends in zero and no backup is known.
  for (QLabel* line : options.Statistics().counts)
    QVERIFY2(line->text().endsWith(QStringLiteral("-      0")), qPrintable(line->text()));
  QCOMPARE(Line(options.Statistics().health[2]), QStringLiteral("Newest Good Backup    - none known"));
}

void OptionsTest::hintsFollowTheMouse_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<bool>("inner");     // the box inside a number, where the mouse is over the digits
  QTest::addColumn<QString>("group");  // a name of the group whose text shows
  // The arrows, the number box and the seconds label all show the quick-find group's text.
  QTest::newRow("quick find arrows") << QStringLiteral("UpDown1") << false
                                     << QStringLiteral("quick_find_label");
  QTest::newRow("quick find number") << QStringLiteral("qf") << false << QStringLiteral("quick_find_label");
  QTest::newRow("secs") << QStringLiteral("secs_label") << false << QStringLiteral("quick_find_label");
  QTest::newRow("row count") << QStringLiteral("CheckBox3") << false << QStringLiteral("CheckBox3");
  QTest::newRow("clock") << QStringLiteral("CheckBox1") << false << QStringLiteral("CheckBox1");
  QTest::newRow("delete") << QStringLiteral("CheckBox7") << false << QStringLiteral("CheckBox7");
  // The backups sub-page's controls, inserted after the page was built.
  QTest::newRow("schedule") << QStringLiteral("dbf_backup_days") << false << QStringLiteral("Label2");
  QTest::newRow("schedule digits") << QStringLiteral("dbf_backup_days") << true << QStringLiteral("Label2");
  QTest::newRow("days to hold") << QStringLiteral("UpDown4") << false << QStringLiteral("Label18");
  QTest::newRow("maintenance") << QStringLiteral("rundbmaint") << false << QStringLiteral("rundbmaint");
}

void OptionsTest::hintsFollowTheMouse() {
  QFETCH(QString, control);
  QFETCH(bool, inner);
  QFETCH(QString, group);
  QTemporaryDir dir;
  Started w(dir.path());
  OptionsPage& options = OpenOptions(w);
  QWidget* backups = options.BackupsTab();
  // Controls are named like the backups page's ones and added to its tab after the page was built.
  backups->layout()->addWidget(Named(new QSpinBox, "dbf_backup_days"));
  for (const char* name : {"UpDown4", "rundbmaint"}) backups->layout()->addWidget(Named(new QWidget, name));
  // Showing the backups tab emits BackupsShown once and enables the first three view buttons.
  QSignalSpy shown(&options, &OptionsPage::BackupsShown);
  ClickTab(options.Tabs(), OptionsPage::kBackups);
  QCOMPARE(shown.count(), 1);
  for (const char* b : {"displayclocktoolbutton", "displayuidtoolbutton", "showrecordstoolbutton"})
    QVERIFY2(Button(*w, b)->isEnabled(), b);
  ClickTab(options.Tabs(), OptionsPage::kGeneral);

  QWidget* target = options.Tabs()->findChild<QWidget*>(control);
  QVERIFY(target);
  // For the inner rows, the move goes to the spin box's own text box, where the digits are.
  if (inner) target = target->findChild<QLineEdit*>();
  // A mouse move at (2, 2) inside the control, sent straight to it.
  QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  const OptionHintGroup* expected = OptionHintGroupOf(group);
  QVERIFY(expected);
  // Both the page's shown hint and the control's tooltip are the group's text in display lines.
  QCOMPARE(options.Hints().Shown(), ToDisplayLines(expected->text));
  QCOMPARE(options.Tabs()->findChild<QWidget*>(control)->toolTip(), ToDisplayLines(expected->text));
}

int main(int argc, char** argv) {
  // The program's own application class, not a plain QApplication, runs the tests.
  TvApplication app(argc, argv);
  OptionsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "options_test.moc"
