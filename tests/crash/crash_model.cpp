/*
 * Holds the crash tests' shared logic: the entry table's settings, the content each entry must
 * have, reading the writer's log, start-up recovery and the model that recovered records are
 * checked against. Text and keywords come from a hash of id and version, so a check can recompute
 * what any version must hold. ParseLog splits the log into completed operations and the one under
 * way. Recover renames the memo leftover, opens, packs and reads every live record. A caller
 * applies the completed operations to a base Model, then calls Check with the pending one; Reset
 * takes a new base from records that passed.
 */
#include "crash_model.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "component/tzdbf.h"
#include "engine.h"
#include "index/index_ops.h"
#include "io/file.h"
#include "store/entry.h"
#include "util/text.h"

namespace crash {

// The writer and the recovery both configure the table here, so each opens the same file with the
// same fields, index tags and options.
void ConfigureEntryTable(tv::TTzDbf& t, const std::string& dir) {
  t.SetDbfFileName(dir + "/tips.dbf");
  t.DbfFields = tv::EntryTableFields();
  t.IndexList = tv::EntryTableTags();
  t.CreateIndex = tv::TCreateIndex::ciNotFound;
  t.SetExclusive(true);
  t.SetHideDeletedRecs(true);
  t.AutoFixRecCount = true;
  t.TableLanguage = tv::TTableLanguage::tlOem;
  t.ShowProgress = false;
  t.OnNotice = [](const std::string&) {};
}

// A pure function of `x`: the same id and version always seed the same text. The writer's
// generator feeds each result back in as the next input.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string Keywords(int id, int ver) {
  return "n" + std::to_string(id) + "v" + std::to_string(ver);
}

// Example: id 15 gets parent 1, and every multiple of 7 gets 0.
int ParentOf(int id) {
  return id % 7;
}

// The round trip rejects what sscanf alone would accept. "n05v2" and "n5v2x" both scan as 5 and 2,
// but Keywords(5, 2) is "n5v2", so they return false.
bool ParseKeywords(const std::string& keywords, int& id, int& ver) {
  return std::sscanf(keywords.c_str(), "n%dv%d", &id, &ver) == 2 && Keywords(id, ver) == keywords;
}

// Lengths around the block boundaries, short and multi-block texts, and now
// and then none; letters of both code pages and line breaks.
std::string Text(int id, int ver) {
  // The low bits pick the case: 2 in 20 empty, 2 in 20 a boundary length, 1 in 20 from 5000 to
  // 8999, the rest 1..80 or 1..2500 by parity. The bits above 8 pick the length. Example: h % 20
  // == 4 and (h >> 8) % 4000 == 123 give 5123.
  std::uint64_t h = Mix(static_cast<std::uint64_t>(id) * 1000003u + static_cast<std::uint64_t>(ver));
  static const std::size_t kBoundary[] = {503, 504, 505, 1016, 1017, 32767};
  std::size_t length;
  switch (h % 20) {
    case 0:
    case 1:
      length = 0;
      break;
    case 2:
    case 3:
      length = kBoundary[(h >> 8) % 6];
      break;
    case 4:
      length = 5000 + (h >> 8) % 4000;
      break;
    default:
      length = 1 + (h >> 8) % (h % 2 ? 80 : 2500);
  }
  // `sizeof kChars - 1` leaves out the terminating NUL, so it is never chosen. Each character
  // re-mixes h.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz ABC0123456789\r\n\xE9\xFC\xC4\xDF";
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    h = Mix(h);
    text[i] = kChars[h % (sizeof kChars - 1)];
  }
  return text;
}

// Only A, R, X and L carry an id, and only A, R and L a version. For example {'R', 3, 2} gives "B
// R 3 2\n", {'X', 0} gives "B X 0\n" and {'P'} gives "B P\n".
std::string Op::Line() const {
  std::string line = std::string("B ") + kind;
  if (kind == 'A' || kind == 'R' || kind == 'X' || kind == 'L') line += " " + std::to_string(id);
  if (kind == 'A' || kind == 'R' || kind == 'L') line += " " + std::to_string(ver);
  return line + "\n";
}

Log ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ParseLog(std::string((std::istreambuf_iterator<char>(in)), {}));
}

// A "B" line replaces any earlier pending operation. "D" moves the pending one to `done` and is
// ignored when none is pending. For "B P", id and ver are not read and stay 0.
Log ParseLog(const std::string& all) {
  Log log;
  std::size_t at = 0;
  while (true) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) break;  // a torn last line: never written whole
    std::string line = all.substr(at, end - at);
    at = end + 1;
    if (line == "D") {
      if (log.pending) log.done.push_back(*log.pending);
      log.pending.reset();
    } else if (line.rfind("B ", 0) == 0 && line.size() >= 3) {
      Op op;
      op.kind = line[2];
      std::istringstream rest(line.substr(3));
      rest >> op.id >> op.ver;
      log.pending = op;
    } else if (line.rfind("F ", 0) == 0) {
      log.failure = line.substr(2);
    }
  }
  return log;
}

