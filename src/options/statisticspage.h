// The "Statistics" sub-page: the counts over the entry table (group
// " DataFile Statistics ") and, beside them, the health of the data files
// (group "Storage health"). Both come from one pass over the table
// (store/entrystats.h), the first time the sub-page is shown in a run; later
// showings keep those figures.
#pragma once

#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QTabWidget;
class QWidget;

namespace tv {

class BackupStatus;
class EntryTable;
class EventPump;
struct EntryStatistics;

class StatisticsPage : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QTabWidget* tabs = nullptr;  // the options page's sub-pages
    QWidget* tab = nullptr;      // this sub-page
    // Clock, user-name and row-count buttons.
    std::array<QWidget*, 3> status_buttons{};
  };

  StatisticsPage(Parts parts, EntryTable& entries, EventPump& pump);

  // The sub-page came to the front.
  void Show();
  // Start-up: the counts are computed again at the next showing.
  void ClearComputed() { computed_ = false; }
  bool Computed() const { return computed_; }
  // May be null: the backup line then says that none is known.
  void SetBackupStatus(const BackupStatus* backups) { backups_ = backups; }

  // The seven count lines and the four health lines, top to bottom.
  std::array<QLabel*, 7> counts{};
  std::array<QLabel*, 4> health{};

 private:
  void Build();
  void Compute();
  void Fill(const EntryStatistics& stats);
  int TabIndex() const;

  Parts parts_;
  EntryTable& entries_;
  EventPump& pump_;
  const BackupStatus* backups_ = nullptr;
  bool computed_ = false;
};

}  // namespace tv
