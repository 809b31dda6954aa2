// Inserting and removing entries in a tag's B-tree.
//
// Node (1024 bytes):
//   OFFSET  SIZE  CONTENT
//   0       4     n, entries in use (bytes 2..3: in-memory changed mark, written 0)
//   4       4     0
//   8       n*L   entries: 4-byte pointer (record or child page), then the key
//   8+n*L   4     final pointer: 0 in a leaf, right-most child page otherwise
//
// A node is edited as a list of children: a leaf's entries, or an interior
// node's entries followed by its final pointer (which carries no key). An
// interior entry's key is the largest key under it. The common cases, an
// entry into a leaf with room and an entry out of a leaf that keeps others,
// are done in place on the node, to the same bytes.
//
// Insertion splits a full node: a new node appended at the end of the file
// takes the upper n div 2 entries and the final pointer; in an interior node
// the last kept entry gives up its key and becomes the final pointer. The
// parent's entry for the old node takes its new largest key and a new entry
// for the new node follows it; a split root gets a new root above it.
//
// Removal closes the leaf up; a leaf that falls empty is unlinked from its
// parent and left as dead space; an interior root left with one child hands
// the root role to it.
#include <cstring>
#include <new>

#include "errors/errors.h"
#include "index/mdx_index.h"
#include "util/invariant.h"

