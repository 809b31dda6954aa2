// Maintenance through the real window with real files and a fixed clock: the
// scheduled run at start-up, the "DataFile Maint" button, the backups
// sub-page (its tree, its two numbers with Save and Cancel), the removal of
// old backups at start, and the data integrity check offered for an entry
// whose record is gone.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <set>

#include "app_fixture.h"
#include "codepage/codepage.h"
#include "engine.h"
#include "maintenance/backupset.h"
#include "maintenance/backupspage.h"
#include "maintenance/backupwriter.h"
#include "maintenance/integritycheck.h"
#include "options/optionspage.h"
#include "options/statisticspage.h"
#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "store/fields.h"
#include "store/settings.h"
#include "table_readback.h"
#include "tree/datatree.h"
#include "util/dates.h"
#include "util/fulldate.h"
#include "util/text.h"

using namespace tv;
using namespace tvtest;

namespace {

// The fixed day that init() installs as the engine clock before each test; every expected suffix,
// backup age and stored date below is counted from it, and kSuffix is the date part the backup
// files of a set made on that day carry.
constexpr backup::Day kToday{2026, 6, 15};
const QString kSuffix = QStringLiteral("2026.06.15");

// The settings as an earlier run left them: the last maintenance `days_ago`
// days before today (none when negative), the schedule and the days to hold.
void WriteSettings(const QString& dir, int days_ago, int sched = 7, int hold = 30) {
  Settings s;
  s.Dbf().SetDbfFileName((dir + QStringLiteral("/sysvar.dbf")).toStdString());
  s.Dbf().Open();
  // The first-run record is written first and the table moved back to its top, so the three
  // maintenance fields below overwrite that same record rather than adding another.
  s.WriteFirstRunRecord(1000, 800, Today());
  s.Dbf().GoTop();
  // A negative `days_ago` stores the empty date, which the "never recorded" row relies on;
  // otherwise, for example, 10 stores the date ten days before Today().
  s.Dbf().ReplaceDate(setting_field::kDbfMaint, days_ago < 0 ? EmptyDate() : DatePlus(Today(), -days_ago));
  s.Dbf().ReplaceInt(setting_field::kDbfSched, sched);
  s.Dbf().ReplaceInt(setting_field::kBckupHold, hold);
  // The record is replaced and flushed before closing so the window started next reads these
  // values from the file; a failing QVERIFY returns from this helper early.
  QVERIFY(s.Dbf().ReplaceRec());
  QVERIFY(s.Dbf().FlushDbf());
  s.Dbf().Close();
}

// One folder with two tips under it; later checks compare record counts against this size, 3.
const std::vector<Entry> kEntries = {Folder(1, 0, "Docs"), Tip(2, 1, "Kept", "kept text"),
                                     Tip(3, 1, "Also kept", "more text")};

bool Exists(const QString& path) {
  return QFile::exists(path);
}

void SetAge(const QString& path, int days) {
  // Going through day numbers handles month boundaries: 45 days before 2026-06-15 is 2026-05-01,
  // and the file time is set to midday of that day.
  const CivilDate d = DateOfJulianDay(backup::DayNumber(kToday) - days);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.setFileTime(QDateTime(QDate(d.year, d.month, d.day), QTime(12, 0)),
                        QFileDevice::FileModificationTime));
}

// The options button, then the "DataFile Backups" tab, as a user gets there.
void OpenOptions(Tmainform& w) {
  // A real click on the options button, then on the centre of tab 1, so the page and the tab
  // change go through the same signals a user's clicks would; the QCOMPARE checks that tab 1 is
  // the backups tab.
  QTest::mouseClick(Button(w, "optionsbutton"), Qt::LeftButton);
  auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("optionspc"));
  QVERIFY(tabs);
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("backups_tab"));
}

QPushButton* PushButton(Tmainform& w, const char* name) {
  return w.findChild<QPushButton*>(QLatin1String(name));
}

