/*
 * Builds and drives the search results pane: a panel with a title, a close button and a results
 * tree whose one root holds a results node per search and, under each, a node per hit. A search
 * calls BeginResults, which pauses repainting, then AddHit for each hit, then ShowResults or
 * DropResults, both of which call Repaint to end the pause. Node kinds are told apart by depth,
 * and each node's data carries its meaning: the root "0", a results node its summary, a hit its
 * entry's node id. Choosing a hit goes through Move2NodeID to select that entry in the data tree
 * and show it with the pattern found. Attach must run before any handler that uses services_.
 */
#include "search/resultspane.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/ansi.h"
#include "platform/detailspanels.h"
#include "platform/dialogs.h"
#include "platform/statuspanels.h"
#include "platform/widgetnames.h"
#include "search/quickfind.h"
#include "search/searchcommands.h"
#include "search/searchwalk.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/programstate.h"
#include "store/settings.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"

namespace tv {

namespace {

// Height in pixels the pane gets in its splitter each time ShowResults makes it visible.
constexpr int kPanelHeight = 210;
// Must match the third line SearchSummary writes exactly: PatternOf strips this prefix to recover
// the pattern and returns empty when the line differs.
const QString kCriteria = QStringLiteral("Search Criteria  : ");

const QString kFoundSuffix = QStringLiteral(" ..Found... Nn key for next occurance.");

}  // namespace

// Builds the widgets hidden; they do nothing useful until Attach supplies parts_ and services_.
SearchResultsPane::SearchResultsPane() {
  panel_ = Named(new QWidget, "stvPanel");
  auto* v = new QVBoxLayout(panel_);
  v->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  title_ = Named(new QLabel(QStringLiteral("Search Results")), "Label19");
  header->addWidget(title_, 1);
  delete_panel_ = Named(new QWidget, "search_delete_image_panel");
  auto* dh = new QHBoxLayout(delete_panel_);
  dh->setContentsMargins(0, 0, 20, 0);
  QToolButton* close = NewToolButton(delete_panel_, "searchdeletebutton", QStringLiteral("X"),
                                     QStringLiteral("Close Search Results"));
  dh->addWidget(close);
  header->addWidget(delete_panel_);
  v->addLayout(header);
  tree_ = NewTree(panel_, "stv");
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->setMouseTracking(true);
  v->addWidget(tree_, 1);
  popup_ = Named(new QMenu(tree_), "PopupMenu2");
  QAction* remove = popup_->addAction(QStringLiteral("Delete Search Result"));
  remove->setObjectName(QStringLiteral("DeleteSearchResult1"));
  panel_->hide();

  connect(close, &QToolButton::clicked, this, [this] { searchdeletebuttonClick(); });
  connect(remove, &QAction::triggered, this, [this] { DeleteSearchResult1Click(); });
  connect(tree_, &QTreeWidget::itemClicked, this, [this] { stvClick(); });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { stvChange(); });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* node = tree_->itemAt(pos);
    if (!IsResultsNode(node)) return;  // only a results node has the popup
    PopupMenu2Popup(node);
    popup_->popup(tree_->viewport()->mapToGlobal(pos));
  });
  // Key and focus events arrive on the tree, mouse moves and leaves on its viewport, so both are
  // filtered and mapped to the stv handlers.
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);
}

SearchResultsPane::~SearchResultsPane() = default;

// Services holds only references, so it cannot be default constructed; it lives behind a pointer
// that stays null until here, which UpdateTitle tests. SearchCommands keeps references to parts_
// and *services_ and is declared after them, so it is destroyed first.
void SearchResultsPane::Attach(Parts parts, const Services& services) {
  parts_ = parts;
  services_ = std::make_unique<Services>(services);
  commands_ = std::make_unique<SearchCommands>(*this, parts_, *services_);
}

void SearchResultsPane::Hide() {
  panel_->hide();
}

bool SearchResultsPane::Visible() const {
  return panel_->isVisible();
}

// The single top-level item, or null while the tree is empty, before the first search and after a
// clear.
QTreeWidgetItem* SearchResultsPane::Root() const {
  return tree_->topLevelItem(0);
}