namespace tv {

namespace {

struct Child {
  std::uint32_t pointer = 0;
  std::string key;
  bool keyed = false;
};

struct Wide {
  bool leaf = true;
  std::vector<Child> items;
};

Wide Expand(const Tag& tag, Block& node) {
  NodeView view = tag.View(node);
  Wide w;
  w.leaf = view.IsLeaf();
  int n = view.Count();
  for (int i = 0; i < n; ++i) {
    w.items.push_back(Child{
        view.Pointer(i),
        std::string(reinterpret_cast<const char*>(view.Key(i)), static_cast<std::size_t>(tag.key_length)),
        true});
  }
  if (!w.leaf) w.items.push_back(Child{view.Final(), std::string(), false});
  return w;
}

void Pack(const Tag& tag, const Wide& w, Block& node) {
  node.fill(0);
  NodeView view = tag.View(node);
  int n = static_cast<int>(w.items.size()) - (w.leaf ? 0 : 1);
  for (int i = 0; i < n; ++i) {
    PutLe32(view.EntryAt(i), w.items[static_cast<std::size_t>(i)].pointer);
    std::memcpy(view.Key(i), w.items[static_cast<std::size_t>(i)].key.data(),
                static_cast<std::size_t>(tag.key_length));
  }
  view.SetCount(n);
  if (!w.leaf) PutLe32(view.EntryAt(n), w.items.back().pointer);
}

// One entry into a leaf with room for it (`key` set), or the entry at `at`
// out of it, in place: the node ends as Pack would leave it (entries with
// zero padding, zeros after the last one), without expanding it.
void EditLeaf(const Tag& tag, Block& node, int at, std::uint32_t recno, const unsigned char* key) {
  NodeView view = tag.View(node);
  const int n = view.Count();
  const auto length = static_cast<std::size_t>(tag.entry_length);
  const auto key_length = static_cast<std::size_t>(tag.key_length);
  const std::size_t padding = length - 4 - key_length;
  if (key) {
    std::memmove(view.EntryAt(at + 1), view.EntryAt(at), static_cast<std::size_t>(n - at) * length);
    PutLe32(view.EntryAt(at), recno);
    std::memcpy(view.Key(at), key, key_length);
  } else {
    std::memmove(view.EntryAt(at), view.EntryAt(at + 1), static_cast<std::size_t>(n - at - 1) * length);
  }
  const int m = key ? n + 1 : n - 1;
  view.SetCount(m);
  std::memset(node.data() + 4, 0, 4);
  if (padding > 0) {
    for (int i = 0; i < m; ++i) std::memset(view.Key(i) + key_length, 0, padding);
  }
  unsigned char* end = view.EntryAt(m);
  std::memset(end, 0, static_cast<std::size_t>(node.data() + node.size() - end));
}

std::string FitKey(const Tag& tag, const std::string& key) {
  std::string k = key.substr(0, static_cast<std::size_t>(tag.key_length));
  k.resize(static_cast<std::size_t>(tag.key_length), '\0');
  return k;
}

// ---- Invariants (util/invariant.h) ----

// A node as a split leaves it: at least one entry, at most the tag's maximum.
[[maybe_unused]] bool Fits(const Tag& tag, const Wide& w) {
  const std::size_t entries = w.items.size() - (w.leaf || w.items.empty() ? 0 : 1);
  return entries >= 1 && entries <= static_cast<std::size_t>(tag.max_keys);
}

// Whether the keys of items [from, to) ascend in the tag's order (equal keys
// allowed), leaving out the item at `skip`.
[[maybe_unused]] bool Ascending(const Tag& tag, const std::vector<Child>& items, std::size_t from,
                                std::size_t to, std::size_t skip = static_cast<std::size_t>(-1)) {
  const std::string* previous = nullptr;
  for (std::size_t i = from; i < to; ++i) {
    if (i == skip || !items[i].keyed) continue;
    const std::string& key = items[i].key;
    if (previous && tag.Compare(reinterpret_cast<const unsigned char*>(previous->data()),
                                reinterpret_cast<const unsigned char*>(key.data())) > 0)
      return false;
    previous = &key;
  }
  return true;
}

// A leaf that held its keys in order (the new key at `ins` left out) holds
// them in order with the new key, split at `cut`: the new key went where the
// search put it, and the halves divide the keys at one point.
[[maybe_unused]] bool SplitInOrder(const Tag& tag, const Wide& w, std::size_t ins, std::size_t cut) {
  if (!Ascending(tag, w.items, 0, w.items.size(), ins)) return true;  // the file's node was not in order
  return Ascending(tag, w.items, 0, cut) && Ascending(tag, w.items, cut, w.items.size()) &&
         Ascending(tag, w.items, cut - 1, cut + 1);
}

}  // namespace

// A node's largest key changed: the first ancestor that holds a key for the
// path below it takes the new key.
bool MdxIndex::PropagateLargest(Tag& tag, int level, const std::string& key) {
  PathStack& ps = file_.path_stack();
  for (int d = level - 1; d >= 0; --d) {
    PathLevel& parent = ps.levels[static_cast<std::size_t>(d)];
    NodeView view = tag.View(parent.node);
    if (parent.pos < view.Count()) {
      std::memcpy(view.Key(parent.pos), key.data(), static_cast<std::size_t>(tag.key_length));
      return file_.SeekAndWrite(parent.page, parent.node, tag.where);
    }
  }
  return true;
}

bool MdxIndex::AppendIndex(Tag& tag, std::uint32_t recno) {
  if (tag.for_expr) {
    bool passes = false;
    if (!tag.for_expr->Passes(passes)) return false;
    if (!passes) return true;
    tag.SetForHasKeys(true);
  }
  std::string key;
  if (!ComputeKey(tag, key)) return false;
  return InsertKey(tag, key, recno);
}

bool MdxIndex::InsertKey(Tag& tag, const std::string& key_in, std::uint32_t recno) {
  if (tag.pending && !Settle(tag)) return false;
  try {
    std::string key = FitKey(tag, key_in);
    if (!Descend(tag, key)) return false;
    bool ok = InsertAt(tag, key, recno);
    file_.path_stack().Clear();
    if (!WriteAnchor(tag)) return false;
    return file_.WriteHeader() && ok;
  } catch (const std::bad_alloc&) {
    file_.path_stack().Clear();
    RaiseError(217, " [AppendIndex]");
    return false;
  }
}

bool MdxIndex::InsertAt(Tag& tag, const std::string& key, std::uint32_t recno) {
  PathStack& ps = file_.path_stack();
  int level = static_cast<int>(ps.levels.size()) - 1;
  PathLevel& leaf = ps.levels.back();
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
  {
    NodeView view = tag.View(leaf.node);
    const int n = view.Count();
    if (tag.unique && leaf.pos < n && tag.Compare(view.Key(leaf.pos), key_bytes) == 0) return true;
    if (n < tag.max_keys) {  // room in the leaf: no split
      EditLeaf(tag, leaf.node, leaf.pos, recno, key_bytes);
      if (!file_.SeekAndWrite(leaf.page, leaf.node, tag.where)) return false;
      return leaf.pos < n || level == 0 || PropagateLargest(tag, level, key);
    }
  }
  Wide w = Expand(tag, leaf.node);
  std::size_t ins = static_cast<std::size_t>(leaf.pos);
  w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(ins), Child{recno, key, true});
  std::uint32_t last_appended = 0;
  for (;;) {
    PathLevel& node = ps.levels[static_cast<std::size_t>(level)];
    std::size_t capacity = static_cast<std::size_t>(tag.max_keys) + (w.leaf ? 0 : 1);
    if (w.items.size() <= capacity) {  // an interior node with room (a leaf with room is done above)
      Pack(tag, w, node.node);
      if (!file_.SeekAndWrite(node.page, node.node, tag.where)) return false;
      break;
    }
    // Split: the old node keeps the lower half, a new node takes the rest.
    std::size_t keep = static_cast<std::size_t>(tag.max_keys - tag.max_keys / 2);
    std::size_t cut = ins < keep ? keep + 1 : keep;
    Wide lower{w.leaf,
               std::vector<Child>(w.items.begin(), w.items.begin() + static_cast<std::ptrdiff_t>(cut))};
    Wide upper{w.leaf, std::vector<Child>(w.items.begin() + static_cast<std::ptrdiff_t>(cut), w.items.end())};
    TV_INVARIANT(Fits(tag, lower) && Fits(tag, upper), "a split leaves both halves within a node's room");
    TV_INVARIANT(!w.leaf || SplitInOrder(tag, w, ins, cut),
                 "a split of an ordered leaf leaves both halves in order");
    std::string lower_largest = lower.items.back().key;
    Block fresh;
    Pack(tag, upper, fresh);
    std::uint32_t upper_page = 0;
    if (!file_.AppendBlock(fresh, upper_page)) {
      RaiseOsError("Error writing index file: " + tag.where + " [AppendIndex]");
      return false;
    }
    last_appended = upper_page;
    Pack(tag, lower, node.node);
    if (!file_.SeekAndWrite(node.page, node.node, tag.where)) return false;
    if (level == 0) {
      Wide root{false, {Child{node.page, lower_largest, true}, Child{upper_page, std::string(), false}}};
      Pack(tag, root, fresh);
      std::uint32_t root_page = 0;
      if (!file_.AppendBlock(fresh, root_page)) {
        RaiseOsError("Error writing index file: " + tag.where + " [AppendIndex]");
        return false;
      }
      last_appended = root_page;
      tag.SetRoot(root_page);
      break;
    }
    PathLevel& parent = ps.levels[static_cast<std::size_t>(level - 1)];
    Wide pw = Expand(tag, parent.node);
    std::size_t p = static_cast<std::size_t>(parent.pos);
    Child added{upper_page, pw.items[p].key, pw.items[p].keyed};
    if (upper.leaf && added.keyed) added.key = upper.items.back().key;
    pw.items[p].key = lower_largest;
    pw.items[p].keyed = true;
    pw.items.insert(pw.items.begin() + static_cast<std::ptrdiff_t>(p) + 1, added);
    w = std::move(pw);
    ins = p + 1;
    --level;
  }
  if (last_appended != 0) file_.SetLastBlockMarker(last_appended + 1);
  return true;
}

