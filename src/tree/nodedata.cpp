/*
 * Stores each data tree item's node data text under kNodeDataRole in column 0. From it come the
 * node id, the NodeRef and the orphan test. The two node searches walk the whole tree in display
 * order.
 */
#include "tree/nodedata.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "store/entry.h"
#include "tree/treewidget.h"

namespace tv {
QString TNodeData::Get(const QTreeWidgetItem* item) {
  // No item gives a null string.
  return item ? item->data(0, kNodeDataRole).toString() : QString();
}

void TNodeData::Set(QTreeWidgetItem* item, const QString& text) {
  if (item) item->setData(0, kNodeDataRole, text);
}

std::optional<long> NodeIdOf(const QTreeWidgetItem* item) {
  if (!item) return std::nullopt;
  return NodeIdFromData(TNodeData::Get(item).toStdString());
}

std::optional<NodeRef> RefOf(const QTreeWidgetItem* item) {
  if (!item) return std::nullopt;
  return NodeRef{item->text(0), TNodeData::Get(item)};
}

bool IsOrphanNode(const QTreeWidgetItem* item) {
  // Any node data that contains the orphan marker counts as an orphan.
  return item && TNodeData::Get(item).contains(QLatin1String(kOrphanMarker.data(), kOrphanMarker.size()));
}

bool IsTreeTop(const QTreeWidgetItem* item, const QString& tree_top_name) {
  return item && item->text(0) == tree_top_name;
}

QTreeWidgetItem* GetNodeByTextandID(QTreeWidget* tree, const QString& text, const QString& id_text) {
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0).compare(text, Qt::CaseInsensitive) == 0 && TNodeData::Get(*it) == id_text) return *it;
  return nullptr;
}

// Besides returning the match, it scrolls to it and makes it the current item.
QTreeWidgetItem* GetNodeByText(QTreeWidget* tree, const QString& text) {
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* i = *it;
    if (i->text(0).compare(text, Qt::CaseInsensitive) != 0) continue;
    tree->scrollToItem(i);
    tree->setCurrentItem(i);
    return i;
  }
  return nullptr;
}

}  // namespace tv
