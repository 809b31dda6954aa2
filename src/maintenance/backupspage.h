// The "DataFile Backups" sub-page: the dates of the last and the next
// backup, the schedule and the days to hold backups (two numbers changed
// only with their arrows, kept by Save and put back by Cancel), the
// "DataFile Maint" button and the tree of the backup files in the program
// directory, each file with its details as a hover hint and the state of
// its set's check.
//
// It builds its controls into a host widget that has a layout, and is
// loaded (Load) whenever it comes to the front.
#pragma once

#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tv {

class EntryTable;
class ImageList;
class Settings;

class BackupsPage : public QObject {
  Q_OBJECT

 public:
  struct Parts {
    QWidget* host = nullptr;                       // gets the controls; has a layout
    std::array<QToolButton*, 3> status_buttons{};  // clock, user name, row count
    const ImageList* images = nullptr;
  };
  BackupsPage(Parts parts, Settings& settings, EntryTable& entries, QString program_dir);

  void Load();
  void savebuttonClick();
  void cancelbuttonClick();
  // The hint of a node of the backups tree (at the mouse position).
  void backups_tvMouseMove(QTreeWidgetItem* node);
  // Fills "Last Recorded DataFile Backup" and "Next Backup scheduled for ".
  void ShowBackupDates();

  QSpinBox* Schedule() const { return schedule_; }  // dbf_backup_days, which the options Save writes
  QSpinBox* HoldDays() const { return hold_; }
  QPushButton* MaintButton() const { return maint_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }
  QTreeWidget* Tree() const { return tree_; }
  QLabel* LastBackup() const { return last_value_; }
  QLabel* NextBackup() const { return next_value_; }

  // The details text of a file node ("\r" between lines), "" for other nodes.
  static QString Details(const QTreeWidgetItem* node);

 Q_SIGNALS:
  void MaintenanceWanted();

 private:
  void Build(QWidget* host);
  void LoadTree();
  void Edited();

  Parts parts_;
  Settings& settings_;
  EntryTable& entries_;
  QString dir_;
  QLabel* last_value_ = nullptr;
  QLabel* next_value_ = nullptr;
  QSpinBox* schedule_ = nullptr;
  QSpinBox* hold_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* maint_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

}  // namespace tv
