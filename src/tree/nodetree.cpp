/*
 * NodeTree keeps its nodes in a vector and refers to them by index. Nodes are linked by parent,
 * first and last child, and previous and next sibling, with kNone as the empty link; the roots
 * form their own sibling list through first_root_ and last_root_. Nodes are only appended or all
 * cleared, so indices stay valid. Moves and sorting change only the links.
 */
#include "nodetree.h"

#include <algorithm>

#include "store/entry.h"

namespace tv {

int NodeTree::Add(int parent, std::string text, int image, int selected_image, std::string data) {
  TreeNode node;
  node.text = std::move(text);
  node.image = image;
  node.selected_image = selected_image;
  node.data = std::move(data);
  nodes_.push_back(std::move(node));
  // The new index is the last vector slot, and the node becomes the last child of `parent`, or the
  // last root for kNone.
  const int index = size() - 1;
  Append(index, parent);
  return index;
}

void NodeTree::clear() {
  nodes_.clear();
  first_root_ = last_root_ = kNone;
}

// Repairs the neighbour's link, or the owner's first or last link at a list end. The node stays in
// the vector, detached.
void NodeTree::Unlink(int i) {
  TreeNode& n = (*this)[i];
  if (n.prev != kNone) {
    (*this)[n.prev].next = n.next;
  } else if (n.parent != kNone) {
    (*this)[n.parent].first_child = n.next;
  } else {
    first_root_ = n.next;
  }
  if (n.next != kNone) {
    (*this)[n.next].prev = n.prev;
  } else if (n.parent != kNone) {
    (*this)[n.parent].last_child = n.prev;
  } else {
    last_root_ = n.prev;
  }
  n.parent = n.prev = n.next = kNone;
}

void NodeTree::Append(int i, int parent) {
  TreeNode& n = (*this)[i];
  n.parent = parent;
  n.next = kNone;
  // Choosing references to the right first and last links lets one path serve roots and children
  // alike. In an empty list both links become `i`.
  int& first = parent == kNone ? first_root_ : (*this)[parent].first_child;
  int& last = parent == kNone ? last_root_ : (*this)[parent].last_child;
  n.prev = last;
  if (last != kNone) {
    (*this)[last].next = i;
  } else {
    first = i;
  }
  last = i;
}

// `parent` must be neither `node` nor one of its descendants (see IsSelfOrDescendant), or the
// subtree would be left in a cycle with no way to reach it.
void NodeTree::MoveToLastChild(int node, int parent) {
  Unlink(node);
  Append(node, parent);
}

bool NodeTree::IsSelfOrDescendant(int node, int ancestor) const {
  for (int i = node; i != kNone; i = (*this)[i].parent)
    if (i == ancestor) return true;
  return false;
}

int NodeTree::ChildCount(int node) const {
  int count = 0;
  for (int c = (*this)[node].first_child; c != kNone; c = (*this)[c].next) ++count;
  return count;
}

// The first child if there is one, else the next sibling of the node or of its nearest ancestor
// that has one. For roots A(A1) and B, A1 is followed by B.
int NodeTree::NextInDisplayOrder(int node) const {
  const TreeNode& n = (*this)[node];
  if (n.first_child != kNone) return n.first_child;
  for (int i = node; i != kNone; i = (*this)[i].parent)
    if ((*this)[i].next != kNone) return (*this)[i].next;
  return kNone;
}

void NodeTree::ForEachInDisplayOrder(const std::function<void(int)>& visit) const {
  for (int i = first_root_; i != kNone; i = NextInDisplayOrder(i)) visit(i);
}

// Compares case-folded bytes first, then puts the shorter text first. Texts that still tie are
// ordered by exact bytes, so "B" sorts before "b" and only identical texts compare equal.
int CompareNodeText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto fa = static_cast<unsigned char>(FoldChar(a[i]));
    const auto fb = static_cast<unsigned char>(FoldChar(b[i]));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int exact = a.compare(b);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

// Each sibling list is sorted with a stable sort, and its sibling and first and last links are
// rebuilt. The root list is sorted first, then every node that has children.
void NodeTree::SortAll() {
  std::vector<int> children;
  auto sort_list = [&](int parent) {
    children.clear();
    const int first = parent == kNone ? first_root_ : (*this)[parent].first_child;
    for (int c = first; c != kNone; c = (*this)[c].next) children.push_back(c);
    if (children.size() < 2) return;
    std::stable_sort(children.begin(), children.end(),
                     [this](int x, int y) { return CompareNodeText((*this)[x].text, (*this)[y].text) < 0; });
    for (std::size_t k = 0; k < children.size(); ++k) {
      TreeNode& c = (*this)[children[k]];
      c.prev = k == 0 ? kNone : children[k - 1];
      c.next = k + 1 == children.size() ? kNone : children[k + 1];
    }
    if (parent == kNone) {
      first_root_ = children.front();
      last_root_ = children.back();
    } else {
      (*this)[parent].first_child = children.front();
      (*this)[parent].last_child = children.back();
    }
  };
  sort_list(kNone);
  for (int i = 0; i < size(); ++i)
    if ((*this)[i].first_child != kNone) sort_list(i);
}

}  // namespace tv
