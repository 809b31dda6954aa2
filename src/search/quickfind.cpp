/*
 * Runs the quick-find bar: StartQuickFind opens a 15-character box for the selected tip and starts
 * a one-second countdown that Timer1Timer runs down; Enter in the box stores the typed text as the
 * pattern and selects its first occurrence, and N steps on. An application-wide event filter
 * installed by Attach routes the keys and resizes to these handlers, so none of them runs before
 * Attach supplies the tree, table, state and display.
 */
#include "search/quickfind.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/ansi.h"
#include "platform/statuspanels.h"
#include "platform/widgetnames.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/programstate.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "util/text.h"

namespace tv {

namespace {

const QString kOnlyForTips = QStringLiteral("Quickfind only available when a tip is selected");
const QString kFoundSuffix = QStringLiteral(" ..Found... Nn key for next occurance.");

constexpr int kCountdownOffset = 66;
constexpr int kBoxOffset = 90;
constexpr int kTopMargin = 3;
constexpr int kBoxFromBottom = 20;
constexpr int kLabelFromBottom = 18;

// Position in QTreeWidgetItemIterator's order, which walks every item depth first, collapsed ones
// included; -1 when absent. NodeAt inverts it and returns null for -1 or an index past the end.
int AbsoluteIndex(QTreeWidget* tree, const QTreeWidgetItem* node) {
  int i = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
    if (*it == node) return i;
  return -1;
}

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index) {
  int i = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
    if (i == index) return *it;
  return nullptr;
}

}  // namespace

