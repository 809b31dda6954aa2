/*
 * Runs a text search from a modal dialog: OK or Enter converts and trims the term, starts a
 * results node in the pane and hands a SearchWalk over the entry table to Walk, which for the
 * global form covers every entry and for Tsearchformingroup only the node ids under the data
 * tree's current folder. During the walk BeforeCandidate pumps events at intervals and returns
 * false once Cancel or Stop was pressed or the table closed, and Hit adds each hit to the pane.
 * Finish then either drops the empty node and keeps the form open, or closes the form and shows
 * the results with a summary the pane later parses.
 */
#include "search/searchform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "component/dataset_error.h"
#include "engine.h"
#include "platform/ansi.h"
#include "platform/focus.h"
#include "platform/statuspanels.h"
#include "platform/widgetnames.h"
#include "search/quickfind.h"
#include "store/fields.h"
#include "store/settings.h"
#include "tree/nodedata.h"
#include "util/text.h"

namespace tv {

namespace {

const QString kNothingYet = QStringLiteral("Nothing found as yet");

// "the 1 result" / "the 3 results"
QString Results(int n) {
  return QStringLiteral("the %1 %2 found.")
      .arg(n)
      .arg(n == 1 ? QStringLiteral("result") : QStringLiteral("results"));
}

}  // namespace

// Five lines joined by '\r'; the third must begin with the same text as the pane's kCriteria,
// since PatternOf reads the pattern back from it. E.g. pattern "foo" with 2 hits gives the title,
// "Results Returned : 2", "Search Criteria  : foo", then the two option lines.
QString SearchSummary(const QString& title, int hits, const QString& pattern, bool match_case,
                      bool all_combinations) {
  const QString indent = QStringLiteral("                 : ");
  return QStringList{
      title, QStringLiteral("Results Returned : %1").arg(hits),
      QStringLiteral("Search Criteria  : ") + pattern,
      indent + (match_case ? QStringLiteral("Match Case") : QStringLiteral("Case InSensitive")),
      indent +
          (all_combinations ? QStringLiteral("All Combinations") : QStringLiteral("Exact word on its own."))}
      .join(QLatin1Char('\r'));
}

Tsearchform::Tsearchform(SearchResultsPane& pane, const SearchResultsPane::Services& services,
                         QWidget* parent)
    : QDialog(parent), pane_(pane), services_(services) {
  setObjectName(QLatin1String(kSearchFormName));
  setModal(true);
  auto* v = new QVBoxLayout(this);
  prompt_ = Named(new QLabel(QStringLiteral("Text to find :"), this), "Label1");
  box_ = Named(new QLineEdit(this), "searchbox");
  box_->setAccessibleName(QStringLiteral("searchbox"));
  match_case_ = Named(new QCheckBox(QStringLiteral("Exact Case Match"), this), "matchcasecheckbox");
  all_combinations_ =
      Named(new QCheckBox(QStringLiteral("Show ALL combinations"), this), "showallcombinationscheckbox");
  ok_ = Named(new QPushButton(QStringLiteral("OK"), this), "searchokbutton");
  close_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "searchclosebutton");
  // Enter belongs to the search box, not to a default button.
  ok_->setAutoDefault(false);
  close_->setAutoDefault(false);
  status_bar_ = Named(new QStatusBar(this), "StatusBar1");
  status_bar_->setSizeGripEnabled(false);
  status_bar_->setAutoFillBackground(true);
  status_ = Named(new QLabel(status_bar_), "StatusBar1text");
  status_bar_->addWidget(status_, 1);

  v->addWidget(prompt_);
  v->addWidget(box_);
  auto* options = new QHBoxLayout;
  options->addWidget(match_case_);
  options->addWidget(all_combinations_);
  v->addLayout(options);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(close_);
  v->addLayout(buttons);
  v->addWidget(status_bar_);
  setMinimumWidth(380);

  connect(ok_, &QPushButton::clicked, this, [this] { searchokbuttonClick(); });
  connect(close_, &QPushButton::clicked, this, [this] { searchclosebuttonClick(); });
  connect(box_, &QLineEdit::returnPressed, this, [this] { searchboxKeyDown(Qt::Key_Return); });
  box_->installEventFilter(this);
}

Tsearchform::~Tsearchform() = default;

QString Tsearchform::StatusText() const {
  return status_->text();
}

void Tsearchform::SetStatus(const QString& text, bool red) {
  status_->setText(text);
  const QString colour = red ? QStringLiteral("QStatusBar { background-color: red; }") : QString();
  // The style sheet, red for an error and empty otherwise, is set only when it changes.
  if (status_bar_->styleSheet() != colour) status_bar_->setStyleSheet(colour);
}

// ---- Opening ------------------------------------------------------------------------------

void Tsearchform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The setup runs on the first show only; a later show event keeps the term and options.
  if (shown_once_) return;
  shown_once_ = true;
  FormShow();
  FormActivate();
}