QStringList Children(const QTreeWidgetItem* node) {
  QStringList texts;
  for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
  // Sorted so comparisons do not depend on the order the tree lists the files in.
  texts.sort();
  return texts;
}

// Runs `step` on the integrity check dialog while it is up, every few
// milliseconds, until it returns true.
void WhileDialogUp(const std::function<bool(Tdata_integrityform&)>& step) {
  // The dialog is modal, so the call that opens it does not return until it closes; a parentless
  // timer ticking inside that nested event loop is what lets the test act on it. Ticks where no
  // integrity dialog is the active modal widget do nothing, and the timer deletes itself once
  // `step` returns true.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
    auto* form = qobject_cast<Tdata_integrityform*>(QApplication::activeModalWidget());
    if (form && step(*form)) timer->deleteLater();
  });
  timer->start();
}

bool AllPhasesDone(Tdata_integrityform& form) {
  const QTreeWidgetItem* root = form.Checklist()->topLevelItem(0);
  // False until the checklist has its root with exactly kPhases phase items, so a dialog still
  // filling its list never counts as done.
  if (!root || root->childCount() != Tdata_integrityform::kPhases) return false;
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->checkState(0) != Qt::Checked) return false;
  return true;
}

}  // namespace

class MaintenanceTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void init();
  void cleanup();
  void scheduledAtStart_data();
  void scheduledAtStart();
  void onDemandTwiceOnOneDay();
  void damagedSetShownAsFailed();
  void failedRunReported();
  void removalAtStart_data();
  void removalAtStart();
  void cancelledEdits();
  void integrityCheckRepairs();
  void integrityCheckCancelled();
  void integrityCheckOnAnEmptyTable();
};

void MaintenanceTest::initTestCase() {
  // A fixed English (US) locale keeps the texts compared below, such as the full dates, the same
  // on any machine.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Sets TMPDIR to the directory QDir::tempPath() reports, so code reading the environment
  // variable and Qt agree on where temporary files go.
  qputenv("TMPDIR", QFile::encodeName(QDir::tempPath()));
}

void MaintenanceTest::init() {
  // Each test runs at 10:00 on kToday; cleanup() puts SystemClock back so nothing after these
  // tests keeps the fixed time.
  Eng().clock = [] { return LocalTime{kToday.year, kToday.month, kToday.day, 10, 0, 0}; };
}

void MaintenanceTest::cleanup() {
  Eng().clock = SystemClock;
}

void MaintenanceTest::scheduledAtStart_data() {
  QTest::addColumn<int>("days_ago");
  QTest::addColumn<bool>("with_entries");
  QTest::addColumn<bool>("runs");
  // The schedule is WriteSettings' default of 7 days: 10 days and exactly 7 days since the last
  // run are both due, 3 days is not, an empty date counts as due, and a due run is skipped when
  // the table holds no entries.
  QTest::newRow("10 days ago, every 7") << 10 << true << true;
  QTest::newRow("due today") << 7 << true << true;
  QTest::newRow("3 days ago") << 3 << true << false;
  QTest::newRow("never recorded") << -1 << true << true;
  QTest::newRow("empty table, due") << 10 << false << false;
}

