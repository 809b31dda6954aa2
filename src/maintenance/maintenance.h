// The data file maintenance run ("DataFile Maint"): blank entries out, the
// table and its memo file packed, the date recorded, a checked backup set
// written (maintenance/backupwriter.h), the index rebuilt. Also the two
// start-up steps that belong to it: removing old backups and the scheduled
// check, which runs the maintenance when it is due.
//
// The run walks these states, each shown in the status bar's second panel:
//   cleaning ("Data Integrity Check.....") -> tables closed, date stored ->
//   "Backup - Stage 1..3" -> checking -> "Backup - Complete" (or the failed
//   check) -> tables open again -> "Final - Reindexing" -> complete.
// A table command that fails throws; the tables are opened again on the way
// out, so the program goes on with them after the error is reported.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/backupset.h"
#include "store/sender.h"

class QPlainTextEdit;

namespace tv {

class BackupsPage;
class DataTree;
class EntryTable;
class EventPump;
class Settings;
class StatusPanels;
struct ProgramState;

// Today, as the program sees it (tests fix it).
using TodaySource = std::function<backup::Day()>;
// Today from the engine's clock.
backup::Day EngineToday();

class Maintenance : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QPlainTextEdit* text = nullptr;  // tzMemo1, emptied by the run
    BackupsPage* page = nullptr;
  };
  Maintenance(Parts parts, EntryTable& entries, Settings& settings, ProgramState& state, StatusPanels& status,
              EventPump& pump, DataTree& tree, QString program_dir, TodaySource today = EngineToday);

  // A maintenance run. Sender::Window is the schedule at start-up; the
  // "DataFile Maint" button passes Sender::DataFileMaint, and its run
  // rebuilds the data tree afterwards.
  void rundbmaintClick(Sender sender);
  // Start-up: backups older than "Days to hold Backups" go (never the newest
  // good set).
  void RemoveOldBackups();
  // Start-up, after the tree: runs the maintenance when it is due, and sets
  // MaintenanceRanAtStart. True when it ran.
  bool ScheduledCheck();

  // The state of the set the last run wrote, and why it is not good.
  backup::SetState LastSetState() const { return last_state_; }
  const std::vector<std::string>& LastProblems() const { return last_problems_; }

 private:
  void Run(Sender sender);
  void CleanEntries();
  void StoreMaintenanceDate();
  void WriteBackupSet(std::int32_t entry_records);
  void ReopenTables();
  void SetHint(const QString& hint);

  Parts parts_;
  EntryTable& entries_;
  Settings& settings_;
  ProgramState& state_;
  StatusPanels& status_;
  EventPump& pump_;
  DataTree& tree_;
  QString dir_;
  TodaySource today_;
  backup::SetState last_state_ = backup::SetState::Unchecked;
  std::vector<std::string> last_problems_;
};

}  // namespace tv
