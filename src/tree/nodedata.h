// TNodeData: the text every data tree node carries (the entry's node id in
// decimal, "0" for the top node, "orphan:" + id for an orphan). It lives in
// the tree item's user data and goes with the item.
#pragma once

#include <QString>
#include <optional>

#include "store/entrytable.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

class TNodeData {
 public:
  static QString Get(const QTreeWidgetItem* item);
  static void Set(QTreeWidgetItem* item, const QString& text);
};

// Node id of a node by the node id rule; none for no node or a text that is
// no id.
std::optional<long> NodeIdOf(const QTreeWidgetItem* item);
// The node as the entry table asks for it; none for no node.
std::optional<NodeRef> RefOf(const QTreeWidgetItem* item);
// Whether the node is an orphan (its node data contains "orphan").
bool IsOrphanNode(const QTreeWidgetItem* item);
// The tree top test: the node text equals the top name exactly.
bool IsTreeTop(const QTreeWidgetItem* item, const QString& tree_top_name);

// Display order: each node, then its children, then its next sibling,
// expanded or not.

// The first node in display order whose text equals `text` ignoring case and
// whose node data equals `id_text` exactly.
QTreeWidgetItem* GetNodeByTextandID(QTreeWidget* tree, const QString& text, const QString& id_text);
// The first node in display order whose text equals `text` ignoring case; it
// is made visible and selected.
QTreeWidgetItem* GetNodeByText(QTreeWidget* tree, const QString& text);

}  // namespace tv
