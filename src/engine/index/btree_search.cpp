// Searching and stepping through a tag's B-tree.
//
// Node (1024 bytes):
//   OFFSET  SIZE  CONTENT
//   0       4     n, entries in use (bytes 2..3: in-memory changed mark, written 0)
//   4       4     0
//   8       n*L   entries: 4-byte pointer (record or child page), then the key
//   8+n*L   4     final pointer: 0 in a leaf, right-most child page otherwise
//
// The path stack holds the nodes from the root down to the current leaf with
// the position taken in each; in an interior node position n stands for the
// final pointer. A descent refuses a page already on the path (a cycle), a
// path deeper than kMaxDepth, and a node whose count exceeds the tag's
// maximum, so a damaged file ends in error 222 instead of a loop.
#include <unordered_set>

#include "errors/errors.h"
#include "index/mdx_index.h"
#include "util/invariant.h"

namespace tv {

namespace {

constexpr std::size_t kMaxDepth = 64;

std::string FitKey(const Tag& tag, const std::string& key) {
  std::string k = key.substr(0, static_cast<std::size_t>(tag.key_length));
  k.resize(static_cast<std::size_t>(tag.key_length), '\0');
  return k;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

// The path as every step leaves it: owned by the tag, from its root down,
// each position inside its node, each level below the node its parent's
// position points at, a leaf at the bottom, no page twice.
bool MdxIndex::PathConsistent(Tag& tag) {
  PathStack& ps = file_.path_stack();
  if (ps.levels.empty()) return true;
  if (ps.owner != tag.number || ps.levels.front().page != tag.Root()) return false;
  for (std::size_t i = 0; i < ps.levels.size(); ++i) {
    PathLevel& level = ps.levels[i];
    NodeView view = tag.View(level.node);
    const int n = view.Count();
    if (n > tag.max_keys || level.pos < 0 || level.pos > n) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (ps.levels[j].page == level.page) return false;
    const bool last = i + 1 == ps.levels.size();
    if (last != view.IsLeaf()) return false;
    if (!last && (level.pos < n ? view.Pointer(level.pos) : view.Final()) != ps.levels[i + 1].page)
      return false;
  }
  return true;
}

bool MdxIndex::Corrupted(Tag& tag, const char* operation) {
  RaiseError(222, "Index file corrupted. " + tag.where + " [" + operation + "]");
  return false;
}

void MdxIndex::SetEnds(Tag& tag, bool before_first, bool after_last) {
  tag.before_first = before_first;
  tag.after_last = after_last;
}

bool MdxIndex::GetNode(Tag& tag, std::uint32_t page) {
  PathStack& ps = file_.path_stack();
  if (page == 0) {
    RaiseError(254, "Invalid Node Number (0) in DBF Area " + std::to_string(area_) + ", Order " +
                        std::to_string(tag.number) + " " + tag.where + " [GetNode]");
    return false;
  }
  if (ps.levels.size() >= kMaxDepth || ps.Find(page)) return Corrupted(tag, "GetNode");
  // Read straight into the new level; it takes its page once the node is good.
  PathLevel& level = ps.levels.emplace_back();
  if (!file_.SeekAndRead(page, level.node, tag.where)) {
    ps.levels.pop_back();
    return false;
  }
  if (tag.View(level.node).Count() > tag.max_keys) {
    ps.levels.pop_back();
    return Corrupted(tag, "GetNode");
  }
  level.page = page;
  ps.owner = tag.number;
  return true;
}

// Walks from the root to the leaf where `key` belongs: in every node the
// first entry whose key is >= `key` (or the final pointer).
bool MdxIndex::Descend(Tag& tag, const std::string& key) {
  PathStack& ps = file_.path_stack();
  if (ps.owner != tag.number) ps.Clear();
  ps.owner = tag.number;
  std::uint32_t page = tag.Root();
  for (std::size_t depth = 0;; ++depth) {
    if (depth >= ps.levels.size() || ps.levels[depth].page != page) {
      ps.levels.resize(depth);
      if (!GetNode(tag, page)) return false;
    }
    PathLevel& level = ps.levels[depth];
    NodeView view = tag.View(level.node);
    int lo = 0, hi = view.Count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (tag.Compare(view.Key(mid), Bytes(key)) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    level.pos = lo;
    if (view.IsLeaf()) {
      ps.levels.resize(depth + 1);
      TV_INVARIANT(PathConsistent(tag), "a descent leaves the path from the root to a leaf");
      return true;
    }
    page = lo < view.Count() ? view.Pointer(lo) : view.Final();
  }
}

// From `page` (pushed below the current path) to its left-most or right-most leaf entry.
bool MdxIndex::DescendEdge(Tag& tag, std::uint32_t page, bool left) {
  PathStack& ps = file_.path_stack();
  for (;;) {
    if (!GetNode(tag, page)) return false;
    PathLevel& level = ps.levels.back();
    NodeView view = tag.View(level.node);
    int n = view.Count();
    if (view.IsLeaf()) {
      level.pos = left || n == 0 ? 0 : n - 1;
      TV_INVARIANT(PathConsistent(tag), "a descent leaves the path from the root to a leaf");
      return true;
    }
    level.pos = left ? 0 : n;
    page = level.pos < n ? view.Pointer(level.pos) : view.Final();
  }
}

Step MdxIndex::TakeEntry(Tag& tag) {
  PathLevel& leaf = file_.path_stack().levels.back();
  NodeView view = tag.View(leaf.node);
  TV_INVARIANT(PathConsistent(tag) && leaf.pos < view.Count(), "a step ends on an entry of the path's leaf");
  tag.current_key.assign(reinterpret_cast<const char*>(view.Key(leaf.pos)),
                         static_cast<std::size_t>(tag.key_length));
  tag.current_recno = view.Pointer(leaf.pos);
  SetEnds(tag, false, false);
  return Step::kEntry;
}

// One entry on from the current leaf position, crossing to the neighbouring
// leaf through the path. kEnd leaves the tag where it stood.
Step MdxIndex::StepFrom(Tag& tag, bool forward) {
  PathStack& ps = file_.path_stack();
  {
    PathLevel& leaf = ps.levels.back();
    int n = tag.View(leaf.node).Count();
    if (forward && leaf.pos + 1 < n) {
      ++leaf.pos;
      return TakeEntry(tag);
    }
    if (!forward && leaf.pos > 0 && n > 0) {
      leaf.pos = std::min(leaf.pos, n) - 1;
      return TakeEntry(tag);
    }
  }
  // Empty leaves (left by other programs) are crossed, at most one per block.
  const std::uint64_t limit = file_.size() / mdx::kBlockSize + 2;
  for (std::uint64_t crossed = 0; crossed <= limit; ++crossed) {
    int d = static_cast<int>(ps.levels.size()) - 2;
    for (; d >= 0; --d) {
      PathLevel& level = ps.levels[static_cast<std::size_t>(d)];
      int n = tag.View(level.node).Count();
      if (forward && level.pos < n) {
        ++level.pos;
        break;
      }
      if (!forward && level.pos > 0) {
        --level.pos;
        break;
      }
    }
    if (d < 0) return Step::kEnd;
    ps.levels.resize(static_cast<std::size_t>(d) + 1);
    PathLevel& level = ps.levels.back();
    NodeView view = tag.View(level.node);
    std::uint32_t child = level.pos < view.Count() ? view.Pointer(level.pos) : view.Final();
    if (!DescendEdge(tag, child, forward)) return Step::kError;
    if (tag.View(ps.levels.back().node).Count() > 0) return TakeEntry(tag);
  }
  Corrupted(tag, forward ? "_FindNextRec" : "_FindPriorRec");
  return Step::kError;
}

Step MdxIndex::Seek(Tag& tag, const std::string& key_in, bool& found) {
  found = false;
  if (tag.pending && !Settle(tag)) return Step::kError;
  if (tag.HiddenEmpty()) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  std::string key = FitKey(tag, key_in);
  if (!Descend(tag, key)) return Step::kError;
  PathStack& ps = file_.path_stack();
  PathLevel& leaf = ps.levels.back();
  int n = tag.View(leaf.node).Count();
  if (n == 0 && ps.levels.size() == 1) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  Step step = leaf.pos < n ? TakeEntry(tag) : StepFrom(tag, true);
  if (step == Step::kEnd) SetEnds(tag, false, true);
  if (step == Step::kEntry) found = tag.Compare(Bytes(tag.current_key), Bytes(key)) == 0;
  return step;
}

Step MdxIndex::SeekRecord(Tag& tag, const std::string& key_in, std::uint32_t recno, bool& found) {
  std::string key = FitKey(tag, key_in);
  bool equal = false;
  Step step = Seek(tag, key, equal);
  while (step == Step::kEntry && equal && tag.current_recno != recno) {
    step = StepFrom(tag, true);
    if (step == Step::kEnd) SetEnds(tag, false, true);
    equal = step == Step::kEntry && tag.Compare(Bytes(tag.current_key), Bytes(key)) == 0;
  }
  found = step == Step::kEntry && equal && tag.current_recno == recno;
  return step;
}

Step MdxIndex::SettleOnLeaf(Tag& tag, bool forward) {
  PathStack& ps = file_.path_stack();
  if (tag.View(ps.levels.back().node).Count() > 0) return TakeEntry(tag);
  Step step = ps.levels.size() == 1 ? Step::kEnd : StepFrom(tag, forward);
  if (step == Step::kEnd) SetEnds(tag, true, true);
  return step;
}

Step MdxIndex::First(Tag& tag) {
  if (tag.pending && !Settle(tag)) return Step::kError;
  if (tag.HiddenEmpty()) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  file_.path_stack().Clear();
  if (!DescendEdge(tag, tag.Root(), true)) return Step::kError;
  return SettleOnLeaf(tag, true);
}

Step MdxIndex::Last(Tag& tag) {
  if (tag.pending && !Settle(tag)) return Step::kError;
  if (tag.HiddenEmpty()) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  file_.path_stack().Clear();
  if (!DescendEdge(tag, tag.Root(), false)) return Step::kError;
  return SettleOnLeaf(tag, false);
}

// When another tag has used the path stack, the tag finds its own entry again.
Step MdxIndex::Reposition(Tag& tag, const char* operation) {
  PathStack& ps = file_.path_stack();
  if (ps.owner == tag.number && !ps.levels.empty()) return Step::kEntry;
  bool found = false;
  Step step = SeekRecord(tag, tag.current_key, tag.current_recno, found);
  if (step == Step::kError || found) return step;
  RaiseError(254, "Index file corrupted. " + tag.where + " [" + operation + "]");
  return Seek(tag, tag.current_key, found);
}

Step MdxIndex::Next(Tag& tag) {
  if (tag.pending && !Settle(tag)) return Step::kError;
  if (tag.HiddenEmpty()) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  if (tag.before_first) return First(tag);
  if (tag.after_last) return Step::kEnd;
  std::uint32_t recno = tag.current_recno;
  Step step = Reposition(tag, "_FindNextRec");
  if (step != Step::kEntry) return step;
  if (tag.current_recno != recno) return step;  // the lost entry's successor
  step = StepFrom(tag, true);
  if (step == Step::kEnd) tag.after_last = true;
  return step;
}

Step MdxIndex::Prior(Tag& tag) {
  if (tag.pending && !Settle(tag)) return Step::kError;
  if (tag.HiddenEmpty()) {
    SetEnds(tag, true, true);
    return Step::kEnd;
  }
  if (tag.after_last) return Last(tag);
  if (tag.before_first) return Step::kEnd;
  Step step = Reposition(tag, "_FindPriorRec");
  if (step == Step::kError) return step;
  if (step == Step::kEnd) return Last(tag);
  step = StepFrom(tag, false);
  if (step == Step::kEnd) tag.before_first = true;
  return step;
}

namespace {

struct Walk {
  MdxFile& file;
  Tag& tag;
  std::unordered_set<std::uint32_t> seen;
  std::string previous;
  std::uint64_t entries = 0;
  bool damaged = false;

  bool Bad() {
    damaged = true;
    return false;
  }

  bool Visit(std::uint32_t page, std::size_t depth, bool root) {
    if (depth >= kMaxDepth || page == 0 || !seen.insert(page).second) return Bad();
    Block node;
    if (!file.SeekAndRead(page, node, tag.where)) return false;
    NodeView view = tag.View(node);
    int n = view.Count();
    if (n > tag.max_keys) return Bad();
    if (view.IsLeaf()) {
      if (n == 0 && !root) return Bad();
      for (int i = 0; i < n; ++i) {
        if (!previous.empty() && tag.Compare(Bytes(previous), view.Key(i)) > 0) return Bad();
        previous.assign(reinterpret_cast<const char*>(view.Key(i)), static_cast<std::size_t>(tag.key_length));
      }
      entries += static_cast<std::uint64_t>(n);
      return true;
    }
    std::vector<std::uint32_t> children;
    for (int i = 0; i < n; ++i) children.push_back(view.Pointer(i));
    children.push_back(view.Final());
    for (std::uint32_t child : children) {
      if (!Visit(child, depth + 1, false)) return false;
    }
    return true;
  }
};

}  // namespace

bool MdxIndex::CheckTag(Tag& tag, std::uint64_t& entries) {
  if (tag.pending && !Settle(tag)) return false;
  Walk walk{file_, tag, {}, {}, 0, false};
  file_.path_stack().Clear();
  bool ok = walk.Visit(tag.Root(), 0, true);
  entries = walk.entries;
  if (walk.damaged) return Corrupted(tag, "CheckTag");
  return ok;
}

}  // namespace tv
