#include "treebuild.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "util/text.h"

namespace tv {
namespace {

// Nodes by (folded text, id) for the nodes whose node data is a plain id
// (every node but the orphans once they are marked).
class NodeIndex {
 public:
  explicit NodeIndex(const NodeTree& tree) : tree_(tree) {}

  void Add(int node, std::string_view text, long id) { map_[Key(text, id)].push_back(node); }

  void Remove(int node, std::string_view text, long id) {
    const auto it = map_.find(Key(text, id));
    if (it == map_.end()) return;
    auto& nodes = it->second;
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
  }

  // The first node in display order whose text equals `text` ignoring case
  // and whose id is `id`.
  int Find(std::string_view text, long id) const {
    const auto it = map_.find(Key(text, id));
    if (it == map_.end() || it->second.empty()) return NodeTree::kNone;
    const auto& nodes = it->second;
    if (nodes.size() == 1) return nodes.front();
    const std::unordered_set<int> wanted(nodes.begin(), nodes.end());
    for (int i = tree_.first_root(); i != NodeTree::kNone; i = tree_.NextInDisplayOrder(i))
      if (wanted.count(i)) return i;
    return NodeTree::kNone;
  }

 private:
  static std::string Key(std::string_view text, long id) {
    std::string key = FoldCase(text);
    key += '\0';
    key += std::to_string(id);
    return key;
  }
  const NodeTree& tree_;
  std::unordered_map<std::string, std::vector<int>> map_;
};

}  // namespace

NodeTree BuildTree(const std::vector<EntryRecord>& records, std::string_view top_name,
                   const std::function<void()>& pump) {
  NodeTree tree;
  tree.reserve(records.size() + 1);
  NodeIndex index(tree);
  const int top =
      tree.Add(NodeTree::kNone, std::string(top_name), kImageTop, kImageTop, std::string(kTopNodeData));
  index.Add(top, top_name, 0);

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
      image = selected = is_html(rec.info) ? kImageHtmlTip : kImageTextTip;
    } else {
      continue;
    }
    const int node = tree.Add(top, names[r], image, selected, std::to_string(rec.nodeid));
    index.Add(node, names[r], rec.nodeid);
  }

  // The record a Find on the NODEID tag lands on: the first of equal keys.
  std::unordered_map<long, std::size_t> by_id;
  by_id.reserve(records.size());
  for (std::size_t r = 0; r < records.size(); ++r) {
    const auto [it, inserted] = by_id.emplace(records[r].nodeid, r);
    if (!inserted && records[r].recno < records[it->second].recno) it->second = r;
  }

  // Pass 2: move every node under its parent; mark the orphans.
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (pump) pump();
    const EntryRecord& rec = records[r];
    if (rec.parentid == 0) continue;
    const std::string& name = names[r];
    const auto parent_rec = by_id.find(rec.parentid);
    if (parent_rec == by_id.end()) {
      const int node = index.Find(name, rec.nodeid);
      if (node == NodeTree::kNone) continue;
      TreeNode& n = tree[node];
      index.Remove(node, n.text, rec.nodeid);
      n.image = n.selected_image = kImageOrphan;
      n.text = OrphanText(name, rec.nodeid);
      n.data = OrphanData(rec.nodeid);
      continue;
    }
    const std::string& parent_name = names[parent_rec->second];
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
