// The status bar and the view switches: each stored switch written the
// moment it changes and applied at the next start, the row count's hints,
// the clock text, text sizes, expanding the tree, the refresh command and the
// tree pane's splitter.
#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app_fixture.h"
#include "platform/application.h"
#include "store/page.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "ui/viewtoggles.h"

using namespace tv;
using namespace tvtest;

namespace {}  // namespace

class ViewTogglesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void switchesStoredAtOnceAndAppliedAtNextStart();
  void rowCountHints_data();
  void rowCountHints();
  void clockText();
  void textSize();
  void expandCollapseKeepsTheSelection();
  void refreshTree();
  void secondRefreshDuringARebuild();
  void splitterStoresTheTreeWidth();
};

void ViewTogglesTest::initTestCase() {
  // Pins the default locale to US English, so that text formatted with the default locale can
  // match the fixed English strings below, such as the weekday, month and AM/PM in clockText.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  qputenv("TMPDIR", QFile::encodeName(QDir::tempPath()));
}

void ViewTogglesTest::switchesStoredAtOnceAndAppliedAtNextStart() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "Docs"), Tip(2, 1, "Note", "text")});
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  struct Switch {
    const char* button;
    const char* field;
  };
  const Switch switches[] = {{"displayclocktoolbutton", "show_clock"},
                             {"displayuidtoolbutton", "show_id"},
                             {"showrecordstoolbutton", "show_recs"},
                             {"wordwraptoolbutton", "word_rap"}};
  {
    // Each window lives in its own block, so the first is destroyed before the second starts on
    // the same directory and reads what the first stored.
    Started w(dir.path());
    // First start: clock, user name and row count off, word wrap on.
    QCOMPARE(w->StatusText(3), QString());
    QVERIFY(Button(*w, "wordwraptoolbutton")->isChecked());
    QCOMPARE(w->tzMemo1()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The tip is clicked before the loop because the word-wrap button is disabled while the tree
    // top is shown, and the loop must be able to click it.
    QVERIFY(!Button(*w, "wordwraptoolbutton")->isEnabled());  // the tree top is shown
    Click(*w, Node(w->tv(), QStringLiteral("Note")));
    // Each click must flip its stored field at once: "Y" becomes "N", and any other value, empty
    // included, becomes "Y".
    for (const Switch& s : switches) {
      const std::string before = StoredField(sysvar, s.field);
      Button(*w, s.button)->click();
      QVERIFY2(StoredField(sysvar, s.field) == (before == "Y" ? "N" : "Y"),
               (std::string(s.field) + "=" + StoredField(sysvar, s.field) + " before " + before).c_str());
    }
    // After the loop the clock, user name and row count are on and word wrap is off, since each
    // switch was flipped from its first-start state.
    QVERIFY(!w->StatusText(3).isEmpty());
    QCOMPARE(w->StatusText(0), w->State().LoggedInUser);
    QVERIFY(w->StatusText(4).startsWith(QStringLiteral("Entry ")));
    QCOMPARE(w->tzMemo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(Button(*w, "wordwraptoolbutton")->toolTip(), QStringLiteral("WordWrap - OFF"));
    w->close();
  }
  {
    Started w(dir.path());
    QVERIFY(Button(*w, "displayclocktoolbutton")->isChecked());
    QVERIFY(!w->StatusText(3).isEmpty());
    QVERIFY(Button(*w, "displayuidtoolbutton")->isChecked());
    QCOMPARE(Button(*w, "displayuidtoolbutton")->toolTip(), QStringLiteral("Hide - Who am I logged in as"));
    QVERIFY(Button(*w, "showrecordstoolbutton")->isChecked());
    // At the second start the tree top is shown, so the count reads entry 1 of the two records;
    // after the tip is clicked it reads 2 of 2.
    QCOMPARE(w->StatusText(4), QStringLiteral("Entry 1 of 2"));
    QVERIFY(!Button(*w, "wordwraptoolbutton")->isChecked());
    QCOMPARE(w->tzMemo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(w->StatusText(0), w->State().LoggedInUser);
    // A click in the tree clears the user name; the button stays down. The
    // row count follows the entry shown: its physical record number.
    Click(*w, Node(w->tv(), QStringLiteral("Note")));
    QCOMPARE(w->StatusText(0), QString());
    QVERIFY(Button(*w, "displayuidtoolbutton")->isChecked());
    QCOMPARE(w->StatusText(4), QStringLiteral("Entry 2 of 2"));
    // And back off.
    Click(*w, Node(w->tv(), QStringLiteral("Note")));
    // Clicking all four again turns the three displays back off, stored "N", and turns word wrap
    // back on, stored "Y", because it was "N" after the first flip.
    for (const Switch& s : switches) Button(*w, s.button)->click();
    for (const char* field : {"show_clock", "show_id", "show_recs"})
      QCOMPARE(StoredField(sysvar, field), std::string("N"));
    QCOMPARE(StoredField(sysvar, "word_rap"), std::string("Y"));
    QCOMPARE(w->StatusText(3), QString());
    QCOMPARE(w->StatusText(4), QString());
    QVERIFY(!Button(*w, "displayclocktoolbutton")->isChecked());
    w->close();
  }
}

// Each row gives the number of records and the two expected tooltips. "shown" is the tooltip while
// the count is on, and "hidden" while it is off. With one record the wording uses "row" and with
// two it uses "rows".
void ViewTogglesTest::rowCountHints_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("hidden");
  QTest::newRow("one record") << 1 << QStringLiteral("Hide row count") << QStringLiteral("Display row count");
  QTest::newRow("two records") << 2 << QStringLiteral("Hide rows count")
                               << QStringLiteral("Display rows count");
}

void ViewTogglesTest::rowCountHints() {
  QFETCH(int, records);
  QFETCH(QString, shown);
  QFETCH(QString, hidden);
  QTemporaryDir dir;
  std::vector<Entry> entries;
  for (int i = 1; i <= records; ++i) entries.push_back(Folder(i, 0, "F" + std::to_string(i)));
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  QToolButton* rows = Button(*w, "showrecordstoolbutton");
  // The count starts off, so the button offers to display it.
  QCOMPARE(rows->toolTip(), hidden);
  rows->click();
  QCOMPARE(rows->toolTip(), shown);
  rows->click();
  QCOMPARE(rows->toolTip(), hidden);
}

void ViewTogglesTest::clockText() {
  const QDate day(2026, 12, 9);
  // 16:15:46 becomes 04:15:46 PM: the hour is a zero-padded 12-hour value.
  QCOMPARE(ClockText(QDateTime(day, QTime(16, 15, 46))),
           QStringLiteral("Wednesday, December 9, 2026, 04:15:46 PM"));
  // Hour 0 is written as 12 AM, not 00.
  QCOMPARE(ClockText(QDateTime(day, QTime(0, 5, 0))),
           QStringLiteral("Wednesday, December 9, 2026, 12:05:00 AM"));
  // Noon is written as 12 PM.
  QCOMPARE(ClockText(QDateTime(day, QTime(12, 0, 9))),
           QStringLiteral("Wednesday, December 9, 2026, 12:00:09 PM"));
}

void ViewTogglesTest::textSize() {
  // The scale tops out at 16 and bottoms out at 8, so stepping past either end returns the same
  // size.
  QCOMPARE(BiggerTextSize(16), 16);
  QCOMPARE(SmallerTextSize(8), 8);
  QCOMPARE(BiggerTextSize(9), 9);  // a size off the scale is left alone
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Tip(1, 0, "Note", "text")});
  Started w(dir.path());
  Click(*w, Node(w->tv(), QStringLiteral("Note")));
  // A freshly shown tip starts at the smallest size, 8.
  QCOMPARE(w->tzMemo1()->font().pointSize(), 8);
  QToolButton* bigger = Button(*w, "bigfontbutton");
  QVERIFY(bigger->isVisibleTo(w.w.get()) && bigger->isEnabled());
  QList<int> sizes;
  for (int i = 0; i < 5; ++i) {
    bigger->click();
    sizes << w->tzMemo1()->font().pointSize();
  }
  // The sizes step by 2 from 8 up to 16, and the fifth click stays at 16.
  QCOMPARE(sizes, QList<int>({10, 12, 14, 16, 16}));
  // Five smaller clicks from 16 pass 14, 12 and 10 and stop at 8.
  for (int i = 0; i < 5; ++i) Button(*w, "smallfontbutton")->click();
  QCOMPARE(w->tzMemo1()->font().pointSize(), 8);
}

