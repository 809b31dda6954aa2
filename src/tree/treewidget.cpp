/*
 * Bridges the plain NodeTree and a Qt tree widget. DataTreeItem keeps a node's two image indexes
 * and its node data in its own fields, served through custom roles, and takes its icon from an
 * image list unless one was set on it. FillTreeWidget turns a NodeTree into items in display
 * order, and ReadTreeWidget turns the widget back into one. SortTreeWidget orders every level by
 * CompareNodeText, and DataTreeWidget starts drags with its own no-drop cursor.
 */
#include "tree/treewidget.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/ansi.h"
#include "platform/imagelist.h"
#include "tree/nodedata.h"
#include "tree/nodetree.h"

namespace tv {
namespace {
// The number of items created between pump calls, so the pump runs once per 512 items rather than
// once per item.
constexpr int kPumpEvery = 512;
}  // namespace

DataTreeItem::DataTreeItem(const QString& text, int image, int selected_image, QString node_data,
                           const ImageList* images)
    : node_data_(std::move(node_data)), images_(images), image_(image), selected_image_(selected_image) {
  QTreeWidgetItem::setData(0, Qt::DisplayRole, text);
}

QVariant DataTreeItem::data(int column, int role) const {
  // The custom roles come from the fields only for column 0; every other column and role falls
  // through to the base class.
  if (column == 0) {
    switch (role) {
      case kImageRole:
        return image_;
      case kSelectedImageRole:
        return selected_image_;
      case kNodeDataRole:
        return node_data_;
      case Qt::DecorationRole:
        // An icon set on the item wins; otherwise the one its images name.
        if (const QVariant icon = QTreeWidgetItem::data(column, role); icon.isValid() || !images_)
          return icon;
        // Reached only with images_ set, because a null list already returned the empty base value
        // above.
        return images_->Icon(image_, selected_image_);
      default:
        break;
    }
  }
  return QTreeWidgetItem::data(column, role);
}

void DataTreeItem::setData(int column, int role, const QVariant& value) {
  if (column == 0 && (role == kImageRole || role == kSelectedImageRole || role == kNodeDataRole)) {
    if (role == kImageRole)
      image_ = value.toInt();
    else if (role == kSelectedImageRole)
      selected_image_ = value.toInt();
    else
      node_data_ = value.toString();
    // The base setData is bypassed for these roles, so the view is told of the change here.
    emitDataChanged();
    return;
  }
  QTreeWidgetItem::setData(column, role, value);
}

void SetItemImages(QTreeWidgetItem* item, int image, int selected_image, const ImageList* images) {
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selected_image);
  // An icon set here is what data() then returns for DecorationRole, ahead of the one images_
  // would give.
  if (images) item->setIcon(0, images->Icon(image, selected_image));
}

int ItemImage(const QTreeWidgetItem* item) {
  return item->data(0, kImageRole).toInt();
}
int ItemSelectedImage(const QTreeWidgetItem* item) {
  return item->data(0, kSelectedImageRole).toInt();
}

void FillTreeWidget(QTreeWidget* widget, const NodeTree& tree, const ImageList* images,
                    const std::function<void()>& pump) {
  widget->clear();
  if (tree.empty()) return;
  // Indexed by node number, so a child finds its parent's item, which was made earlier in display
  // order.
  std::vector<QTreeWidgetItem*> items(static_cast<std::size_t>(tree.size()), nullptr);
  QList<QTreeWidgetItem*> roots;
  int done = 0;
  // Parents come before their children in display order. The items go into
  // the widget together at the end, so that it sees one insertion.
  for (int i = tree.first_root(); i != NodeTree::kNone; i = tree.NextInDisplayOrder(i)) {
    const TreeNode& n = tree[i];
    auto* item = new DataTreeItem(FromAnsi(n.text), n.image, n.selected_image, FromAnsi(n.data), images);
    items[static_cast<std::size_t>(i)] = item;
    if (n.parent == NodeTree::kNone)
      roots.append(item);
    else
      items[static_cast<std::size_t>(n.parent)]->addChild(item);
    // Because of the short-circuit, done counts only when a pump is given; the pump then runs
    // after items 512, 1024 and so on.
    if (pump && ++done % kPumpEvery == 0) pump();
  }
  widget->addTopLevelItems(roots);
}

