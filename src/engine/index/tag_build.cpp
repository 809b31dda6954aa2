// Building one tag: every record's key is collected, sorted, and written
// bottom-up into nodes, then the anchor node is appended after the root. A
// batch's pending keys are settled here too: bottom-up into an empty tree,
// else one by one in key order.
//
// Node (1024 bytes):
//   OFFSET  SIZE  CONTENT
//   0       4     n, entries in use (bytes 2..3: in-memory changed mark, written 0)
//   4       4     0
//   8       n*L   entries: 4-byte pointer (record or child page), then the key
//   8+n*L   4     final pointer: 0 in a leaf, right-most child page otherwise
// The anchor node follows the root; its bytes: tag.cpp.
//
// Bottom-up writing, one buffer per level:
//   - a key goes into the level-0 buffer; a full buffer is appended and its
//     largest key goes up one level as an entry pointing at it;
//   - a full upper buffer takes the pointer as its final pointer instead, is
//     appended, and the same key goes one more level up;
//   - at the end the buffers are appended from level 0 upward, each upper
//     one with the previous node as its final pointer; the last is the root.
#include <sys/statvfs.h>

#include <cctype>
#include <cstring>
#include <new>

#include "engine.h"
#include "errors/errors.h"
#include "index/key_sorter.h"
#include "index/mdx_index.h"

namespace tv {

using namespace mdx;

namespace {

class TreeBuilder {
 public:
  TreeBuilder(MdxFile& file, const Tag& tag) : file_(file), tag_(tag) {}

  bool Add(const unsigned char* key, std::uint32_t recno) { return AddAt(0, key, recno); }

  // Appends what is left; `root` is the last node appended.
  bool Finish(std::uint32_t& root) {
    if (levels_.empty()) levels_.emplace_back().fill(0);  // an empty tag: one empty root leaf
    for (std::size_t level = 0; level < levels_.size(); ++level) {
      Block& node = levels_[level];
      NodeView view(node, tag_.entry_length);
      int n = view.Count();
      if (level == 0) {
        if (n == 0 && appended_) continue;
      } else {
        if (n == 0) continue;
        // When the level below ended exactly full, this buffer's last entry
        // already points at the node just appended: that child becomes the
        // final pointer instead of being referenced twice.
        if (view.Pointer(n - 1) == last_) {
          --n;
          std::memset(view.EntryAt(n), 0, static_cast<std::size_t>(tag_.entry_length));
          view.SetCount(n);
          if (n == 0) continue;
        }
        PutLe32(view.EntryAt(n), last_);
      }
      if (!Append(node)) return false;
    }
    root = last_;
    return true;
  }

 private:
  bool AddAt(std::size_t level, const unsigned char* key, std::uint32_t pointer) {
    if (levels_.size() <= level) levels_.emplace_back().fill(0);
    Block& node = levels_[level];
    NodeView view(node, tag_.entry_length);
    int n = view.Count();
    if (level > 0 && n == tag_.max_keys) {
      PutLe32(view.EntryAt(n), pointer);
      if (!Append(node)) return false;
      node.fill(0);
      return AddAt(level + 1, key, last_);
    }
    PutLe32(view.EntryAt(n), pointer);
    std::memcpy(view.Key(n), key, static_cast<std::size_t>(tag_.key_length));
    view.SetCount(++n);
    if (level == 0 && n == tag_.max_keys) {
      if (!Append(node)) return false;
      node.fill(0);
      return AddAt(1, key, last_);
    }
    return true;
  }

  bool Append(const Block& node) {
    if (!file_.AppendBlock(node, last_)) {
      RaiseOsError("Error writing index file: " + tag_.where + " [MakeIndex]");
      return false;
    }
    appended_ = true;
    return true;
  }