// Node kinds go by their place in the tree, never by their text: a tip may
// be called "Search Results" too.
bool SearchResultsPane::IsResultsNode(const QTreeWidgetItem* node) const {
  // Only the root's direct children qualify; the root itself and hits, one level lower, do not.
  return node && node->parent() && node->parent() == Root();
}

int SearchResultsPane::ResultsCount() const {
  const QTreeWidgetItem* root = Root();
  return root ? root->childCount() : 0;
}

// ---- Building ---------------------------------------------------------------------------------

QTreeWidgetItem* SearchResultsPane::BeginResults(const QString& text) {
  tree_->collapseAll();
  QTreeWidgetItem* root = Root();
  // The first search, or the first after the pane was cleared, creates the root "Search" with node
  // data "0".
  if (!root) {
    root = new QTreeWidgetItem(tree_, {QStringLiteral("Search")});
    SetItemImages(root, kImageSearchRoot, kImageSearchRoot, parts_.images);
    TNodeData::Set(root, QStringLiteral("0"));
  }
  auto* results = new QTreeWidgetItem(root, {text});
  SetItemImages(results, kImageSearchGroup, kImageSearchGroup, parts_.images);
  // Empty until ShowResults stores the summary; DropResults deletes the node before that when
  // nothing is found.
  TNodeData::Set(results, QString());
  tree_->setCurrentItem(results);
  tree_->scrollToItem(results);
  // Hits go in without a repaint each: the tree is drawn again once the
  // search ends.
  tree_->setUpdatesEnabled(false);
  return results;
}

void SearchResultsPane::AddHit(QTreeWidgetItem* results, const SearchHit& hit) {
  // Made whole before it joins the tree: one insertion, no change
  // notifications for the tree to work through.
  auto* node = new QTreeWidgetItem(QStringList{FromAnsi(hit.name)});
  const int image = hit.html ? kImageHtmlTip : kImageTextTip;
  SetItemImages(node, image, image, parts_.images);
  // The node id as decimal text; stvClick reads it back with toLong.
  TNodeData::Set(node, QString::number(hit.nodeid));
  results->addChild(node);
}

void SearchResultsPane::Repaint() {
  // Pairs with setUpdatesEnabled(false) in BeginResults; the viewport update draws what was added
  // meanwhile.
  tree_->setUpdatesEnabled(true);
  tree_->viewport()->update();
}

void SearchResultsPane::DropResults(QTreeWidgetItem* results) {
  // Deleting the item also takes it out of its parent, so ResultsCount below already leaves it
  // out.
  delete results;
  Repaint();
  // When that was the only results node the root goes too and the pane hides, as before the first
  // search.
  if (ResultsCount() == 0) {
    tree_->clear();
    panel_->hide();
  }
}

void SearchResultsPane::ShowResults(QTreeWidgetItem* results, const QString& summary, bool global) {
  tree_->setCurrentItem(results);
  // Replaces the empty data BeginResults set; PatternOf and the hover details read this summary
  // later.
  TNodeData::Set(results, summary);
  results->setToolTip(0, ToDisplayLines(summary));  // the hint over the node
  if (!panel_->isVisible()) {
    // Recorded only on the hidden-to-shown change, so searchdeletebuttonClick restores the drag
    // setting the data tree had before any results showed.
    drags_before_ = parts_.tree->dragEnabled();
    panel_->show();
    // Splitter3, between the data tree and this pane.
    if (auto* splitter = qobject_cast<QSplitter*>(panel_->parentWidget())) {
      const int total = splitter->height();
      // E.g. a 600-pixel splitter gives 390 to the data tree and 210 to the pane; one under 210
      // high gives the data tree 0.
      splitter->setSizes({std::max(total - kPanelHeight, 0), kPanelHeight});
    }
  }
  // A global search selects the root rather than its own node; a group search keeps its results
  // node selected.
  if (global) tree_->setCurrentItem(Root());
  tree_->collapseAll();
  Root()->setExpanded(true);
  Repaint();
  UpdateTitle();
  if (global) Q_EMIT CaptionsStale();
}

// ---- Opening a hit ---------------------------------------------------------------------------

QString SearchResultsPane::Msplit(const QString& text, QChar separator, int n) {
  // Fields count from 1, so n below 1 names none.
  if (n < 1) return QString();
  const QStringList fields = text.split(separator);
  // The n-th field needs n separators before the text's end.
  return n < fields.size() ? fields[n - 1] : QString();
}