void MaintenanceTest::scheduledAtStart() {
  QFETCH(int, days_ago);
  QFETCH(bool, with_entries);
  QFETCH(bool, runs);
  QTemporaryDir dir;
  const QString d = dir.path();
  if (with_entries) WriteEntries(d, kEntries);
  WriteSettings(d, days_ago);
  {
    Started w(d);
    QCOMPARE(w->State().MaintenanceRanAtStart, runs);
    // A set dated today exists only when the start-up run happened.
    const std::optional<backup::SetInfo> newest = backup::NewestGoodBackupSet(d.toStdString());
    QCOMPARE(newest.has_value(), runs);
    if (runs) {
      QCOMPARE(w->StatusText(1), QStringLiteral("Auto Datafile maintenance complete."));
      QCOMPARE(QString::fromStdString(newest->suffix), kSuffix);
      // The maintenance date is stored as year, month, day digits of kToday.
      QCOMPARE(StoredField(d + QStringLiteral("/sysvar.dbf"), setting_field::kDbfMaint),
               std::string("20260615"));
      QVERIFY(Exists(d + QStringLiteral("/tips.mdx")));
    }
    OpenOptions(*w);
    // The maintenance button is enabled only when there are entries to maintain.
    QCOMPARE(w->Backups().MaintButton()->isEnabled(), with_entries);
    w->close();
  }
  // The exit of a start that ran the maintenance drops the index; the next
  // start builds it again.
  QCOMPARE(Exists(d + QStringLiteral("/tips.mdx")), !runs);
  {
    // Not due on this second start in any row: a run that happened stored today's date, "3 days
    // ago" is still short of 7, and the empty table still has nothing to maintain.
    Started again(d);
    QVERIFY(!again->State().MaintenanceRanAtStart);
    again->close();
  }
  QVERIFY(Exists(d + QStringLiteral("/tips.mdx")));
  QVERIFY(IndexSound(d));
}

void MaintenanceTest::onDemandTwiceOnOneDay() {
  QTemporaryDir dir;
  const QString d = dir.path();
  std::vector<Entry> entries = kEntries;
  // A tip whose name is only blanks, which the maintenance run is expected to remove.
  entries.push_back(Tip(4, 1, "   ", "a tip whose name was lost"));
  WriteEntries(d, entries);
  // One day since the last run, so start-up does not run maintenance and only the button does.
  WriteSettings(d, 1);
  {
    Started w(d);
    QVERIFY(!w->State().MaintenanceRanAtStart);
    OpenOptions(*w);
    QCOMPARE(w->pc()->currentIndex(), PageIndex(Page::Options));
    QPushButton* maint = PushButton(*w, "rundbmaint");
    QVERIFY(maint->isEnabled());
    for (int run = 0; run < 2; ++run) {
      QTest::mouseClick(maint, Qt::LeftButton);
      QCOMPARE(w->StatusText(1), QStringLiteral("On Demand Datafile maintenance complete."));
    }
    // The last-backup label shows today's full date, converted from OEM to ANSI and then to a
    // QString.
    QCOMPARE(w->Backups().LastBackup()->text(), FromAnsi(OemToAnsi(FullDate(Today()))));
    // One set with that day's date, listed under one date in the tree.
    const std::vector<backup::SetInfo> sets = backup::ListSets(d.toStdString());
    QCOMPARE(sets.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(sets[0].suffix), kSuffix);
    QCOMPARE(sets[0].state, backup::SetState::Good);
    const QTreeWidgetItem* root = w->Backups().Tree()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("DataFile BackUps"));
    QCOMPARE(root->childCount(), 1);
    // The set holds four copies; the index is copied with the .dbi name, as the restore below
    // shows.
    QCOMPARE(Children(root->child(0)), QStringList({"sysvar.dbf", "tips.dbf", "tips.dbi", "tips.dbt"}));
    const QString details = BackupsPage::Details(root->child(0)->child(0));
    QVERIFY(details.startsWith(QStringLiteral("FileName         : ")));
    QVERIFY(details.endsWith(QStringLiteral("Backup set check : passed")));
    // The date node itself carries no details; only file nodes do.
    QVERIFY(BackupsPage::Details(root->child(0)).isEmpty());
    // The next backup is the last one plus the 7-day schedule.
    QCOMPARE(w->Backups().NextBackup()->text(), FromAnsi(OemToAnsi(FullDate(DatePlus(Today(), 7)))));
    // The hint over a file shows its details; over the root, none.
    w->Backups().backups_tvMouseMove(root->child(0)->child(0));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), ToDisplayLines(details));
    w->Backups().backups_tvMouseMove(const_cast<QTreeWidgetItem*>(root));
    QTRY_VERIFY(!QToolTip::isVisible());
    // The statistics' storage health names the set.
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("optionspc"));
    // Tab 2 holds the statistics, whose health lines include the newest good backup.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(2).center());
    QCOMPARE(w->Options().Statistics().health[2]->text(),
             QStringLiteral("Newest Good Backup    - ") + kSuffix +
                 QStringLiteral(", made today, passed its check (4 files)"));
    w->close();
  }
  // The tip without a name went in the first run; the table, its index and
  // the copy agree.
  const std::vector<EntryRecord> records = ReadBack(d);
  // Three records: the blank-named tip went in the first run, and every remaining keyword is
  // non-blank.
  QCOMPARE(records.size(), kEntries.size());
  for (const EntryRecord& r : records) QVERIFY(!RTrim(r.keywords).empty());
  QVERIFY(IndexSound(d));
  // The live index is removed, then the set's files are copied into a "copy" directory under the
  // live names, so the set is read back on its own.
  QFile::remove(d + QStringLiteral("/tips.mdx"));
  // The first copy fails while "copy" does not exist yet; the || branch creates it and copies
  // again.
  QVERIFY(QFile::copy(d + QStringLiteral("/tips.dbf.") + kSuffix, d + QStringLiteral("/copy/tips.dbf")) ||
          (QDir(d).mkdir(QStringLiteral("copy")) &&
           QFile::copy(d + QStringLiteral("/tips.dbf.") + kSuffix, d + QStringLiteral("/copy/tips.dbf"))));
  QVERIFY(QFile::copy(d + QStringLiteral("/tips.dbt.") + kSuffix, d + QStringLiteral("/copy/tips.dbt")));
  // The .dbi copy becomes tips.mdx, the index name the live table uses.
  QVERIFY(QFile::copy(d + QStringLiteral("/tips.dbi.") + kSuffix, d + QStringLiteral("/copy/tips.mdx")));
  // The set alone gives back the three entries with an index that agrees with them.
  QCOMPARE(ReadBack(d + QStringLiteral("/copy")).size(), kEntries.size());
  QVERIFY(IndexSound(d + QStringLiteral("/copy")));
}

