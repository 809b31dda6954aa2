#include "tree/treewidget.h"

#include <QTreeWidget>
#include <vector>

#include "platform/ansi.h"
#include "platform/imagelist.h"
#include "tree/nodedata.h"

namespace tv {
namespace {
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kPumpEvery = 512;
}  // namespace

void SetItemImages(QTreeWidgetItem* item, int image, int selected_image, const ImageList* images) {
  item->setData(0, kImageRole, image);
  item->setData(0, kSelectedImageRole, selected_image);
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
  std::vector<QTreeWidgetItem*> items(static_cast<std::size_t>(tree.size()), nullptr);
  QList<QTreeWidgetItem*> roots;
  int done = 0;
  // Parents come before their children in display order.
  for (int i = tree.first_root(); i != NodeTree::kNone; i = tree.NextInDisplayOrder(i)) {
    const TreeNode& n = tree[i];
    auto* item = new QTreeWidgetItem(QStringList(FromAnsi(n.text)));
    SetItemImages(item, n.image, n.selected_image, images);
    TNodeData::Set(item, FromAnsi(n.data));
    items[static_cast<std::size_t>(i)] = item;
    if (n.parent == NodeTree::kNone)
      roots.append(item);
    else
      items[static_cast<std::size_t>(n.parent)]->addChild(item);
    if (pump && ++done % kPumpEvery == 0) pump();
  }
  widget->addTopLevelItems(roots);
}

NodeTree ReadTreeWidget(const QTreeWidget* widget) {
  NodeTree tree;
  // Depth first without recursion: a deep tree must not exhaust the stack.
  std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
  for (int r = widget->topLevelItemCount() - 1; r >= 0; --r)
    pending.emplace_back(widget->topLevelItem(r), NodeTree::kNone);
  while (!pending.empty()) {
    const auto [item, parent] = pending.back();
    pending.pop_back();
    const int node = tree.Add(parent, ToAnsiLossy(item->text(0)), ItemImage(item), ItemSelectedImage(item),
                              ToAnsiLossy(TNodeData::Get(item)));
    for (int c = item->childCount() - 1; c >= 0; --c) pending.emplace_back(item->child(c), node);
  }
  return tree;
}

}  // namespace tv