// The pattern of a search, from line 3 of its summary. The node's text would
// give it too, but a pattern or a folder name holding brackets or colons
// would cut it short there.
QString SearchResultsPane::PatternOf(const QTreeWidgetItem* results) const {
  // A null node, as when the current hit has no parent, gives an empty pattern.
  if (!results) return QString();
  const QString line = Msplit(TNodeData::Get(results), QLatin1Char('\r'), 3);
  // E.g. "Search Criteria  : foo bar" yields "foo bar"; any other third line yields empty, which
  // turns off the highlighting.
  return line.startsWith(kCriteria) ? line.mid(kCriteria.size()) : QString();
}

void SearchResultsPane::Move2NodeID(const QString& name, const QString& id_text, Sender asked_by) {
  QTreeWidgetItem* node = GetNodeByTextandID(parts_.tree, name, id_text);
  if (!node) return;
  parts_.tree->setCurrentItem(node);
  parts_.tree->scrollToItem(node);
  // From the bookmarks only the selection and, for a node with children, expansion happen; the
  // entry is not shown here.
  if (asked_by == Sender::Bookmarks) {
    if (node->childCount() > 0) node->setExpanded(true);
    return;
  }
  if (asked_by != Sender::SearchResults) return;
  const QTreeWidgetItem* hit = tree_->currentItem();
  // The pattern comes from the results node above the current hit, so each search's hits highlight
  // that search's own pattern.
  const QString pattern = PatternOf(hit ? hit->parent() : nullptr);
  services_->quickfind.SetPattern(pattern);
  const std::optional<long> id = NodeIdFromData(id_text.toStdString());
  // The table must end up on the record of that node id; an unparsable id, a missing record or a
  // differing kNodeId stops here with only the tree selection changed.
  if (!id || !services_->entries.FindNode(*id) ||
      services_->entries.Dbf().FieldGetInt(entry_field::kNodeId) != *id)
    return;
  for (QWidget* b : parts_.status_buttons)
    if (b) b->setEnabled(true);
  const std::string info = services_->entries.Dbf().FieldGet(entry_field::kInfo);
  // HTML entries go to the web page, where the display service does the highlighting; word wrap
  // applies only to the text page, so its button is disabled.
  if (is_html(info)) {
    parts_.pages->setCurrentIndex(PageIndex(Page::Web));
    parts_.word_wrap_button->setEnabled(false);
    services_->display.TzMemo1DblClick(Sender::SearchResults, pattern);  // the stored case, highlighted
    services_->status.Set(2, QString());
    services_->display.pcChange(Sender::SearchResults);
    return;
  }
  parts_.text->setPlainText(FromAnsi(info));
  parts_.pages->setCurrentIndex(PageIndex(Page::Text));
  parts_.word_wrap_button->setEnabled(true);
  for (QWidget* b : parts_.font_buttons)
    if (b) b->setEnabled(true);
  parts_.text->moveCursor(QTextCursor::Start);
  // From the second character on, as quick find looks.
  const QTextCursor found = pattern.isEmpty() ? QTextCursor() : parts_.text->document()->find(pattern, 1);
  // When found, the match is selected and focused and the status reports it; otherwise the cursor
  // stays at the start.
  if (!found.isNull()) {
    parts_.text->setFocus();
    parts_.text->setTextCursor(found);
    services_->status.Set(2, services_->quickfind.Box()->text() + kFoundSuffix);
  }
  services_->display.pcChange(Sender::SearchResults);
}

// Status panels 0 and 1 and the error label are cleared even when the click lands on the root or a
// results node, which open nothing.
void SearchResultsPane::stvClick() {
  services_->status.Set(0, QString());
  services_->status.Set(1, QString());
  if (parts_.message) parts_.message->clear();
  const QTreeWidgetItem* node = tree_->currentItem();
  if (!node || node == Root() || IsResultsNode(node)) return;
  // Node data is parsed and written back as a number, so data that does not parse becomes "0".
  Move2NodeID(node->text(0), QString::number(TNodeData::Get(node).toLong()), Sender::SearchResults);
  Q_EMIT CaptionsStale();
}

