/*
 * Keeps the bookmarks tree in step with the entry table. DoFavourites flips a record's favourite
 * flag and adds or deletes the matching node, while LoadUpFavourites rebuilds every node from the
 * bookmarked records; both then order the tree through ApplyOrder, which reads the settings' bsort
 * flag. Clicking a bookmark writes today into the record, refreshes the node's date and age, and
 * selects the entry's node in the data tree. The two trees are paired by node id text,
 * right-trimmed. The panel's width is recomputed from the widest node text after each change to
 * the texts.
 */
#include "bookmarks/bookmarks.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "bookmarks/accessorder.h"
#include "bookmarks/bookmarkdata.h"
#include "bookmarks/bookmarkspanel.h"
#include "platform/ansi.h"
#include "platform/imagelist.h"
#include "platform/statuspanels.h"
#include "store/entry.h"
#include "store/entrytable.h"
#include "store/fields.h"
#include "store/page.h"
#include "store/programstate.h"
#include "store/require.h"
#include "store/settings.h"
#include "tree/entrydisplay.h"
#include "tree/nodedata.h"
#include "tree/treewidget.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {
namespace {

// The images of the bookmarks tree, and the icons of the shared list that show them.
enum BookmarkImage : int {
  kBookmarkFolder = 1,
  kBookmarkFolderOpen = 2,
  kBookmarkTip = 3,
  kBookmarkHtmlTip = 4,
  kBookmarkRoot = 6,
};

// Maps a bookmark image to the shared list's icon; any value not listed, kBookmarkRoot among them,
// gets the bookmarks icon.
int IconIndex(int image) {
  switch (image) {
    case kBookmarkFolder:
      return kImageFolder;
    case kBookmarkFolderOpen:
      return kImageFolderOpen;
    case kBookmarkTip:
      return kImageTextTip;
    case kBookmarkHtmlTip:
      return kImageHtmlTip;
    default:
      return kImageBookmarks;
  }
}

// The hint of the control under the mouse shows its new text.
void ShowHintUnderMouse() {
  // Only a hint already on screen is refreshed; none is popped up.
  if (!QToolTip::isVisible()) return;
  // The widget is looked up again at the cursor, so a button whose tooltip just changed shows the
  // new text at once.
  if (QWidget* under = QApplication::widgetAt(QCursor::pos()); under && !under->toolTip().isEmpty())
    QToolTip::showText(QCursor::pos(), under->toolTip(), under);
}

// Counts ancestors: the root is 0 and a bookmark directly under it is 1.
int Depth(const QTreeWidgetItem* item) {
  int depth = 0;
  for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace

// The viewport gets its own filter because a tree's mouse moves and leave events arrive at its
// viewport, while key events arrive at the tree itself.
Bookmarks::Bookmarks(Parts parts, EntryTable& entries, Settings& settings, ProgramState& state,
                     StatusPanels& status, EntryDisplay& display)
    : parts_(std::move(parts)),
      entries_(entries),
      settings_(settings),
      state_(state),
      status_(status),
      display_(display) {
  QTreeWidget* tree = Tree();
  connect(tree, &QTreeWidget::itemClicked, this, [this] { favourites_tvClick(); });
  connect(parts_.panel->SortOrder(), &QCheckBox::clicked, this, [this] { cb8Click(); });
  tree->installEventFilter(this);
  tree->viewport()->installEventFilter(this);
}

QTreeWidget* Bookmarks::Tree() const {
  return parts_.panel->Tree();
}

QTreeWidgetItem* Bookmarks::Root() const {
  // Null while the tree is empty, that is before AddRoot or after clear.
  return Tree()->topLevelItem(0);
}

std::string Bookmarks::TodayText() const {
  // An empty clock function falls back to the system date.
  const QDate today = parts_.today ? parts_.today() : QDate::currentDate();
  return DateText(today.year(), today.month(), today.day());
}

QString Bookmarks::AgeText(const std::string& access_date) const {
  return QString::number(AccessAge(access_date, TodayText()));
}

QTreeWidgetItem* Bookmarks::AddRoot() {
  // favourites_tvClick tells this root apart by its id or by its having no parent.
  auto* root = new QTreeWidgetItem(QStringList(QStringLiteral("Bookmarks")));
  SetItemImages(root, kBookmarkRoot, kBookmarkRoot, nullptr);
  if (parts_.images) root->setIcon(0, parts_.images->Icon(IconIndex(kBookmarkRoot)));
  favourites_tvData::Set(root, {kBookmarksRootId, {}, {}});
  Tree()->addTopLevelItem(root);
  return root;
}

namespace {

QTreeWidgetItem* NewBookmark(QTreeWidgetItem* root, const QString& text, int image, int selected,
                             const favourites_tvData& data, const ImageList* images) {
  // A null root makes a parentless item that LoadUpFavourites adds in one batch; without an image
  // list no icon is set.
  auto* item = new QTreeWidgetItem(root, QStringList(text));
  SetItemImages(item, image, selected, nullptr);
  if (images) item->setIcon(0, images->Icon(IconIndex(image), IconIndex(selected)));
  favourites_tvData::Set(item, data);
  return item;
}

}  // namespace

QTreeWidgetItem* Bookmarks::FindBookmark(const QString& id) const {
  // Parentless items are skipped, so the root never matches; the first match in tree order is
  // returned, null when none.
  const QString wanted = RightTrimmed(id);
  for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
    if ((*it)->parent() && RightTrimmed(TNodeData::Get(*it)) == wanted) return *it;
  return nullptr;
}

QTreeWidgetItem* Bookmarks::FindEntryNode(const QString& id) const {
  // Only the item's id is trimmed here, so callers pass an id that is already trimmed.
  for (QTreeWidgetItemIterator it(parts_.tree); *it; ++it)
    if (RightTrimmed(TNodeData::Get(*it)) == id) return *it;
  return nullptr;
}

bool Bookmarks::LocateEntry(long id) {
  // Moves the table's cursor; true means the current record holds exactly this node id, so later
  // field reads read that record.
  return entries_.Dbf().Active() && entries_.FindNode(id) &&
         entries_.Dbf().FieldGetInt(entry_field::kNodeId) == id;
}

bool Bookmarks::LocateEntry(const QTreeWidgetItem* node) {
  // The tree top and orphan nodes have no record of their own; an id that does not parse also
  // gives false.
  if (!node || IsTreeTop(node, state_.TreeTopName) || IsOrphanNode(node)) return false;
  const std::optional<long> id = NodeIdOf(node);
  return id && LocateEntry(*id);
}

// ---- Adding and removing -----------------------------------------------------------------

void Bookmarks::DoFavourites() {
  QTreeWidgetItem* node = parts_.tree->currentItem();
  // The command acts on the selected entry's record, found afresh: the
  // table may have been moved since the selection was shown.
  if (!LocateEntry(node)) return;
  TTzDbf& dbf = entries_.Dbf();
  // Trimmed flag "Y" removes the bookmark and "N" or blank adds one; any other value leaves table
  // and tree unchanged but still runs the shared tail below.
  const std::string f = RTrim(dbf.FieldGet(entry_field::kFavourite));
  const bool folder = dbf.FieldGetBool(entry_field::kIsFolder);
  const QString id = RightTrimmed(TNodeData::Get(node));
  const QString name = node->text(0);
  // A root is made if the tree is empty, so adding works before any load.
  if (!Root()) AddRoot();
  QTreeWidgetItem* root = Root();

  if (f == "Y") {
    dbf.ReplaceStr(entry_field::kFavourite, "N");
    // Both branches blank faccess, so a new bookmark starts as never opened.
    dbf.ReplaceDate(entry_field::kFaccess, EmptyDate());
    Require(dbf.ReplaceRec());
    Require(dbf.FlushDbf());
    // Deleting the item takes it out of the tree; a null from FindBookmark makes this a no-op.
    delete FindBookmark(id);
    parts_.add_button->setEnabled(true);
    parts_.add_button->setToolTip(QStringLiteral("Add ") + name + QStringLiteral(" to bookmarks."));
    parts_.remove_button->setEnabled(false);
    parts_.remove_button->setToolTip(QString());
    // Status panel 2 shows "*" for a tip and blank for a folder; the add branch appends "B" for a
    // bookmark.
    status_.Set(2, folder ? QString() : QStringLiteral("*"));
    Tree()->setCurrentItem(root);
  } else if (f == "N" || f.empty()) {
    dbf.ReplaceStr(entry_field::kFavourite, "Y");
    dbf.ReplaceDate(entry_field::kFaccess, EmptyDate());
    Require(dbf.ReplaceRec());
    Require(dbf.FlushDbf());
    // Read back so the node shows the date text as the table stores it.
    const std::string access = dbf.FieldGet(entry_field::kFaccess);
    // The image follows the HTML test, as it does when the bookmarks are loaded.
    const bool html = !folder && is_html(dbf.FieldGet(entry_field::kInfo));
    const int image = folder ? kBookmarkFolder : (html ? kBookmarkHtmlTip : kBookmarkTip);
    // A folder switches to the open-folder image when selected; a tip keeps one image.
    NewBookmark(root, FromAnsi(RTrim(dbf.FieldGet(entry_field::kKeywords))), image,
                folder ? kBookmarkFolderOpen : image, {id, FromAnsi(access), QString::number(kNeverOpened)},
                parts_.images);
    status_.Set(2, folder ? QStringLiteral("B") : QStringLiteral("*B"));
    Tree()->setCurrentItem(root);
    root->setExpanded(true);
    parts_.add_button->setEnabled(false);
    parts_.add_button->setToolTip(QString());
    parts_.remove_button->setEnabled(true);
    parts_.remove_button->setToolTip(QStringLiteral("Remove ") + name + QStringLiteral(" from bookmarks."));
  }
  ShowHintUnderMouse();
  // The new node was appended last, so the order is applied again.
  ApplyOrder();
  parts_.show_button->setEnabled(true);
  parts_.show_button->setToolTip(parts_.panel->Visible() ? QStringLiteral("Hide Bookmarks")
                                                         : QStringLiteral("Show Bookmarks"));
  adjust_bookmarks_tv_width();
}

// ---- Loading and ordering ----------------------------------------------------------------

void Bookmarks::LoadUpFavourites() {
  QTreeWidget* tree = Tree();
  tree->clear();
  QTreeWidgetItem* root = AddRoot();
  tree->setCurrentItem(root);
  TTzDbf& dbf = entries_.Dbf();
  if (dbf.Active()) {
    // Read once so every age in one load counts to the same day.
    const std::string today = TodayText();
    // Made apart from the tree and put under the root together: the tree
    // sees one insertion, not one per bookmark.
    QList<QTreeWidgetItem*> bookmarks;
    // If a move or field read throws, the items made so far are still attached under the root
    // before the exception goes on, so each has an owner and a partial list shows.
    try {
      for (const std::int32_t r : entries_.BookmarkedRecords()) {
        Require(dbf.Go(r));
        const bool folder = dbf.FieldGetBool(entry_field::kIsFolder);
        const int image = folder
                              ? kBookmarkFolder
                              : (is_html(dbf.FieldGet(entry_field::kInfo)) ? kBookmarkHtmlTip : kBookmarkTip);
        const std::string access = dbf.FieldGet(entry_field::kFaccess);
        // Here the age is counted from the stored date, and a folder uses the same image whether
        // selected or not.
        bookmarks.append(NewBookmark(nullptr, FromAnsi(RTrim(dbf.FieldGet(entry_field::kKeywords))), image,
                                     image,
                                     {QString::number(dbf.FieldGetInt(entry_field::kNodeId)),
                                      FromAnsi(access), QString::number(AccessAge(access, today))},
                                     parts_.images));
      }
    } catch (...) {
      root->addChildren(bookmarks);  // those read so far, as before
      throw;
    }
    root->addChildren(bookmarks);
  }
  adjust_bookmarks_tv_width();
  ApplyOrder();
  root->setExpanded(true);
}

void Bookmarks::ApplyOrder() {
  // With the settings table closed, or bsort anything but "Y", the order is alphabetical.
  if (settings_.Dbf().Active() && settings_.Flag(setting_field::kBsort) == "Y")
    FavouritesSortByFrequency();
  else
    SortAlphabetically();
}

void Bookmarks::FavouritesSortByFrequency() {
  QTreeWidgetItem* root = Root();
  if (!root) return;
  QTreeWidget* tree = Tree();
  // Taking the children out can change the current item, so it is restored afterwards.
  QTreeWidgetItem* current = tree->currentItem();
  tree->setUpdatesEnabled(false);
  // Every bookmark is detached, reordered by indices into this list and re-added in one call.
  const QList<QTreeWidgetItem*> items = root->takeChildren();
  std::vector<BookmarkAccess> access;
  access.reserve(static_cast<std::size_t>(items.size()));
  for (const QTreeWidgetItem* item : items) {
    const favourites_tvData d = favourites_tvData::Get(item);
    bool numeric = false;
    // An age that is not a number counts as never opened; an empty age text, for example, gives
    // kNeverOpened.
    const int age = d.age.toInt(&numeric);
    access.push_back({ToAnsiLossy(d.access_date), numeric ? age : kNeverOpened});
  }
  QList<QTreeWidgetItem*> ordered;
  // AccessOrder returns positions into items; ordered takes the items in that sequence.
  for (int i : AccessOrder(access)) ordered.append(items.at(i));
  root->addChildren(ordered);
  if (current) tree->setCurrentItem(current);
  tree->setUpdatesEnabled(true);
  root->setExpanded(true);
}

void Bookmarks::SortAlphabetically() {
  QTreeWidget* tree = Tree();
  // Updates are off during the sort so the tree repaints once.
  tree->setUpdatesEnabled(false);
  SortTreeWidget(tree);  // in the data tree's order; expanded items and the selection stay
  tree->setUpdatesEnabled(true);
}

void Bookmarks::SetSortCaption(bool by_access) {
  QCheckBox* box = parts_.panel->SortOrder();
  box->setChecked(by_access);  // `clicked` is not emitted
  box->setText(by_access ? QStringLiteral("Sort Order - Frequent Access")
                         : QStringLiteral("Sort Order - Alpha"));
}

void Bookmarks::sortbookmarks(const QString& bsort) {
  // Only exactly "Y" picks the access order; "y" or blank is alphabetical. The settings are not
  // read here.
  const bool by_access = bsort == QLatin1String("Y");
  if (by_access)
    FavouritesSortByFrequency();
  else
    SortAlphabetically();
  SetSortCaption(by_access);
}

void Bookmarks::cb8Click() {
  // Any setting but "Y" is the alphabetical order, so a click switches to
  // the access order.
  const bool by_access = settings_.Flag(setting_field::kBsort) != "Y";
  // Stored before being applied, so ApplyOrder after a later add or load keeps this order.
  settings_.WriteText(setting_field::kBsort, by_access ? "Y" : "N");
  sortbookmarks(by_access ? QStringLiteral("Y") : QStringLiteral("N"));
  // Emitted after the caption is set, so listeners find the box already matching.
  Q_EMIT SortOrderChosen(by_access);
}

// ---- Following the data tree and the editing ----------------------------------------------

void Bookmarks::move2fav(const QString& id) {
  if (QTreeWidgetItem* item = FindBookmark(id)) Tree()->setCurrentItem(item);
}

void Bookmarks::Modify_favourite(const QString& id, const QString& name) {
  QTreeWidgetItem* item = FindBookmark(id);
  if (!item) return;
  item->setText(0, name);
  Tree()->viewport()->update();
  adjust_bookmarks_tv_width();
}

void Bookmarks::Delete_favourite(const QString& id) {
  // An unknown id deletes nothing and only recomputes the width.
  delete FindBookmark(id);
  adjust_bookmarks_tv_width();
}

void Bookmarks::FollowSelection(const QString& id, bool bookmarked) {
  if (!parts_.panel->Visible()) return;
  if (bookmarked) {
    move2fav(id);
    return;
  }
  // The item selected here is the root item.
  if (QTreeWidgetItem* first = Root()) Tree()->setCurrentItem(first);
  parts_.panel->AccessLabel()->clear();
}

// ---- The panel ---------------------------------------------------------------------------

void Bookmarks::adjust_bookmarks_tv_width() {
  QTreeWidget* tree = Tree();
  const QFontMetrics metrics(tree->font());
  QSize icon = tree->iconSize();
  if (!icon.isValid()) {
    // An unset icon size falls back to the style's small icon size.
    const int side = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    icon = QSize(side, side);
  }
  // The text's width in the tree's font, and the room the tree takes before
  // a node's text (indentation, icon, frame).
  int widest = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    // E.g. a bookmark at depth 1, with indentation 20, a 16-pixel icon and a 1-pixel frame, starts
    // 2*20+16+2 = 58 pixels in.
    const int before = (Depth(*it) + 1) * tree->indentation() + icon.width() + 2 * tree->frameWidth();
    widest = std::max(widest, before + metrics.horizontalAdvance((*it)->text(0)));
  }
  // Adds a 20-pixel margin; the panel applies it now only while shown.
  parts_.panel->SetWidth(widest + 20);
}

void Bookmarks::bmtoolbuttonClick() {
  BookmarksPanel& panel = *parts_.panel;
  if (panel.Visible()) {
    // Hiding only slides the panel out; the selection and caption are left as they are.
    parts_.show_button->setToolTip(QStringLiteral("Show Bookmarks"));
    panel.SlideOut();
  } else {
    parts_.show_button->setToolTip(QStringLiteral("Hide Bookmarks"));
    // Set before sliding in so the slide ends at the current widest text.
    adjust_bookmarks_tv_width();
    panel.SlideIn();
    if (QTreeWidgetItem* root = Root()) root->setExpanded(true);
    QTreeWidgetItem* node = parts_.tree->currentItem();
    // A bookmarked entry selected in the data tree selects its bookmark; otherwise the root is
    // selected and the access label cleared.
    if (LocateEntry(node) && entries_.Dbf().FieldGet(entry_field::kFavourite) == "Y") {
      move2fav(TNodeData::Get(node));
    } else {
      if (QTreeWidgetItem* first = Root()) Tree()->setCurrentItem(first);
      panel.AccessLabel()->clear();
    }
    const std::string bsort =
        settings_.Dbf().Active() ? settings_.Flag(setting_field::kBsort) : std::string();
    // Only a stored "Y" or "N" updates the caption; a blank or other value, or a closed settings
    // table, leaves the box as it is.
    if (bsort == "Y" || bsort == "N") SetSortCaption(bsort == "Y");
  }
  ShowHintUnderMouse();
  Q_EMIT CaptionsStale();
}

// ---- The bookmarks tree --------------------------------------------------------------------

void Bookmarks::favourites_tvClick() {
  QTreeWidgetItem* item = Tree()->currentItem();
  if (!item) return;
  favourites_tvData data = favourites_tvData::Get(item);
  // The root opens the bookmarks page rather than an entry.
  if (!item->parent() || data.node_id == kBookmarksRootId) {
    parts_.pages->setCurrentIndex(PageIndex(Page::Bookmarks));
    display_.pcChange(Sender::Bookmarks);
    return;
  }
  const QString id = RightTrimmed(data.node_id);
  const std::optional<long> nodeid = NodeIdFromData(ToAnsiLossy(id));
  bool folder = false;
  // A bookmark whose record is gone writes nothing; its node is still looked for.
  if (nodeid && LocateEntry(*nodeid)) {
    TTzDbf& dbf = entries_.Dbf();
    // Today goes into faccess and is read back, so the node's date and age follow the stored text;
    // a just-opened bookmark's age is AccessAge from today to today.
    dbf.ReplaceDate(entry_field::kFaccess, TodayText());
    Require(dbf.ReplaceRec());
    Require(dbf.FlushDbf());
    const std::string access = dbf.FieldGet(entry_field::kFaccess);
    data.access_date = FromAnsi(access);
    data.age = AgeText(access);
    favourites_tvData::Set(item, data);
    folder = dbf.FieldGetBool(entry_field::kIsFolder);
  }
  QTreeWidgetItem* node = FindEntryNode(id);
  if (!node) return;
  parts_.tree->setCurrentItem(node);
  parts_.tree->scrollToItem(node);
  // folder is true only when the record was found, so a bookmark without a record never expands
  // its node.
  if (folder && node->childCount() > 0) node->setExpanded(true);
  display_.tvClick(Sender::Bookmarks);
}

void Bookmarks::favourites_tvKeyUp(int key) {
  // An arrow press has already moved the current item by the time of its release, so the handler
  // opens the newly selected bookmark.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)
    favourites_tvClick();
}

void Bookmarks::favourites_tvMouseMove(const QPoint& pos) {
  QTreeWidgetItem* item = Tree()->itemAt(pos);
  if (!item) {
    parts_.panel->AccessLabel()->clear();
    return;
  }
  const QString date = favourites_tvData::Get(item).access_date;
  // A node with no date, the root among them, leaves the label as it was.
  if (date.isEmpty()) return;
  parts_.panel->AccessLabel()->setText(FromAnsi(AccessLabelText(ToAnsiLossy(date), TodayText())));
}

void Bookmarks::favourites_tvMouseLeave() {
  parts_.panel->AccessLabel()->clear();
}

bool Bookmarks::eventFilter(QObject* watched, QEvent* event) {
  QTreeWidget* tree = Tree();
  if (watched == tree && event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat releases are skipped, so a held arrow opens one bookmark on the final release
    // rather than one per repeat.
    if (!key->isAutoRepeat()) favourites_tvKeyUp(key->key());
  } else if (watched == tree->viewport()) {
    if (event->type() == QEvent::MouseMove)
      favourites_tvMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
      favourites_tvMouseLeave();
  }
  // No event is consumed; the tree still handles each one.
  return QObject::eventFilter(watched, event);
}

}  // namespace tv