void MaintenanceTest::damagedSetShownAsFailed() {
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteEntries(d, kEntries);
  WriteSettings(d, 10);
  Started w(d);
  QVERIFY(w->State().MaintenanceRanAtStart);
  QFile memo(d + QStringLiteral("/tips.dbt.") + kSuffix);
  // Changing the size of the set's memo copy after the run makes the set fail its check when the
  // page reads it.
  QVERIFY(memo.resize(600));
  OpenOptions(*w);
  const QTreeWidgetItem* date = w->Backups().Tree()->topLevelItem(0)->child(0);
  QVERIFY(date);
  // Every file under that date is labelled failed, not only the memo copy, so the check is judged
  // for the whole set.
  for (int i = 0; i < date->childCount(); ++i) {
    QVERIFY2(date->child(i)->text(0).endsWith(QStringLiteral("(check FAILED)")),
             qPrintable(date->child(i)->text(0)));
    QVERIFY(BackupsPage::Details(date->child(i)).contains(QStringLiteral("Backup set check : FAILED")));
  }
  QVERIFY(!backup::NewestGoodBackupSet(d.toStdString()));
}

void MaintenanceTest::failedRunReported() {
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteEntries(d, kEntries);
  WriteSettings(d, 10);
  {
    // An earlier good set dated 2026-06-01, written through Begin, the three copy stages and
    // Finish in that order.
    backup::BackupWriter earlier(d.toStdString(), {2026, 6, 1});
    earlier.Begin();
    for (int stage = 1; stage <= 3; ++stage) earlier.CopyStage(stage);
    QCOMPARE(earlier.Finish(), backup::SetState::Good);
  }
  // The copies cannot be made: where they are staged is taken by a file.
  QFile blocker(d + QStringLiteral("/.backup.staging"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Started w(d);
  QVERIFY(w->State().MaintenanceRanAtStart);
  QCOMPARE(w->StatusText(1),
           QStringLiteral("Auto Datafile maintenance complete. The backup set FAILED its check."));
  const std::vector<backup::SetInfo> sets = backup::ListSets(d.toStdString());
  // Today's set is still listed, as the first of the two, but marked Failed.
  QCOMPARE(sets.size(), std::size_t{2});
  QCOMPARE(QString::fromStdString(sets[0].suffix), kSuffix);
  QCOMPARE(sets[0].state, backup::SetState::Failed);
  // The newest good set falls back to the earlier one.
  QCOMPARE(QString::fromStdString(backup::NewestGoodBackupSet(d.toStdString())->suffix),
           QStringLiteral("2026.06.01"));
}

void MaintenanceTest::removalAtStart_data() {
  QTest::addColumn<int>("hold");
  QTest::addColumn<int>("age");
  QTest::addColumn<bool>("removed");
  // A copy whose age equals the hold is removed and one a day younger is kept, e.g. 30 days with a
  // hold of 30 goes, 29 stays.
  QTest::newRow("29 days, hold 30") << 30 << 29 << false;
  QTest::newRow("30 days, hold 30") << 30 << 30 << true;
  QTest::newRow("31 days, hold 30") << 30 << 31 << true;
  QTest::newRow("7 days, hold 7") << 7 << 7 << true;
  QTest::newRow("6 days, hold 7") << 7 << 6 << false;
}

void MaintenanceTest::removalAtStart() {
  QFETCH(int, hold);
  QFETCH(int, age);
  QFETCH(bool, removed);
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteEntries(d, kEntries);
  // One day since the last maintenance, so start-up only removes old copies and makes no new set.
  WriteSettings(d, 1, 7, hold);
  // The only good set, 45 days old, and an older copy of `age` days.
  {
    Settings s;  // the writer copies the closed tables
    backup::BackupWriter writer(d.toStdString(), {2026, 5, 1});
    writer.Begin();
    for (int stage = 1; stage <= 3; ++stage) writer.CopyStage(stage);
    QCOMPARE(writer.Finish(), backup::SetState::Good);
  }
  const QStringList good = QDir(d).entryList({QStringLiteral("*.2026.05.01")}, QDir::Files);
  // The set written here has five files with that suffix.
  QCOMPARE(good.size(), 5);
  for (const QString& f : good) SetAge(d + QLatin1Char('/') + f, 45);
  // A stray older copy carrying an earlier date suffix, which start-up judges by its file time
  // alone.
  const QString old = d + QStringLiteral("/tips.dbt.2026.04.01");
  QVERIFY(QFile::copy(d + QStringLiteral("/tips.dbt"), old));
  SetAge(old, age);

  Started w(d);
  QCOMPARE(!Exists(old), removed);
  for (const QString& f : good) QVERIFY2(Exists(d + QLatin1Char('/') + f), qPrintable(f));
  QCOMPARE(QString::fromStdString(backup::NewestGoodBackupSet(d.toStdString())->suffix),
           QStringLiteral("2026.05.01"));
}

void MaintenanceTest::cancelledEdits() {
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteEntries(d, kEntries);
  WriteSettings(d, 1, 7, 30);
  Started w(d);
  OpenOptions(*w);
  QSpinBox* schedule = w->findChild<QSpinBox*>(QStringLiteral("dbf_backup_days"));
  QSpinBox* hold = w->findChild<QSpinBox*>(QStringLiteral("backup_days_to_hold"));
  QPushButton* save = w->Backups().SaveButton();
  QPushButton* cancel = w->Backups().CancelButton();
  QCOMPARE(schedule->value(), 7);
  QCOMPARE(hold->value(), 30);
  QVERIFY(!save->isEnabled() && !cancel->isEnabled());
  // Typing is refused; the arrows change the numbers, within their ranges.
  QTest::keyClicks(schedule, QStringLiteral("12"));
  QCOMPARE(schedule->value(), 7);
  QVERIFY(!save->isEnabled());
  // Two steps up take the schedule from 7 to 9; a step up on the hold leaves it at 30, the top of
  // its range.
  QTest::keyClick(schedule, Qt::Key_Up);
  QTest::keyClick(schedule, Qt::Key_Up);
  QTest::keyClick(hold, Qt::Key_Up);
  QCOMPARE(schedule->value(), 9);
  QCOMPARE(hold->value(), 30);
  // 30 down to 29; any change enables both buttons.
  QTest::keyClick(hold, Qt::Key_Down);
  QCOMPARE(hold->value(), 29);
  QVERIFY(save->isEnabled() && cancel->isEnabled());

  // Cancel brings back the stored 7 and 30 and disables both buttons, and the stored schedule is
  // untouched.
  QTest::mouseClick(cancel, Qt::LeftButton);
  QCOMPARE(schedule->value(), 7);
  QCOMPARE(hold->value(), 30);
  QVERIFY(!save->isEnabled() && !cancel->isEnabled());
  const QString sysvar = d + QStringLiteral("/sysvar.dbf");
  // Trimmed because the stored number is padded with blanks.
  QCOMPARE(QByteArray::fromStdString(StoredField(sysvar, setting_field::kDbfSched)).trimmed(),
           QByteArray("7"));

  // 7 becomes 6 and 30 becomes 29; Save writes both and disables the buttons again.
  QTest::keyClick(schedule, Qt::Key_Down);
  QTest::keyClick(hold, Qt::Key_Down);
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(!save->isEnabled() && !cancel->isEnabled());
  QCOMPARE(QByteArray::fromStdString(StoredField(sysvar, setting_field::kDbfSched)).trimmed(),
           QByteArray("6"));
  QCOMPARE(QByteArray::fromStdString(StoredField(sysvar, setting_field::kBckupHold)).trimmed(),
           QByteArray("29"));
}

namespace {

// The test entries and a tip "Gone" in "Docs".
void WriteWithGone(const QString& d) {
  std::vector<Entry> entries = kEntries;
  // Tip 4, "Gone", under "Docs"; one day since maintenance, so start-up does not touch it.
  entries.push_back(Tip(4, 1, "Gone", "its record goes"));
  WriteEntries(d, entries);
  WriteSettings(d, 1);
}

// "Gone"'s record is deleted by another path; the tree, expanded, still shows it.
void LoseGonesRecord(Tmainform& w) {
  // Opening "Docs" and expanding the tree make sure the "Gone" node is shown before its record is
  // removed.
  Click(w, Node(w.tv(), QStringLiteral("Docs")));
  w.tv()->expandAll();
  QVERIFY(w.Entries().LocateNode(4));
  // The record is only marked deleted, so RecCount still reports 4 until the table is packed.
  QVERIFY(w.Entries().Dbf().DeleteRec());
  QVERIFY(w.Entries().Dbf().FlushDbf());
}

}  // namespace

void MaintenanceTest::integrityCheckRepairs() {
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteWithGone(d);
  Started w(d);
  // A short pause between phases keeps the run quick while the 5 ms timer still sees the dialog.
  w->Integrity().SetPauseMs(10);
  QTreeWidget* tv = w->tv();
  LoseGonesRecord(*w);
  QCOMPARE(w->Entries().Dbf().RecCount(), 4);

  bool button_during_rebuild = true;
  QObject::connect(&w->Tree(), &DataTree::TopPageShown, w.w.get(), [&] {
    if (auto* form = qobject_cast<Tdata_integrityform*>(QApplication::activeModalWidget()))
      button_during_rebuild = form->Button()->isEnabled();
  });
  QString final_text;
  bool all_done = false;
  int bar = 0;
  WhileDialogUp([&](Tdata_integrityform& form) {
    // Waits for the end of the run, records the button text, the phase marks and the bar, then
    // clicks the button to close the dialog.
    if (!form.Finished()) return false;
    final_text = form.Button()->text();
    all_done = AllPhasesDone(form);
    bar = form.Bar()->value();
    QTest::mouseClick(form.Button(), Qt::LeftButton);
    return true;
  });
  // Answers Yes when clicking "Gone" reports its missing record and offers the check; the click
  // returns only after the dialog has been closed by the timer step.
  w.dialogs.answers = {Dialogs::Answer::Yes};
  Click(*w, Node(tv, QStringLiteral("Gone")));
  QVERIFY(w.dialogs.messages.last().startsWith(QStringLiteral("Unable to locate data for entry [ Gone ]")));
  QCOMPARE(final_text, QStringLiteral("OK"));
  QVERIFY(all_done);
  QCOMPARE(bar, 100);
  QVERIFY(!button_during_rebuild);
  // The rebuilt tree no longer has "Gone" but still has its folder.
  QVERIFY(!Node(tv, QStringLiteral("Gone")));
  QVERIFY(Node(tv, QStringLiteral("Docs")));
  QCOMPARE(w->Entries().Dbf().RecCount(), 3);  // the deleted record is gone from the file
  w->close();
  QCOMPARE(ReadBack(d).size(), std::size_t{3});
  QVERIFY(IndexSound(d));
}

void MaintenanceTest::integrityCheckCancelled() {
  QTemporaryDir dir;
  const QString d = dir.path();
  WriteWithGone(d);
  Started w(d);
  // A 200 ms pause keeps each phase current long enough for the 5 ms timer to catch "Re-Packing
  // DataFile" while it is under way.
  w->Integrity().SetPauseMs(200);
  QTreeWidget* tv = w->tv();
  LoseGonesRecord(*w);

  QString message;
  std::vector<Qt::CheckState> marks;
  WhileDialogUp([&](Tdata_integrityform& form) {
    if (form.Checklist()->currentItem() == nullptr ||
        form.Checklist()->currentItem()->text(0) != QStringLiteral("Re-Packing DataFile"))
      return false;
    // A click on the button during the run cancels it; the message is read straight after.
    QTest::mouseClick(form.Button(), Qt::LeftButton);
    message = form.Message()->text();
    // The phase marks are read when the dialog finishes, after the phase under way has had its
    // chance to complete.
    QObject::connect(&form, &QDialog::finished, &form, [&form, &marks] {
      const QTreeWidgetItem* root = form.Checklist()->topLevelItem(0);
      for (int i = 0; i < root->childCount(); ++i) marks.push_back(root->child(i)->checkState(0));
    });
    return true;
  });
  w.dialogs.answers = {Dialogs::Answer::Yes};
  Click(*w, Node(tv, QStringLiteral("Gone")));
  QCOMPARE(message, QStringLiteral("Cancelled by user"));
  // The phase under way was finished, and no other began.
  QCOMPARE(marks.size(), std::size_t{Tdata_integrityform::kPhases});
  QCOMPARE(marks[0], Qt::Checked);
  for (std::size_t i = 1; i < marks.size(); ++i) QCOMPARE(marks[i], Qt::Unchecked);
  QCOMPARE(w->Entries().Dbf().RecCount(), 3);  // packed
  QVERIFY(Node(tv, QStringLiteral("Gone")));   // the tree was not rebuilt
  w->close();
  QVERIFY(IndexSound(d));
}

void MaintenanceTest::integrityCheckOnAnEmptyTable() {
  QTemporaryDir dir;
  // No entries are written, so the check runs over an empty table.
  Started w(dir.path());
  w->Integrity().SetPauseMs(0);
  bool all_done = false;
  WhileDialogUp([&](Tdata_integrityform& form) {
    if (!form.Finished()) return false;
    all_done = AllPhasesDone(form) && form.Button()->text() == QStringLiteral("OK");
    QTest::mouseClick(form.Button(), Qt::LeftButton);
    return true;
  });
  // Run() is called directly rather than offered from a missing entry, and still has to tick every
  // phase and end with OK.
  w->Integrity().Run();
  QVERIFY(all_done);
}

QTEST_MAIN(MaintenanceTest)
#include "maintenance_test.moc"