  MdxFile& file_;
  const Tag& tag_;
  std::vector<Block> levels_;
  std::uint32_t last_ = 0;
  bool appended_ = false;
};

std::string UpperName(const std::string& name) {
  std::string out = name.substr(0, kTagNameMax);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The space a build may need, in bytes.
std::uint64_t SpaceNeeded(std::uint64_t records, int key_length, int max_keys) {
  std::uint64_t need = records * static_cast<std::uint64_t>(key_length + 4);
  std::uint64_t n = records;
  do {
    n /= static_cast<std::uint64_t>(max_keys);
    need += n * kBlockSize + kBlockSize;
  } while (n > 0);
  return need;
}

bool CheckDiskSpace(const std::string& path, std::uint64_t need) {
  std::string dir = ".";
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  struct statvfs st;
  if (::statvfs(dir.c_str(), &st) != 0) return true;  // unknown: let the writes tell
  std::uint64_t free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
  if (need <= free) return true;
  RaiseError(227, "Available disk space: " + std::to_string(free / 1024) + " KBytes;" +
                      "needed: " + std::to_string(need / 1024) + " KBytes [MakeIndex]");
  return false;
}

}  // namespace

bool MdxIndex::AddTag(const TagDef& def, const BuildOptions& options) {
  if (!file_.IsOpen()) {
    RaiseError(221, "Index not open. [AddIndexTag()]");
    return false;
  }
  // Tags open before the build are closed; the index is reopened afterwards.
  if (!SettleAll()) return false;
  for (auto& open : tags_) {
    if (open->anchor_changed) WriteAnchor(*open);
  }
  tags_.clear();
  file_.path_stack().Clear();
  Tag tag;
  tag.name = UpperName(def.name);
  tag.where = file_.Where(tag.name);
  tag.key_expr_text = def.key_expr;
  tag.for_expr_text = def.for_expr;
  try {
    if (!def.for_expr.empty() && !(tag.for_expr = keys_.CompileFor(def.for_expr))) {
      RaiseError(254, "Invalid FOR expression for " + tag.name);
      return false;
    }
    if (def.key_expr.size() > kExprMax) {
      RaiseError(300, "Expression length exceeds 100 bytes [AddIndexTag()]");
      return false;
    }
    if (!(tag.key_expr = keys_.CompileKey(def.key_expr))) {
      if (!Eng().errors.Failed())
        RaiseError(254, "Invalid key expression for " + tag.name + " [AddIndexTag()]");
      return false;
    }
    if (!IsKeyType(tag.key_expr->Type())) {
      RaiseError(254, "Wrong parser return type [AddIndexTag()]");
      return false;
    }
    tag.type = static_cast<KeyType>(tag.key_expr->Type());
    int key_length = FixedKeyLength(tag.type);
    if (key_length == 0) key_length = tag.key_expr->Length();
    if (key_length < 1 || key_length > kMaxKeyLength) {
      RaiseError(266, "Incorrect key length: Must be 1 to 100. [AddIndexTag()]");
      return false;
    }
    tag.key_length = key_length;
    tag.entry_length = EntryLength(key_length);
    tag.max_keys = MaxKeysPerNode(tag.entry_length);
    tag.descending = def.descending;
    tag.unique = def.unique;
    tag.has_for = tag.for_expr != nullptr;
    if (file_.TagCount() >= kMaxTags && !file_.FindTagEntry(tag.name)) {
      RaiseError(220, "Too many tags in index: " + tag.where + " [AddIndexTag()]");
      return false;
    }

    const std::uint32_t records = keys_.RecordCount();
    if (options.check_disk_space &&
        !CheckDiskSpace(file_.path(), SpaceNeeded(records, key_length, tag.max_keys)))
      return false;

    KeySorter sorter(key_length, tag.type, tag.descending, options.sort_memory);
    bool any_passed = false;
    std::string key;
    for (std::uint32_t recno = 1; recno <= records; ++recno) {
      if (!keys_.GoRecord(recno)) return false;
      if (tag.for_expr) {
        bool passes = false;
        if (!tag.for_expr->Passes(passes)) return false;
        if (!passes) continue;
      }
      any_passed = true;
      if (!ComputeKey(tag, key)) return false;
      if (!sorter.Add(reinterpret_cast<const unsigned char*>(key.data()), recno)) return false;
    }

    TreeBuilder builder(file_, tag);
    std::string previous;
    bool have_previous = false;
    std::uint32_t drained = 0;
    bool ok = sorter.Drain([&](const unsigned char* k, std::uint32_t recno) {
      if (options.on_written) options.on_written(++drained);
      if (tag.unique && have_previous &&
          tag.Compare(reinterpret_cast<const unsigned char*>(previous.data()), k) == 0)
        return true;
      previous.assign(reinterpret_cast<const char*>(k), static_cast<std::size_t>(key_length));
      have_previous = true;
      return builder.Add(k, recno);
    });
    std::uint32_t root = 0;
    if (!ok || !builder.Finish(root)) return false;

    FormatAnchor(tag.anchor, tag.type, key_length, tag.descending, tag.unique, def.key_expr, def.for_expr);
    tag.SetRoot(root);
    if (tag.has_for && any_passed) tag.anchor[kAncForHasKeys] = 1;
    if (!file_.AppendBlock(tag.anchor, tag.anchor_page)) {
      RaiseOsError("Error writing index file: " + tag.where + " [MakeIndex]");
      return false;
    }
    file_.AddTagEntry(tag.name, tag.anchor_page, static_cast<char>(tag.type));
    file_.SetLastBlockMarker(tag.anchor_page);
    return file_.WriteHeader();
  } catch (const std::bad_alloc&) {
    RaiseError(217, " for allocating reindex stack [MakeIndex]");
    return false;
  }
}

bool MdxIndex::AddPending(Tag& tag, const std::string& key, std::uint32_t recno) {
  try {
    if (!tag.pending)
      tag.pending = std::make_unique<KeySorter>(tag.key_length, tag.type, tag.descending, kPendingMemory);
    const auto length = static_cast<std::size_t>(tag.key_length);
    if (key.size() == length)
      return tag.pending->Add(reinterpret_cast<const unsigned char*>(key.data()), recno);
    std::string fitted = key.substr(0, length);
    fitted.resize(length, '\0');
    return tag.pending->Add(reinterpret_cast<const unsigned char*>(fitted.data()), recno);
  } catch (const std::bad_alloc&) {
    RaiseError(217, " [AppendIndex]");
    return false;
  }
}

bool MdxIndex::Settle(Tag& tag) {
  if (!tag.pending) return true;
  // Taken off the tag first: the insertions below must not settle again,
  // and keys that fail to go in are not tried twice.
  const std::unique_ptr<KeySorter> pending = std::move(tag.pending);
  try {
    Block root;
    if (!file_.SeekAndRead(tag.Root(), root, tag.where)) return false;
    NodeView view = tag.View(root);
    if (view.IsLeaf() && view.Count() == 0) return BuildPending(tag, *pending);
    std::string key(static_cast<std::size_t>(tag.key_length), '\0');
    return pending->Drain([&](const unsigned char* k, std::uint32_t recno) {
      key.assign(reinterpret_cast<const char*>(k), key.size());
      return InsertKey(tag, key, recno);
    });
  } catch (const std::bad_alloc&) {
    file_.path_stack().Clear();
    RaiseError(217, " [AppendIndex]");
    return false;
  }
}

bool MdxIndex::SettleAll() {
  bool ok = true;
  for (auto& tag : tags_) {
    if (tag->pending && !Settle(*tag)) ok = false;
  }
  return ok;
}

// The tree is the one the insertions would have grown, entry for entry:
// InsertKey puts a key in front of the keys equal to it, so equal keys end in
// descending record order (the sorter hands them out ascending), and a
// unique tag keeps the first record of a key.
bool MdxIndex::BuildPending(Tag& tag, KeySorter& pending) {
  TreeBuilder builder(file_, tag);
  std::string key;  // of the records in `equal`
  std::vector<std::uint32_t> equal;
  auto add_equal = [&] {
    for (auto r = equal.rbegin(); r != equal.rend(); ++r) {
      if (!builder.Add(reinterpret_cast<const unsigned char*>(key.data()), *r)) return false;
    }
    equal.clear();
    return true;
  };
  bool ok = pending.Drain([&](const unsigned char* k, std::uint32_t recno) {
    if (!equal.empty() && tag.Compare(reinterpret_cast<const unsigned char*>(key.data()), k) == 0) {
      if (!tag.unique) equal.push_back(recno);
      return true;
    }
    if (!add_equal()) return false;
    key.assign(reinterpret_cast<const char*>(k), static_cast<std::size_t>(tag.key_length));
    equal.push_back(recno);
    return true;
  });
  std::uint32_t root = 0;
  if (!ok || !add_equal() || !builder.Finish(root)) return false;
  // The old empty root is left as dead space.
  file_.path_stack().Clear();
  tag.SetRoot(root);
  tag.before_first = tag.after_last = true;
  file_.SetLastBlockMarker(root + 1);
  return file_.WriteHeader();
}

}  // namespace tv