void ViewTogglesTest::expandCollapseKeepsTheSelection() {
  QTemporaryDir dir;
  // The second argument is the parent's id. "Dup" sits under both A (id 3) and B (id 4), and
  // "Solo" sits under B.
  WriteEntries(dir.path(), {Folder(1, 0, "A"), Folder(2, 0, "B"), Folder(3, 1, "Dup"), Folder(4, 2, "Dup"),
                            Folder(5, 2, "Solo")});
  Started w(dir.path());
  QToolButton* button = Button(*w, "expand_collapse_tree_toolbutton");
  QTreeWidgetItem* solo = Node(w->tv(), QStringLiteral("Solo"));
  w->tv()->setCurrentItem(solo);
  button->click();
  QVERIFY(button->isChecked());
  QCOMPARE(button->toolTip(), QStringLiteral("Collapse Data Tree"));
  QVERIFY(Node(w->tv(), QStringLiteral("A"))->isExpanded());
  // Expanding keeps the selected item itself, not just an item with its name.
  QCOMPARE(w->tv()->currentItem(), solo);
  // The second "Dup" selected: the first of that name in the tree is selected after.
  QTreeWidgetItem* second = Node(w->tv(), QStringLiteral("B"))->child(0);
  QCOMPARE(second->text(0), QStringLiteral("Dup"));
  w->tv()->setCurrentItem(second);
  button->click();
  QVERIFY(!button->isChecked());
  QCOMPARE(button->toolTip(), QStringLiteral("Expand Data Tree"));
  // After collapsing, the selection is found again by name, so B's "Dup" gives way to A's "Dup",
  // the first match in the tree.
  QCOMPARE(w->tv()->currentItem(), Node(w->tv(), QStringLiteral("A"))->child(0));
}