NodeTree ReadTreeWidget(const QTreeWidget* widget) {
  NodeTree tree;
  // Depth first without recursion: a deep tree must not exhaust the stack.
  std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
  // Roots are pushed last first, so the stack pops them in their own order and nodes come out in
  // display order.
  for (int r = widget->topLevelItemCount() - 1; r >= 0; --r)
    pending.emplace_back(widget->topLevelItem(r), NodeTree::kNone);
  while (!pending.empty()) {
    const auto [item, parent] = pending.back();
    pending.pop_back();
    // The parent's node number is already known, because a parent is popped and added before its
    // children are pushed.
    const int node = tree.Add(parent, ToAnsiLossy(item->text(0)), ItemImage(item), ItemSelectedImage(item),
                              ToAnsiLossy(TNodeData::Get(item)));
    // Children are pushed in reverse so that the first child is popped next.
    for (int c = item->childCount() - 1; c >= 0; --c) pending.emplace_back(item->child(c), node);
  }
  return tree;
}

namespace {

// Gathers every expanded item below item, at any depth, recursively.
void CollectExpanded(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& expanded) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    if (child->isExpanded()) expanded.push_back(child);
    CollectExpanded(child, expanded);
  }
}

void SortChildren(QTreeWidget* widget, QTreeWidgetItem* parent) {
  const int count = parent->childCount();
  if (count == 0) return;
  std::vector<std::pair<std::string, QTreeWidgetItem*>> children;
  children.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    children.emplace_back(ToAnsiLossy(parent->child(i)->text(0)), parent->child(i));
  const auto before = [](const auto& a, const auto& b) { return CompareNodeText(a.first, b.first) < 0; };
  // A level already in order is left alone, so its items are not taken out and re-added.
  if (!std::is_sorted(children.begin(), children.end(), before)) {
    std::stable_sort(children.begin(), children.end(), before);
    // Taking the items out forgets their expanded state and the selection.
    std::vector<QTreeWidgetItem*> expanded;
    // Collected over the whole subtree, not just this level, before takeChildren.
    CollectExpanded(parent, expanded);
    QTreeWidgetItem* current = widget->currentItem();
    parent->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    for (const auto& child : children) sorted.append(child.second);
    parent->addChildren(sorted);
    for (QTreeWidgetItem* item : expanded) item->setExpanded(true);
    // Restored only when the current item changed, so an unmoved selection sends no extra change.
    if (current && widget->currentItem() != current) widget->setCurrentItem(current);
  }
  // Recurses into every child, now in sorted order, whether or not this level was reordered.
  for (int i = 0; i < count; ++i) SortChildren(widget, parent->child(i));
}

}  // namespace

void SortTreeWidget(QTreeWidget* widget) {
  SortChildren(widget, widget->invisibleRootItem());
}

namespace {

// The no-drop cursor: a red ring with a bar across.
QPixmap NoDropCursor() {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::red, 3));
  p.drawEllipse(QRectF(3, 3, 18, 18));
  p.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 6.5));
  return pixmap;
}

}  // namespace

DataTreeWidget::DataTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
}

void DataTreeWidget::startDrag(Qt::DropActions) {
  QTreeWidgetItem* source = currentItem();
  if (!source) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(model()->mimeData({indexFromItem(source)}));
  // The no-drop pixmap is shown for the kRefusedDrop action.
  drag->setDragCursor(NoDropCursor(), kRefusedDrop);
  // The outcome is the drop handler's: nothing is taken out here.
  drag->exec(kAllowedDrop | kRefusedDrop, kAllowedDrop);
}

}  // namespace tv
