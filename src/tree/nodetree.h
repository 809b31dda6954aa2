// A plain tree of nodes with the data tree's attributes (text, images, node
// data), used to build the data tree and to read and write its cache file
// without a window. Nodes live in one vector and are linked to their parent
// and siblings by index, so moving a node is O(1).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct TreeNode {
  std::string text;  // program code page
  int image = 0;
  int selected_image = 0;
  std::string data;  // the TNodeData text
  int parent = -1;
  int first_child = -1;
  int last_child = -1;
  int prev = -1;
  int next = -1;
};

class NodeTree {
 public:
  static constexpr int kNone = -1;

  // Adds a node as the last child of `parent` (kNone: as the last root).
  int Add(int parent, std::string text, int image, int selected_image, std::string data);
  // Makes `node` the last child of `parent`. The caller makes sure `parent`
  // is neither `node` nor one of its descendants.
  void MoveToLastChild(int node, int parent);
  // Whether `node` is `ancestor` or lies below it.
  bool IsSelfOrDescendant(int node, int ancestor) const;

  TreeNode& operator[](int i) { return nodes_[static_cast<std::size_t>(i)]; }
  const TreeNode& operator[](int i) const { return nodes_[static_cast<std::size_t>(i)]; }
  int size() const { return static_cast<int>(nodes_.size()); }
  bool empty() const { return nodes_.empty(); }
  int first_root() const { return first_root_; }
  void clear();
  void reserve(std::size_t n) { nodes_.reserve(n); }

  // Number of children of a node.
  int ChildCount(int node) const;
  // The node that follows `node` in display order (the node, its children,
  // then its next sibling); kNone after the last.
  int NextInDisplayOrder(int node) const;
  // Calls `visit` for every node in display order.
  void ForEachInDisplayOrder(const std::function<void(int)>& visit) const;

  // Sorts the children of every node (and the roots) by text, see CompareNodeText.
  void SortAll();

 private:
  void Unlink(int node);
  void Append(int node, int parent);
  std::vector<TreeNode> nodes_;
  int first_root_ = kNone;
  int last_root_ = kNone;
};

// Alphabetical order of node texts: ignoring letter case first, then by the
// exact characters, so that "apple" < "Banana" < "banana" < "cherry".
int CompareNodeText(std::string_view a, std::string_view b);

}  // namespace tv