// The count rises before the rename, so a failed rename is counted too. When both files exist,
// tips.$$$ is left alone.
bool RenameMemoLeftover(const std::string& dir, RecoveryStats& stats, std::string& why) {
  namespace fs = std::filesystem;
  const std::string dbt = dir + "/tips.dbt", tmp = dir + "/tips.$$$";
  if (!fs::exists(dbt) && fs::exists(tmp)) {
    ++stats.dbt_renamed;
    if (std::rename(tmp.c_str(), dbt.c_str()) != 0 || !tv::SyncDirectory(dbt))
      return why = "cannot rename tips.$$$", false;
  }
  return true;
}

bool Recover(const std::string& dir, std::vector<Record>& records, RecoveryStats& stats, std::string& why,
             std::vector<std::string>* index_problems) {
  if (!RenameMemoLeftover(dir, stats, why)) return false;
  const std::string dbt = dir + "/tips.dbt";
  {
    // Counts a memo repair when bytes 4 to 7 of tips.dbt read as "TVPK". A short or missing file
    // fails the read and counts nothing.
    char mark[4] = {};
    std::ifstream in(dbt, std::ios::binary);
    if (in.seekg(4).read(mark, 4) && std::memcmp(mark, "TVPK", 4) == 0) ++stats.memo_repairs;
  }
  {
    std::error_code ec;
    // A missing journal sets `ec` and returns the all-ones size, which passes `> 0`; only `!ec`
    // excludes it.
    if (std::filesystem::file_size(dir + "/tips.dbf.journal", ec) > 0 && !ec) ++stats.journals;
  }
  // On a failed return, `records` holds the records read up to that point.
  records.clear();
  tv::TTzDbf tips("tips");
  ConfigureEntryTable(tips, dir);
  try {
    tips.Open();
    // The pack runs before the reads, so the record numbers gathered are those after the pack.
    if (!tips.Pack()) return why = "start-up pack failed: " + tv::Eng().errors.TakeMessage(), false;
    const std::int32_t count = tips.RecCount();
    // The loop moves only through Skip, so a failing Skip ends in false instead of looping.
    for (tips.GoTop(); !tips.Eof();) {
      Record r;
      r.recno = tips.RecNo();
      r.nodeid = tips.FieldGetInt("nodeid");
      r.parentid = tips.FieldGetInt("parentid");
      r.keywords = tv::RTrim(tips.FieldGet("keywords"));
      r.text = tips.FieldGet("info");
      records.push_back(std::move(r));
      if (!tips.Skip(1)) return why = "skip failed: " + tv::Eng().errors.TakeMessage(), false;
    }
    if (static_cast<std::size_t>(count) != records.size())
      return why = std::to_string(count) + " records after the pack, " + std::to_string(records.size()) +
                   " of them visible",
             false;
    // The table's area is the current one after the reads above.
    if (index_problems && !tv::CheckIndex(*index_problems))
      return why = "index check failed: " + tv::Eng().errors.TakeMessage(), false;
    // Reached only on success; early returns leave the close to the table's destructor.
    tips.Close();
  } catch (const std::exception& e) {
    return why = std::string("start-up open failed: ") + e.what(), false;
  }
  return true;
}

// A and R both set the version. L sets ids id..id+ver-1 to version 1, e.g. "L 10 3" gives 10, 11
// and 12. P, M, I, O and S change nothing.
void Model::Apply(const Op& op) {
  switch (op.kind) {
    case 'A':
      versions_[op.id] = op.ver;
      break;
    case 'R':
      versions_[op.id] = op.ver;
      break;
    case 'L':
      for (int id = op.id; id < op.id + op.ver; ++id) versions_[id] = 1;
      break;
    case 'X':
      if (op.id == 0)
        --blanks_;
      else
        versions_.erase(op.id);
      break;
    default:
      break;
  }
}