void ViewTogglesTest::refreshTree() {
  QTemporaryDir dir;
  WriteEntries(dir.path(), {Folder(1, 0, "A"), Folder(2, 1, "Inner")});
  Started w(dir.path());
  // The row count and full expansion are turned on first, to show which one the refresh resets and
  // which one it keeps.
  Button(*w, "showrecordstoolbutton")->click();
  Button(*w, "expand_collapse_tree_toolbutton")->click();
  QVERIFY(w->Toggles().TreeExpanded());
  Click(*w, Node(w->tv(), QStringLiteral("Inner")));
  Button(*w, "refreshtreetoolbutton")->click();
  QVERIFY(!w->Toggles().TreeExpanded());
  QVERIFY(!Button(*w, "expand_collapse_tree_toolbutton")->isChecked());
  // The refresh selects the single root item and leaves only that level open.
  QCOMPARE(w->tv()->currentItem(), w->tv()->topLevelItem(0));
  QVERIFY(w->tv()->topLevelItem(0)->isExpanded());
  QVERIFY(!Node(w->tv(), QStringLiteral("A"))->isExpanded());
  QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::TreeTop));
  QVERIFY(w->StatusText(4).startsWith(QStringLiteral("Entry ")));  // the row count stays on
  QCOMPARE(w->StatusText(0), QString());                           // the refresh notice goes with the click
}

void ViewTogglesTest::secondRefreshDuringARebuild() {
  QTemporaryDir dir;
  std::vector<Entry> entries;
  for (int i = 1; i <= 3000; ++i)
    entries.push_back(Folder(i, i <= 30 ? 0 : 1 + i % 30, "F" + std::to_string(i)));
  WriteEntries(dir.path(), entries);
  Started w(dir.path());
  auto* refresh = w->findChild<QToolButton*>(QStringLiteral("refreshtreetoolbutton"));
  // Baseline load count, so the check after the refresh sees exactly one more fill.
  const int builds = w->Tree().Loads();
  // The second click arrives from inside the first rebuild, as the window
  // messages that the rebuild lets run deliver it.
  bool clicked_while_busy = false;
  // Records whether any click on the button arrived while the tree was still being rebuilt.
  QObject::connect(refresh, &QToolButton::clicked, [&] { clicked_while_busy |= w->Tree().Busy(); });
  QTest::qWait(100);  // window messages run at most every few dozen milliseconds
  // A zero timer fires only when events are processed. The test expects that to happen inside the
  // rebuild started by the click below, which lets the timer click again while the tree is busy.
  QTimer::singleShot(0, [&] {
    if (w->Tree().Busy()) QTest::mouseClick(refresh, Qt::LeftButton);
  });
  refresh->click();
  QVERIFY(clicked_while_busy);
  // Lets anything the second click queued run before the tree is counted.
  QCoreApplication::processEvents();
  // The tree was filled once, and completely.
  QCOMPARE(w->Tree().Loads(), builds + 1);
  int nodes = 0;
  // The iterator visits every item at every depth, not just the top level.
  for (QTreeWidgetItemIterator it(w->tv()); *it; ++it) ++nodes;
  QCOMPARE(nodes, 3001);
}

void ViewTogglesTest::splitterStoresTheTreeWidth() {
  QTemporaryDir dir;
  const QString sysvar = dir.filePath(QStringLiteral("sysvar.dbf"));
  Started w(dir.path());
  auto* splitter = w->findChild<QSplitter*>(QStringLiteral("Splitter1"));
  // Handle 0 of a QSplitter is never shown, so handle 1 is the grip between the tree pane and the
  // next pane.
  QSplitterHandle* handle = splitter->handle(1);
  const auto stored = [&] {
    // sp_width is stored as padded text, so it is trimmed before it is parsed.
    return QString::fromStdString(StoredField(sysvar, "sp_width")).trimmed().toInt();
  };
  const int before = stored();
  const QPoint grip = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(30, 0));
  QTest::mouseMove(handle, grip + QPoint(60, 0));
  // Nothing is written while the handle is being dragged ...
  QVERIFY(splitter->sizes().front() != before);
  QCOMPARE(stored(), before);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
  // ... and the width once the drag ends.
  const int width = splitter->sizes().front();
  QCOMPARE(stored(), width);
  w->close();
  Started again(dir.path());
  // A new start in the same directory gives the tree pane the width stored at the release.
  QCOMPARE(again->findChild<QSplitter*>(QStringLiteral("Splitter1"))->sizes().front(), width);
}

int main(int argc, char** argv) {
  // Set before the application object is made, because Qt reads the platform when a GUI
  // application starts.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TvApplication app(argc, argv);
  ViewTogglesTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_view_toggles.moc"