void SearchResultsPane::stvKeyUp(int key) {
  // Arrow keys and Enter act on key release, after the current item has moved, so the hit now
  // current opens as a click would open it.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) stvClick();
}

// ---- Hovering, the title, deleting ----------------------------------------------------------

void SearchResultsPane::stvMouseMove(const QPoint& pos) {
  const QTreeWidgetItem* node = tree_->itemAt(pos);
  // Hovering a results node retitles the popup's item for that node and shows its summary in the
  // details panels; anywhere else the panels hide.
  if (IsResultsNode(node)) {
    popup_->actions().front()->setText(QStringLiteral("Delete Search Result ") + node->text(0));
    if (parts_.details) parts_.details->Show(TNodeData::Get(node));
  } else if (parts_.details) {
    parts_.details->Hide();
  }
}

void SearchResultsPane::stvMouseLeave() {
  if (parts_.details) parts_.details->Hide();
}

void SearchResultsPane::UpdateTitle() {
  // Skipped while hidden or before Attach; e.g. 3 results with a maximum of 10 read "Search
  // Results 3/10".
  if (!panel_->isVisible() || !tree_->isVisible() || !services_) return;
  title_->setText(QStringLiteral("Search Results %1/%2")
                      .arg(ResultsCount())
                      .arg(services_->settings.Int(setting_field::kMaxSearch)));
}

void SearchResultsPane::stvEnter() {
  UpdateTitle();
}

void SearchResultsPane::stvChange() {
  UpdateTitle();
}

void SearchResultsPane::PopupMenu2Popup(QTreeWidgetItem* node) {
  // Remembered for DeleteSearchResult1Click, since the menu's action carries no node.
  popup_node_ = node;
  QAction* item = popup_->actions().front();
  const QString text = node ? node->text(0) : QString();
  item->setText(QStringLiteral("Delete Search Result ") + text);
  // Only nodes whose text holds '(' or '[', as the global and group results texts do, can be
  // deleted from here.
  item->setEnabled(text.contains(QLatin1Char('(')) || text.contains(QLatin1Char('[')));
}

void SearchResultsPane::DeleteSearchResult1Click() {
  QTreeWidgetItem* root = Root();
  // The node the popup opened on, if it is still there.
  for (int i = 0; root && i < root->childCount(); ++i) {
    // Compared by address; popup_node_ is deleted only once it is found among the root's current
    // children.
    if (root->child(i) != popup_node_) continue;
    delete popup_node_;
    tree_->viewport()->update();
    tree_->setCurrentItem(root);
    break;
  }
  popup_node_ = nullptr;
  // Deleting the last results node closes the pane as the close button does.
  if (!Root() || Root()->childCount() == 0) searchdeletebuttonClick();
}

void SearchResultsPane::searchdeletebuttonClick() {
  // Closing forgets the pattern, every results node and the popup's node, and gives the data tree
  // back its earlier drag setting.
  services_->quickfind.SetPattern(QString());
  tree_->clear();
  popup_node_ = nullptr;
  panel_->hide();
  parts_.tree->setDragEnabled(drags_before_);
  QTreeWidgetItem* node = parts_.tree->currentItem();
  // When the table is open and the data tree's current node is a tip, that entry is shown again as
  // a click on the data tree would show it.
  if (services_->entries.Dbf().Active() &&
      services_->entries.Check_If_Tip(RefOf(node), services_->state.TreeTopName)) {
    parts_.tree->setFocus();  // the results tree, which had it, is gone
    services_->display.tvClick(Sender::Window);
    if (parts_.pages->currentIndex() == PageIndex(Page::Text)) parts_.text->moveCursor(QTextCursor::Start);
  }
  Q_EMIT CaptionsStale();
}

bool SearchResultsPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_) {
    if (event->type() == QEvent::KeyRelease) stvKeyUp(static_cast<QKeyEvent*>(event)->key());
    if (event->type() == QEvent::FocusIn) stvEnter();
  } else if (watched == tree_->viewport()) {
    if (event->type() == QEvent::MouseMove)
      stvMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::Leave) stvMouseLeave();
  }
  // The base call lets every event go on to the tree; the filter only observes.
  return QObject::eventFilter(watched, event);
}

}  // namespace tv