std::vector<std::string> Model::Check(const std::vector<Record>& records, const std::optional<Op>& pending,
                                      int* torn) const {
  std::vector<std::string> problems;
  auto pending_is = [&](char kind, int id) { return pending && pending->kind == kind && pending->id == id; };
  auto holds = [](const Record& r, int id, int ver) {
    return r.nodeid == id && r.keywords == Keywords(id, ver) && r.text == Text(id, ver) &&
           r.parentid == ParentOf(id);
  };
  // The records a pending append (the last one), batch (those after every
  // saved entry) or replace (its entry's) was writing.
  int last = 0, last_saved = 0;
  // `last` is the highest record number, and `last_saved` the highest one holding a saved version.
  // With records 1..6 where 4 is the last saved, a pending L was writing 5 and 6.
  for (const Record& r : records) {
    last = std::max(last, r.recno);
    auto saved = versions_.find(r.nodeid);
    if (saved != versions_.end() && holds(r, r.nodeid, saved->second))
      last_saved = std::max(last_saved, r.recno);
  }
  auto written_by_pending = [&](const Record& r) {
    if (!pending) return false;
    switch (pending->kind) {
      case 'A':
        return r.recno == last;
      case 'L':
        return r.recno > last_saved;
      case 'R':
        return r.nodeid == pending->id;
      default:
        return false;
    }
  };
  // Such a record holding neither what it held before nor what was written
  // (nor, for an append, the blank record it starts as).
  auto torn_record = [&](const Record& r) {
    // Without `torn`, no record counts as torn, and every record gets the full checks below.
    if (!torn || !written_by_pending(r)) return false;
    auto saved = versions_.find(r.nodeid);
    const bool written =
        pending->kind == 'L'
            ? r.nodeid >= pending->id && r.nodeid < pending->id + pending->ver && holds(r, r.nodeid, 1)
            : holds(r, pending->id, pending->ver);
    // A pending append's record may also still be the blank that AppendBlank created, with node id
    // 0 and no text.
    return !written && !(saved != versions_.end() && holds(r, r.nodeid, saved->second)) &&
           !(pending->kind == 'A' && r.nodeid == 0 && r.keywords.empty() && r.text.empty());
  };
  std::set<int> seen;
  int blanks = 0;
  for (const Record& r : records) {
    const std::string where =
        "record " + std::to_string(r.recno) + " (node " + std::to_string(r.nodeid) + "): ";
    // A torn replace is a problem. A torn append or batch record is only counted, and no further
    // check applies to it.
    if (torn_record(r)) {
      // The journal puts a torn replace back: the saved version must be there.
      if (pending->kind == 'R')
        problems.push_back(where + "torn by the replace under way: neither version " +
                           std::to_string(pending->ver - 1) + " nor " + std::to_string(pending->ver));
      else
        ++*torn;
      if (pending->kind == 'R' && !seen.insert(r.nodeid).second) problems.push_back(where + "appears twice");
      continue;
    }
    if (r.nodeid == 0) {
      ++blanks;
      if (!r.keywords.empty() || !r.text.empty()) problems.push_back(where + "a blank record holds text");
      continue;
    }
    if (!seen.insert(r.nodeid).second) problems.push_back(where + "appears twice");
    int id = 0, ver = 0;
    // Keywords that do not parse, or name another node, skip the text, parent and version checks.
    if (!ParseKeywords(r.keywords, id, ver) || id != r.nodeid) {
      problems.push_back(where + "keywords \"" + r.keywords + "\" do not belong to it");
      continue;
    }
    if (r.text != Text(id, ver))
      problems.push_back(where + "text is not that of version " + std::to_string(ver));
    if (r.parentid != ParentOf(id)) problems.push_back(where + "wrong parent id");
    auto it = versions_.find(id);
    bool ok = false;
    // A saved entry may hold the pending replace's new version. An unsaved one may hold a pending
    // append's version, or version 1 within a pending batch's range.
    if (it != versions_.end())
      ok = ver == it->second || (pending_is('R', id) && pending->ver == ver);
    else
      ok = (pending_is('A', id) && pending->ver == ver) ||
           (pending && pending->kind == 'L' && id >= pending->id && id < pending->id + pending->ver &&
            ver == 1);
    if (!ok) problems.push_back(where + "holds version " + std::to_string(ver) + ", which was never saved");
  }
  for (const auto& [id, ver] : versions_) {
    // An entry may be missing only while a delete of that very id is pending.
    if (!seen.count(id) && !pending_is('X', id))
      problems.push_back("node " + std::to_string(id) + " (version " + std::to_string(ver) + ") is lost");
  }
  // A pending append may leave one extra blank, and a pending delete of a blank one fewer.
  bool blanks_ok = blanks == blanks_ || (pending && pending->kind == 'A' && blanks == blanks_ + 1) ||
                   (pending_is('X', 0) && blanks == blanks_ - 1);
  if (!blanks_ok)
    problems.push_back(std::to_string(blanks) + " blank records where " + std::to_string(blanks_) +
                       " were left");
  return problems;
}

void Model::Reset(const std::vector<Record>& records) {
  versions_.clear();
  blanks_ = 0;
  // Records whose keywords do not parse are left out of the versions and the blank count alike.
  for (const Record& r : records) {
    int id = 0, ver = 0;
    if (r.nodeid == 0)
      ++blanks_;
    else if (ParseKeywords(r.keywords, id, ver))
      versions_[id] = ver;
  }
}

}  // namespace crash
