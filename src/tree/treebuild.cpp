#include "treebuild.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "util/text.h"

namespace tv {
namespace {

// Nodes by id, for the nodes whose node data is a plain id (every node but
// the orphans once they are marked). A lookup compares the texts of the few
// nodes that share an id (usually one) ignoring case.
class NodeIndex {
 public:
  explicit NodeIndex(const NodeTree& tree) : tree_(tree) {}

  void Add(int node, long id) { entries_.push_back({id, node}); }
  // Once every node is added, before the first lookup.
  void Seal() {
    std::sort(entries_.begin(), entries_.end());
    removed_.assign(static_cast<std::size_t>(tree_.size()), false);
  }
  void Remove(int node) { removed_[static_cast<std::size_t>(node)] = true; }

  // The first node in display order whose text equals `text` ignoring case
  // and whose id is `id`.
  int Find(std::string_view text, long id) const {
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), std::pair<long, int>(id, INT_MIN));
    const auto end = std::find_if(first, entries_.end(), [id](const auto& e) { return e.first != id; });
    const auto matches = [&](const std::pair<long, int>& e) {
      return !removed_[static_cast<std::size_t>(e.second)] && SameText(tree_[e.second].text, text);
    };
    const auto match = std::find_if(first, end, matches);
    if (match == end) return NodeTree::kNone;
    if (std::find_if(match + 1, end, matches) == end) return match->second;
    // Several (only with duplicate ids): the walk over the tree meets which first.
    std::unordered_set<int> wanted;
    for (auto it = match; it != end; ++it)
      if (matches(*it)) wanted.insert(it->second);
    for (int i = tree_.first_root(); i != NodeTree::kNone; i = tree_.NextInDisplayOrder(i))
      if (wanted.count(i)) return i;
    return NodeTree::kNone;
  }

 private:
  const NodeTree& tree_;
  std::vector<std::pair<long, int>> entries_;  // (id, node), sorted once sealed
  std::vector<bool> removed_;
};

}  // namespace

NodeTree BuildTree(const std::vector<EntryRecord>& records, std::string_view top_name,
                   const std::function<void()>& pump) {
  NodeTree tree;
  tree.reserve(records.size() + 1);
  NodeIndex index(tree);
  const int top =
      tree.Add(NodeTree::kNone, std::string(top_name), kImageTop, kImageTop, std::string(kTopNodeData));
  index.Add(top, 0);

  // Pass 1: one node per record, all under the top node.
  std::vector<std::string> names(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (pump) pump();
    const EntryRecord& rec = records[r];
    names[r] = RTrim(rec.keywords);
    int image = -1, selected = -1;
    if (rec.parentid == 0 || rec.is_folder) {
      image = kImageFolder;
      selected = kImageFolderOpen;
    } else if (rec.is_tip) {
      image = selected = rec.html_text ? kImageHtmlTip : kImageTextTip;
    } else {
      continue;
    }
    const int node = tree.Add(top, names[r], image, selected, std::to_string(rec.nodeid));
    index.Add(node, rec.nodeid);
  }
  index.Seal();

  // The record a Find on the NODEID tag lands on: the first of equal keys,
  // the lowest record number.
  std::vector<std::size_t> by_id(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) by_id[r] = r;
  std::sort(by_id.begin(), by_id.end(), [&](std::size_t a, std::size_t b) {
    const EntryRecord &x = records[a], &y = records[b];
    return x.nodeid != y.nodeid ? x.nodeid < y.nodeid : x.recno < y.recno;
  });
  const auto record_of = [&](long id) -> std::optional<std::size_t> {
    const auto it = std::lower_bound(by_id.begin(), by_id.end(), id,
                                     [&](std::size_t r, long want) { return records[r].nodeid < want; });
    if (it == by_id.end() || records[*it].nodeid != id) return std::nullopt;
    return *it;
  };

  // Pass 2: move every node under its parent; mark the orphans.
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (pump) pump();
    const EntryRecord& rec = records[r];
    if (rec.parentid == 0) continue;
    const std::string& name = names[r];
    const std::optional<std::size_t> parent_rec = record_of(rec.parentid);
    if (!parent_rec) {
      const int node = index.Find(name, rec.nodeid);
      if (node == NodeTree::kNone) continue;
      TreeNode& n = tree[node];
      index.Remove(node);
      n.image = n.selected_image = kImageOrphan;
      n.text = OrphanText(name, rec.nodeid);
      n.data = OrphanData(rec.nodeid);
      continue;
    }
    const std::string& parent_name = names[*parent_rec];
    const int child = index.Find(name, rec.nodeid);
    const int parent = index.Find(parent_name, rec.parentid);
    if (child == NodeTree::kNone || parent == NodeTree::kNone) continue;
    // A node never goes below itself (a damaged table can name a node's own
    // descendant as its parent); such a node stays where it is.
    if (tree[child].first_child != NodeTree::kNone || child == parent) {
      if (tree.IsSelfOrDescendant(parent, child)) continue;
    }
    tree.MoveToLastChild(child, parent);
    if (tree[child].image == kImageHtmlTip && tree[parent].text != top_name)
      tree[parent].image = tree[parent].selected_image = kImageHtmlFolder;
  }

  tree.SortAll();
  return tree;
}

}  // namespace tv