QuickFind::QuickFind(QWidget* parent, StatusPanels& status) : status_(status) {
  bar_ = Named(new QWidget(parent), "quickfindbar");
  bar_->setMinimumHeight(28);
  auto* h = new QHBoxLayout(bar_);
  h->setContentsMargins(4, 2, 4, 2);
  message_ = Named(new QLabel(bar_), "errmsg");
  h->addWidget(message_, 1);
  // The box, its label and countdown are placed by hand: they follow the
  // splitter and move to the bar's bottom, as no layout would.
  label_ = Named(new QLabel(QStringLiteral("Quick Find :"), bar_), "quickfind_label");
  label_->setToolTip(QStringLiteral("ESC to cancel"));
  box_ = Named(new QLineEdit(bar_), "quickfind_box");
  box_->setAccessibleName(QStringLiteral("quickfind_box"));
  box_->setMaxLength(15);
  box_->setFixedSize(130, kBoxFromBottom);  // flush with the bar's bottom when moved there
  countdown_ = Named(new QLabel(bar_), "qt");
  countdown_->setFixedWidth(22);
  countdown_timer_ = Named(new QTimer(bar_), "Timer1");
  countdown_timer_->setInterval(1000);
  connect(countdown_timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Hide();
}

// The filter sits on the application object and must be removed, or later events would reach a
// destroyed object; qApp may already be gone.
QuickFind::~QuickFind() {
  if (qApp) qApp->removeEventFilter(this);
}

void QuickFind::Attach(Parts parts, EntryTable& entries, ProgramState& state, EntryDisplay& display) {
  parts_ = parts;
  entries_ = &entries;
  state_ = &state;
  display_ = &display;
  // The window's key preview, and the keys of the box and the text pane.
  qApp->installEventFilter(this);
}

bool QuickFind::Running() const {
  return countdown_timer_->isActive();
}

void QuickFind::Hide() {
  box_->hide();
  label_->hide();
  countdown_->hide();
  countdown_timer_->stop();
}

void QuickFind::Cancel() {
  Hide();
  status_.Set(1, QString());
}

// ---- Placing ------------------------------------------------------------------------------

int QuickFind::PagesLeft() const {
  // 4 pixels without visible pages; otherwise the pages' left edge measured from the bar's, in
  // window coordinates, which Place clamps at 0.
  if (!parts_.pages || !parts_.pages->isVisible()) return 4;
  return parts_.pages->mapTo(bar_->window(), QPoint(0, 0)).x() -
         bar_->mapTo(bar_->window(), QPoint(0, 0)).x();
}

void QuickFind::Place(bool bottom) {
  at_bottom_ = bottom;
  const int x = std::max(PagesLeft(), 0);
  const int h = bar_->height();
  // For a bar 28 pixels high: at the bottom the label is at y 10 and the 20-pixel box at 8, ending
  // at the bar's edge; at the top, 3 and 2.
  const int label_y = bottom ? h - kLabelFromBottom : kTopMargin;
  const int box_y = bottom ? h - kBoxFromBottom : kTopMargin - 1;
  label_->adjustSize();
  label_->move(x, label_y);
  countdown_->move(x + kCountdownOffset, label_y);
  box_->move(x + kBoxOffset, box_y);
  for (QWidget* w :
       {static_cast<QWidget*>(label_), static_cast<QWidget*>(countdown_), static_cast<QWidget*>(box_)})
    w->raise();
}

void QuickFind::MoveToBarBottom() {
  if (box_->isVisible()) Place(true);
}

void QuickFind::Splitter1Moved() {
  if (label_->isVisible()) Place(at_bottom_);
}

void QuickFind::FormResize() {
  if (!Running()) return;
  box_->clear();
  box_->show();
  Place(true);
}

// ---- Opening and the countdown ----------------------------------------------------------

bool QuickFind::dofind(const QString& id_text) {
  // The comparison is textual: FindNode can succeed and dofind still fail when id_text differs
  // from the decimal text of the record's node id.
  const std::optional<long> id = NodeIdFromData(id_text.toStdString());
  return id && entries_->FindNode(*id) &&
         QString::number(entries_->Dbf().FieldGetInt(entry_field::kNodeId)).trimmed() == id_text;
}

void QuickFind::StartQuickFind() {
  if (!parts_.about_button->isEnabled() || Running()) return;
  QTreeWidgetItem* node = parts_.tree->currentItem();
  if (!node) return;
  if (RTrim(ToAnsiLossy(node->text(0))) == ToAnsiLossy(state_->TreeTopName)) {
    status_.Set(1, kOnlyForTips);
    parts_.text->clear();
    return;
  }
  if (node->childCount() > 0) {
    status_.Set(1, kOnlyForTips + QLatin1Char('.'));
    parts_.text->clear();
    return;
  }
  if (parts_.search_results && parts_.search_results->isVisible()) return;
  const auto page = static_cast<Page>(parts_.pages->currentIndex());
  if (page == Page::Options || page != Page::Text) {
    status_.Set(1, kOnlyForTips + QLatin1Char('.'));
    return;
  }
  remembered_node_ = AbsoluteIndex(parts_.tree, node);
  const bool found = dofind(FromAnsi(RTrim(ToAnsiLossy(TNodeData::Get(node)))));
  // A found record that is not a tip opens nothing; a record that is not found still lets the box
  // open.
  if (found && !entries_->Dbf().FieldGetBool(entry_field::kIsTip)) return;
  box_->clear();
  Place(false);
  label_->show();
  box_->show();
  countdown_->show();
  box_->setFocus();
  countdown_->setText(QString::number(state_->QuickFindSecs));
  ticks_ = 0;
  countdown_timer_->start();
  if (state_->QuickFindSecs <= 0) Close();
}

void QuickFind::Close() {
  countdown_timer_->stop();
  Hide();
  box_->clear();
  status_.Set(1, QString());
}

void QuickFind::Timer1Timer() {
  // Each tick puts the tree's selection back on the node the box was opened for, so a selection
  // moved meanwhile does not last.
  if (QTreeWidgetItem* node = NodeAt(parts_.tree, remembered_node_)) parts_.tree->setCurrentItem(node);
  // With QuickFindSecs 3 the label reads 3 when opened and after the first tick, then 2, 1, 0; the
  // fourth tick makes ticks_ 4 and closes the box.
  if (ticks_ > 0) countdown_->setText(QString::number(state_->QuickFindSecs - ticks_));
  ++ticks_;
  if (ticks_ > state_->QuickFindSecs) {
    Close();
    return;
  }
  box_->setFocus();
}

// ---- The box's keys ---------------------------------------------------------------------

void QuickFind::quickfind_boxKeyUp(int key) {
  const auto page = static_cast<Page>(parts_.pages->currentIndex());
  if (key == Qt::Key_Escape) {
    if (!box_->isVisible()) return;
    if (page == Page::Text)
      parts_.text->setFocus();
    else if (page == Page::Web)
      parts_.web->setFocus();
    else
      parts_.tree->setFocus();
    Cancel();
    return;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  // Read through the ANSI code page and right-trimmed. Cancel hides the box without emptying it,
  // so its text still feeds the status message below.
  pattern_ = FromAnsi(RTrim(ToAnsiLossy(box_->text())));
  if (box_->isVisible()) Cancel();
  if (page == Page::Web) {
    display_->TzMemo1DblClick(Sender::Window, pattern_);  // hides the font buttons, highlights
  } else if (page == Page::Text) {
    parts_.text->moveCursor(QTextCursor::Start);
    if (SelectNext(pattern_, NextFrom(), false, 0, static_cast<int>(pattern_.size())))
      status_.Set(1, box_->text() + kFoundSuffix);
    else
      status_.Set(1, QStringLiteral("Nothing found"));
  }
}

// ---- Stepping through occurrences ---------------------------------------------------------

int QuickFind::NextFrom() const {
  // From one character after the selection: an occurrence at the very start
  // of the text is never found this way.
  const QTextCursor c = parts_.text->textCursor();
  // The selection's end plus one: a selection from 10 to 14 searches from 15, and a bare cursor at
  // 10 from 11.
  return c.selectionStart() + (c.selectionEnd() - c.selectionStart()) + 1;
}

bool QuickFind::SelectNext(const QString& what, int from, bool match_case, int skip, int length) {
  if (what.isEmpty()) return false;
  QTextDocument* doc = parts_.text->document();
  // Without FindCaseSensitively the search ignores case; a null cursor means no occurrence from
  // `from` to the end, with no wrap to the top.
  const QTextCursor found =
      doc->find(what, from, match_case ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags());
  if (found.isNull()) return false;
  QTextCursor select(doc);
  // The anchor lands skip characters into the match and the selection runs length characters on
  // from there.
  select.setPosition(found.selectionStart() + skip);
  select.setPosition(found.selectionStart() + skip + length, QTextCursor::KeepAnchor);
  parts_.text->setFocus();
  parts_.text->setTextCursor(select);
  return true;
}

void QuickFind::TzMemo1KeyDown(int key) {
  if (key != Qt::Key_N) return;
  if (box_->isVisible()) {
    nextbuttonClick();
    return;
  }
  if (pattern_.isEmpty()) return;
  if (!SelectNext(pattern_, NextFrom(), false, 0, static_cast<int>(pattern_.size())))
    parts_.text->moveCursor(QTextCursor::Start);  // the next N starts at the top
}

void QuickFind::nextbuttonClick() {
  const QString& term = last_search_.term;
  const int length = static_cast<int>(term.size());
  bool found = false;
  // Without all combinations the term is searched padded with spaces: for "cat" the text " cat "
  // is found and the 3 characters after its first space are selected, so a word next to
  // punctuation or at a line start is passed over.
  if (last_search_.all_combinations)
    found = SelectNext(term, NextFrom(), last_search_.match_case, 0, length);
  else
    found = SelectNext(QLatin1Char(' ') + term + QLatin1Char(' '), NextFrom(), last_search_.match_case, 1,
                       length);
  if (!found) parts_.text->moveCursor(QTextCursor::Start);
}

// ---- Events --------------------------------------------------------------------------------

bool QuickFind::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (watched == parts_.text && key->key() == Qt::Key_N) TzMemo1KeyDown(key->key());
      break;
    }
    case QEvent::KeyRelease:
      if (watched == box_) quickfind_boxKeyUp(static_cast<QKeyEvent*>(event)->key());
      break;
    case QEvent::Resize:
      if (watched == bar_->window())
        FormResize();
      else if (watched == bar_ && label_->isVisible())
        Place(at_bottom_);
      break;
    default:
      break;
  }
  // The base result is returned, so no event is swallowed and every widget still gets its keys.
  return QObject::eventFilter(watched, event);
}

}  // namespace tv