void Tsearchform::FormShow() {
  // Every form starts with an empty pattern and both options off, in quick find's last search as
  // well.
  services_.quickfind.SetPattern(QString());
  match_case_->setChecked(false);
  all_combinations_->setChecked(false);
  services_.quickfind.Last().match_case = false;
  services_.quickfind.Last().all_combinations = false;
  box_->clear();
  SetStatus(QString());
  box_->setFocus();
}

void Tsearchform::FormActivate() {
  setWindowTitle(FromAnsi(services_.settings.Text(setting_field::kAppTitle)));
  // Runs after FormShow cleared it, so each form opens with all combinations checked.
  all_combinations_->setChecked(true);
}

void Tsearchform::searchboxKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) searchokbuttonClick();
}

void Tsearchform::searchboxClick() {
  // Clicking the box clears it and the status, except while a search runs.
  if (searching_) return;
  box_->clear();
  SetStatus(QString());
}

bool Tsearchform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::MouseButtonPress) searchboxClick();
  return QDialog::eventFilter(watched, event);
}

// ---- Closing and stopping -------------------------------------------------------------------

void Tsearchform::searchclosebuttonClick() {
  ++stop_count_;  // during a search: stop, keeping what was found
  SetStatus(QStringLiteral("Cancel button pressed %1 times").arg(stop_count_));
  QDialog::reject();
}

void Tsearchform::reject() {
  // Escape and the window's close box act as the Cancel button, so that a
  // search never runs on behind a closed form.
  searchclosebuttonClick();
}

// ---- The search ---------------------------------------------------------------------------

QString Tsearchform::ResultsText(const QString& pattern) const {
  // The '(' in this text is what lets the pane's popup delete the node.
  return QStringLiteral("Search Results Global (") + pattern + QLatin1Char(')');
}

QString Tsearchform::SummaryTitle(const QString& pattern) const {
  return QStringLiteral("Global Search - ") + pattern;
}

QString Tsearchform::Progress(int hits) const {
  return QStringLiteral("Click to display ") + Results(hits);
}

bool Tsearchform::Walk(SearchWalk& walk) {
  return walk.Global(Observer());
}

void Tsearchform::ShowProgress(int hits) {
  // Repeated counts are skipped, so the texts change only with the hit count; progress_shown_ at
  // -1 forces the first call through.
  if (hits == progress_shown_) return;
  progress_shown_ = hits;
  if (hits == 0) {
    box_->setEnabled(true);
    close_->setToolTip(kNothingYet);
    SetStatus(kNothingYet);
    return;
  }
  // From the first hit on, Cancel reads Stop and the box is locked.
  close_->setText(QStringLiteral("Stop"));
  box_->setEnabled(false);
  close_->setToolTip(QStringLiteral("Stop search and display ") + Results(hits));
  SetStatus(Progress(hits));
}

bool Tsearchform::BeforeCandidate(int hits) {
  // The texts change with every hit but are seen only when window messages
  // run: they are set then, and at once for the first candidate and hit.
  if (progress_shown_ < 0 || (progress_shown_ == 0 && hits > 0)) ShowProgress(hits);
  // since_pump_ is started in searchokbuttonClick, so the first pump comes one interval after the
  // walk begins.
  if (since_pump_.elapsed() >= kPumpInterval) {
    // Repaints, the clock and the Stop button; the form is modal, so the
    // main window takes no input meanwhile.
    ShowProgress(hits);
    QCoreApplication::processEvents();
    since_pump_.restart();
    // While the pointer rests on Stop, its tooltip with the current count is shown at the pointer.
    if (close_->underMouse()) QToolTip::showText(QCursor::pos(), close_->toolTip(), close_);
  }
  // A window closing under the search (the program ends) stops it too.
  return stop_count_ == 0 && services_.entries.Dbf().Active();
}

void Tsearchform::Hit(const SearchHit& hit, int hits) {
  pane_.AddHit(results_, hit);
  if (hits == 1) ShowProgress(hits);  // Stop, from the first hit on
}

