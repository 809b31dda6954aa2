// Checking an open index against its table: the shape of every tag's tree
// and one entry per record with the record's key.
//
// Node (1024 bytes):
//   OFFSET  SIZE  CONTENT
//   0       4     n, entries in use (at most the tag's keys per node)
//   8       n*L   entries: pointer (record or child page), then the key
//   8+n*L   4     final pointer: 0 in a leaf, right-most child page otherwise
//
// A tree is well formed when every node lies inside the file and is reached
// once, its count fits, no leaf but the root is empty, the leaf keys read in
// tag order from left to right, and each interior key lies between the keys
// of the child it points at and the first key of the child after it.
#include <map>
#include <unordered_set>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"

namespace tv {

namespace {

constexpr std::size_t kMaxDepth = 64;

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

struct TreeCheck {
  MdxFile& file;
  Tag& tag;
  std::vector<std::string>& problems;
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::pair<std::string, std::uint32_t>> entries;  // in tree order
  bool broken = false;

  void Problem(const std::string& text) {
    problems.push_back(tag.name + ": " + text);
    broken = true;
  }

  // Walks the subtree at `page`; `first`/`last` get its smallest and largest keys.
  void Visit(std::uint32_t page, std::size_t depth, bool root, std::string& first, std::string& last) {
    const std::string at = "node at page " + std::to_string(page);
    if (depth >= kMaxDepth) return Problem(at + ": the tree is deeper than " + std::to_string(kMaxDepth));
    if (!mdx::IsBlockPage(page, file.size())) return Problem(at + ": not a block inside the file");
    if (!seen.insert(page).second) return Problem(at + ": reached twice");
    Block node;
    if (!file.SeekAndRead(page, node, tag.where)) {
      Eng().errors.ResetCode();
      return Problem(at + ": cannot be read");
    }
    NodeView view = tag.View(node);
    const int n = view.Count();
    if (n > tag.max_keys) return Problem(at + ": " + std::to_string(n) + " entries, more than fit");
    auto key = [&](int i) {
      return std::string(reinterpret_cast<const char*>(view.Key(i)),
                         static_cast<std::size_t>(tag.key_length));
    };
    if (view.IsLeaf()) {
      if (n == 0 && !root) return Problem(at + ": an empty leaf inside the tree");
      for (int i = 0; i < n; ++i) {
        std::string k = key(i);
        if (!entries.empty() && tag.Compare(Bytes(entries.back().first), Bytes(k)) > 0)
          Problem(at + ": key of record " + std::to_string(view.Pointer(i)) + " out of order");
        entries.emplace_back(k, view.Pointer(i));
      }
      if (n > 0) {
        first = key(0);
        last = key(n - 1);
      }
      return;
    }
    std::vector<std::uint32_t> children;
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) {
      children.push_back(view.Pointer(i));
      keys.push_back(key(i));
    }
    children.push_back(view.Final());
    std::string previous_key;
    for (std::size_t c = 0; c < children.size() && !broken; ++c) {
      std::string child_first, child_last;
      Visit(children[c], depth + 1, false, child_first, child_last);
      if (broken) return;
      if (c == 0) first = child_first;
      last = child_last;
      if (c > 0 && tag.Compare(Bytes(previous_key), Bytes(child_first)) > 0)
        Problem(at + ": entry " + std::to_string(c - 1) + " has a key above the next child's first key");
      if (c < keys.size()) {
        if (tag.Compare(Bytes(keys[c]), Bytes(child_last)) < 0)
          Problem(at + ": entry " + std::to_string(c) + " has a key below its child's largest key");
        previous_key = keys[c];
      }
    }
  }
};

void CheckRecords(WorkArea& area, IndexArea& ix, Tag& tag, const TreeCheck& tree,
                  std::vector<std::string>& problems) {
  const auto count = static_cast<std::uint32_t>(area.rec_count > 0 ? area.rec_count : 0);
  std::vector<std::vector<const std::string*>> by_record(count + 1);
  std::map<std::string, int> key_use;  // unique tags: keys held
  for (const auto& [key, recno] : tree.entries) {
    if (recno < 1 || recno > count) {
      problems.push_back(tag.name + ": an entry points at record " + std::to_string(recno) +
                         ", outside the table");
      continue;
    }
    by_record[recno].push_back(&key);
    if (tag.unique && ++key_use[key] == 2)
      problems.push_back(tag.name + ": key \"" + KeyText(tag, key) + "\" held twice in a unique tag");
  }
  std::string key;
  for (std::uint32_t recno = 1; recno <= count; ++recno) {
    const std::string rec = "record " + std::to_string(recno);
    if (!ReadRecord(area, static_cast<std::int32_t>(recno))) {
      problems.push_back(rec + ": cannot be read");
      Eng().errors.ResetCode();
      continue;
    }
    bool in = true;
    if (!RecordKey(ix, tag, key, in)) {
      problems.push_back(tag.name + ": " + rec + ": the key cannot be computed");
      Eng().errors.ResetCode();
      continue;
    }
    const auto& held = by_record[recno];
    if (!in) {
      if (!held.empty())
        problems.push_back(tag.name + ": " + rec + " fails the FOR condition but has an entry");
      continue;
    }
    if (held.empty()) {
      if (!tag.unique || key_use.find(key) == key_use.end())
        problems.push_back(tag.name + ": " + rec + " has no entry (key \"" + KeyText(tag, key) + "\")");
      continue;
    }
    if (held.size() > 1)
      problems.push_back(tag.name + ": " + rec + " has " + std::to_string(held.size()) + " entries");
    for (const std::string* k : held) {
      if (*k != key)
        problems.push_back(tag.name + ": " + rec + " is entered under \"" + KeyText(tag, *k) +
                           "\", its key is \"" + KeyText(tag, key) + "\"");
    }
  }
}

}  // namespace

bool CheckIndex(std::vector<std::string>& problems) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("CheckIndex");
  if (!area) return false;
  IndexArea* ix = IndexOf(*area);
  if (!ix) {
    RaiseNotOpen(area, "CheckIndex");
    return false;
  }
  if (!ix->index.SettleAll()) return false;
  const std::int32_t rec_no = area->rec_no;
  const bool eof = area->eof, bof = area->bof;
  ix->index.file().path_stack().Clear();
  for (int n = 1; n <= ix->index.TagCount(); ++n) {
    Tag& tag = *ix->index.GetTag(n);
    TreeCheck tree{ix->index.file(), tag, problems, {}, {}, false};
    std::string first, last;
    tree.Visit(tag.Root(), 0, true, first, last);
    if (tag.has_for && !tag.ForHasKeys() && !tree.entries.empty())
      problems.push_back(tag.name + ": holds keys but is marked as holding none");
    if (!tree.broken) CheckRecords(*area, *ix, tag, tree, problems);
    tag.before_first = tag.after_last = true;
  }
  ix->index.file().path_stack().Clear();
  if (rec_no >= 1 && rec_no <= area->rec_count) {
    ReadRecord(*area, rec_no);
  } else if (area->rec_count > 0) {
    SetEofPosition(*area);
  }
  area->eof = eof;
  area->bof = bof;
  return true;
}

}  // namespace tv
