// The data integrity check ("Data Integrity Check"): a modal dialog that
// packs the entry table and its memo file, rebuilds the index, rebuilds the
// data tree from the table and flushes the table, showing each of its seven
// phases in a checklist (unchecked: pending, checked: done) with a progress
// bar. It runs all phases by itself when it is first shown.
//
// States: running (button "Cancel"; disabled while the tree is rebuilt) ->
// finished (button "OK"), or cancelled. Cancel never interrupts a phase: the
// phase under way is finished, no further phase starts, and the dialog
// closes. Every phase leaves the table whole on its own (a pack or an index
// build replaces the file only when it is complete), so stopping between
// phases leaves the data sound, with the tree as it was.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

class DataTree;
class EntryTable;

class Tdata_integrityform : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPhases = 7;

  // `pause_ms`: the pauses of the first phase are 1 and 2 times this.
  Tdata_integrityform(EntryTable& entries, DataTree& tree, QWidget* parent = nullptr, int pause_ms = 1000);

  void FormActivate();  // runs the check, once
  void cancelbuttonClick();

  bool Finished() const { return finished_; }
  bool Cancelled() const { return cancelled_; }
  QPushButton* Button() const { return button_; }
  QProgressBar* Bar() const { return bar_; }
  QTreeWidget* Checklist() const { return checklist_; }
  QLabel* Message() const { return message_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the close box act as the button

 private:
  void RunPhase(int phase);
  void Step(int by);
  void Pause(int ms);
  void Pump();

  EntryTable& entries_;
  DataTree& tree_;
  int pause_ms_;
  QLabel* message_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QTreeWidget* checklist_ = nullptr;
  QPushButton* button_ = nullptr;
  QTreeWidgetItem* phases_[kPhases] = {};
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
  bool cancelled_ = false;
};

// Offers the check: shows the dialog modally over `window`, and afterwards
// tells that the row count may have changed.
class IntegrityCheck : public QObject {
  Q_OBJECT

 public:
  IntegrityCheck(EntryTable& entries, DataTree& tree, QWidget* window)
      : entries_(entries), tree_(tree), window_(window) {}
  void Run();
  // The pauses of the first phase (tests shorten them).
  void SetPauseMs(int ms) { pause_ms_ = ms; }

 Q_SIGNALS:
  void RowCountStale();

 private:
  EntryTable& entries_;
  DataTree& tree_;
  QWidget* window_;
  int pause_ms_ = 1000;
};

}  // namespace tv
