/*
 * Runs the data file maintenance. rundbmaintClick wraps Run in a busy cursor and reopens the
 * tables if any step throws. Run takes the entry table through cleaning, memo and table packs, a
 * flush and closing, stores the date in the settings table, writes and checks a backup set, then
 * reopens and reindexes. The record count read after the pack is what the backup copy must hold,
 * so the pack has to come first. Status panel 1 and the maintenance button's hint report each
 * stage, with the event pump run so the text appears.
 */
#include "maintenance/maintenance.h"

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>

#include "engine.h"
#include "maintenance/backupspage.h"
#include "maintenance/backupwriter.h"
#include "platform/dialogs.h"
#include "platform/eventpump.h"
#include "platform/statuspanels.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/require.h"
#include "store/settings.h"
#include "tree/datatree.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {
namespace {

// Used when the settings table is closed or empty, or when its stored hold lies outside 1 to 30.
constexpr int kDefaultHoldDays = 30;

std::string DateText(const backup::Day& day) {
  return DateFrom(day.year, day.month, day.day);
}

// Restores the cursor and the button's hint however the run ends.
class RunScope {
 public:
  // The hint is saved before the run because Run rewrites it through SetHint. A null button (no
  // backups page) leaves only the cursor to restore.
  explicit RunScope(QPushButton* button) : button_(button), hint_(button ? button->toolTip() : QString()) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QToolTip::hideText();
  }
  // Runs on the exception path too, so the cursor pushed in the constructor is popped exactly
  // once. The hint shows again at once if the mouse still rests on the button.
  ~RunScope() {
    QApplication::restoreOverrideCursor();
    if (!button_) return;
    button_->setToolTip(hint_);
    if (button_->underMouse()) QToolTip::showText(QCursor::pos(), hint_, button_);
  }

 private:
  QPushButton* button_;
  QString hint_;
};

}  // namespace

// Falls back to the system clock when the engine has no clock function set.
backup::Day EngineToday() {
  const LocalTime now = Eng().clock ? Eng().clock() : SystemClock();
  return {now.year, now.month, now.day};
}

Maintenance::Maintenance(Parts parts, EntryTable& entries, Settings& settings, ProgramState& state,
                         StatusPanels& status, EventPump& pump, DataTree& tree, QString program_dir,
                         TodaySource today)
    : parts_(parts),
      entries_(entries),
      settings_(settings),
      state_(state),
      status_(status),
      pump_(pump),
      tree_(tree),
      dir_(std::move(program_dir)),
      today_(std::move(today)) {}

void Maintenance::SetHint(const QString& hint) {
  if (parts_.page) parts_.page->MaintButton()->setToolTip(hint);
}

// The scope is built outside the try, so the cursor and hint are restored only after ReopenTables
// has run, also when the exception is rethrown.
void Maintenance::rundbmaintClick(Sender sender) {
  RunScope scope(parts_.page ? parts_.page->MaintButton() : nullptr);
  try {
    Run(sender);
  } catch (...) {
    // The error is reported by whoever catches it; the program goes on with
    // its tables open.
    ReopenTables();
    throw;
  }
}

// Both tables are closed during the backup copy: the entry table here after the flush, the
// settings table by StoreMaintenanceDate. ReopenTables opens them again before the reindex.
void Maintenance::Run(Sender sender) {
  CleanEntries();
  TTzDbf& entries = entries_.Dbf();
  Require(entries.PackMemoFile());
  Require(entries.Pack());
  Require(entries.FlushDbf());
  // Read after pack and flush, so the backup copy is checked against the count without the removed
  // records.
  const std::int32_t entry_records = entries.RecCount();
  entries.Close();
  StoreMaintenanceDate();

  SetHint(QStringLiteral("Performing DataFile Backup."));
  WriteBackupSet(entry_records);

  if (parts_.text) parts_.text->clear();
  ReopenTables();
  SetHint(QStringLiteral("Performing DataFile Reindex."));
  status_.Set(1, QStringLiteral("Final - Reindexing"));
  pump_.Pump();
  Require(entries_.Dbf().Reindex());

  if (parts_.page) {
    parts_.page->ShowBackupDates();
    parts_.page->Load();
  }
  // Only the button's run rebuilds the tree; the start-up run leaves it as it was loaded.
  if (sender != Sender::Window) tree_.ReLoadTree();
  QString done = sender == Sender::Window ? QStringLiteral("Auto Datafile maintenance complete.")
                                          : QStringLiteral("On Demand Datafile maintenance complete.");
  // Any state but Good, Unchecked included, adds the failure note.
  if (last_state_ != backup::SetState::Good) done += QStringLiteral(" The backup set FAILED its check.");
  status_.Set(1, done);
}