RemoveResult MdxIndex::RemoveKey(Tag& tag, const std::string& key_in, std::uint32_t recno) {
  if (tag.pending && !Settle(tag)) return RemoveResult::kError;
  try {
    bool found = false;
    Step step = SeekRecord(tag, FitKey(tag, key_in), recno, found);
    if (step == Step::kError) return RemoveResult::kError;
    if (!found) return RemoveResult::kNotFound;
    PathStack& ps = file_.path_stack();
    int level = static_cast<int>(ps.levels.size()) - 1;
    PathLevel& leaf = ps.levels.back();
    NodeView view = tag.View(leaf.node);
    const int n = view.Count();
    const bool was_last = leaf.pos + 1 == n;
    bool ok = true;
    if (n > 1 || level == 0) {
      EditLeaf(tag, leaf.node, leaf.pos, 0, nullptr);
      ok = file_.SeekAndWrite(leaf.page, leaf.node, tag.where);
      if (ok && was_last && level > 0)
        ok = PropagateLargest(tag, level,
                              std::string(reinterpret_cast<const char*>(view.Key(n - 2)),
                                          static_cast<std::size_t>(tag.key_length)));
      if (ok && n == 1) tag.SetForHasKeys(false);
    } else {
      ok = UnlinkChild(tag, level - 1);
    }
    ps.Clear();
    if (ok && tag.anchor_changed) ok = WriteAnchor(tag);
    return ok ? RemoveResult::kRemoved : RemoveResult::kError;
  } catch (const std::bad_alloc&) {
    file_.path_stack().Clear();
    RaiseError(217, " [RemoveKey]");
    return RemoveResult::kError;
  }
}

// Removes the child at the path position of `level`, unlinking nodes that
// fall empty; the root may hand its role down.
bool MdxIndex::UnlinkChild(Tag& tag, int level) {
  PathStack& ps = file_.path_stack();
  for (;; --level) {
    PathLevel& node = ps.levels[static_cast<std::size_t>(level)];
    Wide w = Expand(tag, node.node);
    std::size_t p = static_cast<std::size_t>(node.pos);
    if (p >= w.items.size()) return Corrupted(tag, "RemoveKey");
    bool was_final = p + 1 == w.items.size();
    w.items.erase(w.items.begin() + static_cast<std::ptrdiff_t>(p));
    if (w.items.empty()) {
      if (level > 0) continue;  // this node is empty too: dead space
      Block empty{};
      tag.SetForHasKeys(false);
      return file_.SeekAndWrite(node.page, empty, tag.where);
    }
    std::string new_largest;
    if (was_final) {
      new_largest = w.items.back().key;
      w.items.back().keyed = false;
    }
    Pack(tag, w, node.node);
    if (!file_.SeekAndWrite(node.page, node.node, tag.where)) return false;
    if (was_final && level > 0 && !PropagateLargest(tag, level, new_largest)) return false;
    if (level > 0 || w.items.size() > 1) return true;
    // An interior root with no entries left: its only child becomes the root.
    std::uint32_t root = w.items.front().pointer;
    for (int depth = 0;; ++depth) {
      Block child;
      if (depth > 64 || !file_.SeekAndRead(root, child, tag.where)) return Corrupted(tag, "RemoveKey");
      NodeView view = tag.View(child);
      if (view.Count() > tag.max_keys) return Corrupted(tag, "RemoveKey");
      if (view.IsLeaf() || view.Count() > 0) break;
      root = view.Final();
    }
    tag.SetRoot(root);
    return true;
  }
}

}  // namespace tv