void Tsearchform::searchokbuttonClick() {
  if (searching_) return;  // Enter in the box while a search runs
  pane_.TextPane()->clear();
  // Each search starts unstopped; BeforeCandidate stops as soon as this is above zero.
  stop_count_ = 0;
  // Trailing blanks are dropped after the lossy conversion to the table's ANSI text; a term left
  // empty starts nothing and leaves the form as it is.
  const std::string term = RTrim(ToAnsiLossy(box_->text()));
  if (term.empty()) return;
  services_.quickfind.Last().term = FromAnsi(term);

  searching_ = true;
  SetStatus(QStringLiteral("Searching .....standby"));
  ok_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  close_->setToolTip(QStringLiteral("Cancel full search and display found results"));
  const SearchOptions options{match_case_->isChecked(), all_combinations_->isChecked()};
  SearchWalk walk(services_.entries.Dbf(), term, options);
  const QString pattern = FromAnsi(walk.Pattern());
  // The pane stops repainting here until DropResults or ShowResults.
  results_ = pane_.BeginResults(ResultsText(pattern));

  // -1 makes BeforeCandidate show progress for the very first candidate.
  progress_shown_ = -1;
  since_pump_.start();
  bool walked = false;
  try {
    walked = Walk(walk);
  } catch (...) {
    // A failed table command: the form is usable again, the error reported.
    QApplication::restoreOverrideCursor();
    searching_ = false;
    ok_->setEnabled(true);
    box_->setEnabled(true);
    pane_.DropResults(results_);
    results_ = nullptr;
    // The exception goes on to the caller once the pane and form are restored.
    throw;
  }
  Finish(walk, pattern, walked);
}

void Tsearchform::Finish(SearchWalk& walk, const QString& pattern, bool walked) {
  // A table that could not be read ends the search like Stop; the error is
  // reported once the search has shown what it found.
  const std::string error = walked ? std::string() : Eng().errors.TakeMessage();
  LastSearch& last = services_.quickfind.Last();
  // Quick find remembers the flags the walk actually used.
  last.match_case = walk.Flags().match_case;
  last.all_combinations = walk.Flags().all_combinations;

  QApplication::restoreOverrideCursor();
  close_->setToolTip(QString());
  QToolTip::hideText();
  if (Group()) SetStatus(QStringLiteral("Found %1 results found.").arg(walk.Hits()));
  // Lets the final status and cursor paint before the form closes or the pane changes.
  QCoreApplication::processEvents();
  searching_ = false;

  // With no hits the form stays open with a red status for another try, and the empty results node
  // goes.
  if (walk.Hits() == 0) {
    SetStatus(QStringLiteral("Nothing found!!!!!!!"), true);
    ok_->setEnabled(true);
    box_->setEnabled(true);
    pane_.DropResults(results_);
    results_ = nullptr;
  } else {
    services_.status.Show();
    // Closes the form through the Cancel path, which also raises stop_count_.
    searchclosebuttonClick();
    QCoreApplication::processEvents();
    pane_.ShowResults(results_,
                      SearchSummary(SummaryTitle(pattern), walk.Hits(), pattern, match_case_->isChecked(),
                                    all_combinations_->isChecked()),
                      !Group());
    results_ = nullptr;
  }
  if (!error.empty()) throw DatasetError("Dataset error: " + error);
}

// ---- The group form -------------------------------------------------------------------------

Tsearchformingroup::Tsearchformingroup(SearchResultsPane& pane, const SearchResultsPane::Services& services,
                                       QWidget* parent)
    : Tsearchform(pane, services, parent) {
  setObjectName(QStringLiteral("searchformingroup"));
}

void Tsearchformingroup::FormActivate() {
  Tsearchform::FormActivate();
  // The group is whatever data tree node is current when the form first shows, kept for the form's
  // whole life.
  folder_ = pane_.DataTree()->currentItem();
  folder_text_ = folder_ ? folder_->text(0) : QString();
  prompt_->setText(QStringLiteral("Group [") + folder_text_ + QStringLiteral("] - Text to find :"));
  // The summary uses the name right-trimmed through the ANSI conversion, while the prompt and
  // results text keep it as shown.
  group_name_ = FromAnsi(RTrim(ToAnsiLossy(folder_text_)));
}

QString Tsearchformingroup::ResultsText(const QString&) const {
  return QStringLiteral("Search Results - Group [") + folder_text_ + QLatin1Char(']');
}

QString Tsearchformingroup::SummaryTitle(const QString&) const {
  return QStringLiteral("Group Search - ") + group_name_;
}

QString Tsearchformingroup::Progress(int hits) const {
  return QStringLiteral("Click Stop Button to cancel search and display ") + Results(hits);
}

bool Tsearchformingroup::Walk(SearchWalk& walk) {
  // The folder's subtree in tree order: from its first child up to the first
  // node after it.
  std::vector<long> ids;
  // With no current node the id list stays empty and the walk gets nothing to search.
  if (folder_) {
    QTreeWidgetItemIterator it(folder_);
    // ++it skips the folder itself. E.g. folder F with child A holding A1, then child B, then F's
    // sibling G: the loop takes A, A1 and B and stops at G, whose parents never reach F.
    for (++it; *it; ++it) {
      const QTreeWidgetItem* node = *it;
      const QTreeWidgetItem* up = node->parent();
      while (up && up != folder_) up = up->parent();
      if (!up) break;
      // Nodes without a node id are skipped but do not end the loop.
      if (const std::optional<long> id = NodeIdOf(node)) ids.push_back(*id);
    }
  }
  return walk.Group(ids, Observer());
}

}  // namespace tv