// Deletes every record whose keywords are blank once trailing spaces are trimmed; the pack in Run
// then removes them from the file.
void Maintenance::CleanEntries() {
  TTzDbf& dbf = entries_.Dbf();
  if (!dbf.Active()) dbf.Open();
  dbf.GoTop();
  SetHint(QStringLiteral("Performing Data Integrity Checks."));
  status_.Set(1, QStringLiteral("Data Integrity Check....."));
  pump_.Pump();
  while (!dbf.Eof()) {
    if (RTrim(dbf.FieldGet(entry_field::kKeywords)).empty()) {
      const std::int32_t at = dbf.RecNo();
      Require(dbf.DeleteRec());
      Require(dbf.FlushDbf());
      // Skipping here would pass over the record that now stands under the pointer.
      if (dbf.RecNo() != at) continue;  // a hidden record gave way to the next one
    }
    // A failed skip ends the walk just as Eof does, so the loop cannot spin on the last record.
    if (!dbf.Skip(1)) break;  // at the end
  }
}

void Maintenance::StoreMaintenanceDate() {
  TTzDbf& dbf = settings_.Dbf();
  if (!dbf.Active()) dbf.Open();
  // An empty settings table gets no date but is still closed below.
  if (dbf.RecCount() > 0) {
    dbf.GoTop();
    dbf.ReplaceDate(setting_field::kDbfMaint, DateText(today_()));
    Require(dbf.ReplaceRec());
    Require(dbf.FlushDbf());
  }
  dbf.Close();
}

void Maintenance::WriteBackupSet(std::int32_t entry_records) {
  backup::BackupWriter writer(dir_.toStdString(), today_());
  writer.ExpectRecords("tips.dbf", entry_records);
  writer.Begin();
  // The stages are copied in order, each after its status text is pumped to the screen. Finish
  // then checks the copies and decides the set's state.
  for (int stage = 1; stage <= 3; ++stage) {
    status_.Set(1, QStringLiteral("Backup - Stage %1").arg(stage));
    pump_.Pump();
    writer.CopyStage(stage);
  }
  status_.Set(1, QStringLiteral("Backup - Checking"));
  pump_.Pump();
  last_state_ = writer.Finish();
  last_problems_ = writer.Problems();
  if (last_state_ == backup::SetState::Good)
    status_.Set(1, QStringLiteral("Backup - Complete"));
  else
    status_.Set(1,
                QStringLiteral("Backup - FAILED check: ") +
                    QString::fromStdString(last_problems_.empty() ? std::string() : last_problems_.front()));
  // Lets the final backup status paint before the tables are reopened and the reindex starts.
  QCoreApplication::processEvents();
}

// Open errors are swallowed because this also runs while an exception from Run is unwinding; a
// second throw here would replace the first error.
void Maintenance::ReopenTables() {
  try {
    if (!settings_.Dbf().Active()) settings_.Dbf().Open();
    if (!entries_.Dbf().Active()) entries_.Dbf().Open();
  } catch (const std::exception&) {
    // Reported by the next command on the table.
  }
}

void Maintenance::RemoveOldBackups() {
  int hold = kDefaultHoldDays;
  if (settings_.Dbf().Active() && settings_.Dbf().RecCount() > 0) {
    settings_.Dbf().GoTop();
    const int stored = settings_.Int(setting_field::kBckupHold);
    // A stored 45 or 0, for example, keeps the 30-day default.
    if (stored >= 1 && stored <= 30) hold = stored;
  }
  backup::RemoveOldBackups(dir_.toStdString(), today_(), hold);
}

bool Maintenance::ScheduledCheck() {
  TTzDbf& settings = settings_.Dbf();
  TTzDbf& entries = entries_.Dbf();
  // Nothing runs when either table is closed or the entry table holds no records.
  if (!settings.Active() || !entries.Active() || entries.RecCount() < 1) return false;
  const std::string maint =
      settings.RecCount() > 0 ? settings.FieldGet(setting_field::kDbfMaint) : std::string();
  const std::string today = DateText(today_());
  // A blank, empty or invalid stored date counts as never maintained and makes the run due at
  // once.
  const bool empty = maint.empty() || IsEmptyDate(maint) || !IsValidDate(maint);
  // Skipped while the stored date plus dbf_sched days lies after today. With a date of the 1st and
  // a schedule of 7, the run is skipped through the 7th and runs from the 8th.
  if (!empty && DToS(DatePlus(maint, settings_.Int(setting_field::kDbfSched))) > DToS(today)) return false;
  rundbmaintClick(Sender::Window);
  // Set only after the run returns; a run that throws leaves the flag as it was.
  state_.MaintenanceRanAtStart = true;
  return true;
}

}  // namespace tv
