/*
 * Runs the data integrity check as a modal dialog. Once the dialog is shown, it walks seven phases
 * in order, ticking each one in the checklist and moving the progress bar. Along the way it packs
 * and reindexes the entries table, reloads the data tree and flushes the table. Events are pumped
 * between steps so the Cancel button stays live, but a cancel takes effect only between phases. An
 * exception in a phase marks the dialog finished and is rethrown, and IntegrityCheck::Run signals
 * a stale row count on both paths.
 */
#include "maintenance/integritycheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/widgetnames.h"
#include "store/entrytable.h"
#include "store/require.h"
#include "tree/datatree.h"

namespace tv {
namespace {

// Indexed by phase minus one; the number of names must stay equal to kPhases.
const char* const kPhaseNames[Tdata_integrityform::kPhases] = {
    "Re-Packing DataFile",
    "Index Re-Build",
    "Data Comparison (Data Tree V DataFiles)",
    "Building NEW DataTree",
    "Sync DataFiles",
    "Finalising Data Integrity Check",
    "Complete",
};

}  // namespace

Tdata_integrityform::Tdata_integrityform(EntryTable& entries, DataTree& tree, QWidget* parent, int pause_ms)
    : QDialog(parent), entries_(entries), tree_(tree), pause_ms_(pause_ms) {
  setObjectName(QStringLiteral("data_integrityform"));
  setWindowTitle(QStringLiteral("Data Integrity Check"));
  setModal(true);
  auto* v = new QVBoxLayout(this);
  message_ = Named(new QLabel(this), "message");
  bar_ = Named(new QProgressBar(this), "progress");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  checklist_ = Named(new QTreeWidget(this), "checklist");
  checklist_->setHeaderHidden(true);
  checklist_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  button_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "cancelbutton");
  v->addWidget(message_);
  v->addWidget(bar_);
  v->addWidget(checklist_, 1);
  v->addWidget(button_, 0, Qt::AlignHCenter);
  setFixedSize(460, 340);
  connect(button_, &QPushButton::clicked, this, &Tdata_integrityform::cancelbuttonClick);
}

void Tdata_integrityform::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The check starts once the dialog is up.
  if (!started_) QTimer::singleShot(0, this, &Tdata_integrityform::FormActivate);
}

void Tdata_integrityform::Pump() {
  // The dialog is modal: only its own button can be clicked here.
  QCoreApplication::processEvents();
}

// Waits while pumping events every 10 ms; zero or negative ms returns at once.
void Tdata_integrityform::Pause(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    Pump();
    QThread::msleep(10);
  }
}

void Tdata_integrityform::Step(int by) {
  // The value is clamped to the bar's range, so Step(-100) brings any value in 0..100 back to 0.
  bar_->setValue(std::clamp(bar_->value() + by, bar_->minimum(), bar_->maximum()));
  Pump();
}

void Tdata_integrityform::FormActivate() {
  if (started_) return;
  started_ = true;
  running_ = true;
  auto* root = new QTreeWidgetItem(checklist_, {QStringLiteral("Data Integrity Check")});
  root->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  for (int i = 0; i < kPhases; ++i) {
    phases_[i] = new QTreeWidgetItem(root, {QString::fromLatin1(kPhaseNames[i])});
    phases_[i]->setCheckState(0, Qt::Unchecked);
  }
  root->setExpanded(true);
  checklist_->setCurrentItem(root);
  Pump();
  try {
    // cancelled_ is only read here, so a cancel ends the run after the current phase.
    for (int phase = 1; phase <= kPhases && !cancelled_; ++phase) {
      checklist_->setCurrentItem(phases_[phase - 1]);
      RunPhase(phase);
      phases_[phase - 1]->setCheckState(0, Qt::Checked);
      Pump();
    }
  } catch (...) {
    // The failed command is reported; the dialog can then be closed.
    running_ = false;
    finished_ = true;
    button_->setEnabled(true);
    button_->setText(QStringLiteral("OK"));
    throw;
  }
  running_ = false;
  if (cancelled_) {
    done(QDialog::Rejected);
    return;
  }
  finished_ = true;
  button_->setEnabled(true);
  button_->setText(QStringLiteral("OK"));
}

void Tdata_integrityform::RunPhase(int phase) {
  TTzDbf& dbf = entries_.Dbf();
  // From phase 5 on, Cancel is enabled again (phase 4 disables it) and the message is cleared.
  if (phase >= 5) {
    button_->setEnabled(true);
    message_->clear();
  }
  switch (phase) {
    case 1:
      message_->setText(QStringLiteral("Re-Pack...working"));
      bar_->setRange(0, 100);
      Pause(pause_ms_);
      Step(50);
      Require(dbf.Pack());
      Step(25);
      Require(dbf.PackMemoFile());
      Step(25);
      Pause(2 * pause_ms_);
      return;
    case 2:
      message_->setText(QStringLiteral("Reindexing...working"));
      Step(-100);
      bar_->setRange(0, 100);
      Step(50);
      Require(dbf.Reindex());
      Step(25);
      Step(25);
      return;
    default:
      break;
  }
  // Phases 3 to 7 start at 0 and reach 75 here; their own Step(25) then brings the bar to 100.
  Step(-100);
  Step(25);
  Step(50);
  switch (phase) {
    case 3:
      message_->setText(QStringLiteral("Removing invalid Entries from DataTree"));
      Step(25);
      return;
    case 4:
      message_->setText(QStringLiteral("Re-Building DataTree"));
      Step(25);
      // With the button disabled, cancelbuttonClick and reject (which calls it) ignore cancel
      // requests during the tree reload.
      button_->setEnabled(false);
      message_->setText(QStringLiteral("Process cannot be stopped during this phase....Please wait"));
      Pump();
      tree_.ReLoadTree();
      return;
    case 5:
      message_->setText(QStringLiteral("Sync DataFiles"));
      Require(dbf.FlushDbf());
      Step(25);
      return;
    case 6:
      message_->setText(QStringLiteral("Post Actions..."));
      Require(dbf.FlushDbf());
      Step(25);
      message_->setText(QStringLiteral("Finalising Actions Complete"));
      return;
    case 7:
      message_->setText(QStringLiteral("Completing Actions..."));
      Require(dbf.FlushDbf());
      Step(25);
      message_->setText(QStringLiteral("Complete"));
      return;
    default:
      return;
  }
}

// After the run, the button reads OK and accepts the dialog. While the run is under way, it only
// sets cancelled_, and FormActivate closes the dialog when the current phase ends.
void Tdata_integrityform::cancelbuttonClick() {
  if (finished_) {
    accept();
    return;
  }
  if (!button_->isEnabled() || cancelled_) return;
  // The phase under way finishes; the run then stops and closes the dialog.
  cancelled_ = true;
  message_->setText(QStringLiteral("Cancelled by user"));
  // When no run is under way, the dialog closes at once.
  if (!running_) done(QDialog::Rejected);
}

void Tdata_integrityform::reject() {
  // Escape or closing the window before the start or after the finish closes the dialog normally;
  // during the run it counts as Cancel.
  if (finished_ || !started_) {
    QDialog::reject();
    return;
  }
  cancelbuttonClick();
}

void IntegrityCheck::Run() {
  Tdata_integrityform form(entries_, tree_, window_, pause_ms_);
  try {
    form.exec();
  } catch (...) {
    Q_EMIT RowCountStale();
    throw;
  }
  // Packing may have removed records, so the row count is flagged stale on both the normal and the
  // exception path.
  Q_EMIT RowCountStale();
}

}  // namespace tv
