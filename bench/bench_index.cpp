// The entry table's production index (NODEID, PARENTID, LIST) at scale:
//   build    MakeIndex of the three tags over RECORDS records; baseline: the
//            same (key, record number) pairs of the three tags put in order
//            by std::sort with the tags' own key comparison
//   seek     RECORDS random node ids with Find on NODEID; baseline: the same
//            ids sought with std::lower_bound in a sorted vector
//   append   RECORDS / 10 records appended with all three tags kept current;
//            baseline: the same appends to the table without its index
//   rewrite  the parent id of RECORDS / 10 random records replaced (PARENTID
//            entries move); baseline: the same replaces without the index
// Each run starts from a fresh copy of one generated table. Prints medians
// over the runs and each operation's ratio to its baseline.
//   bench_index [DIRECTORY] [RECORDS] [RUNS]
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/median.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "index/index_ops.h"
#include "index/keys.h"
#include "util/dates.h"

using tvbench::Median;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

bool Fail(const char* what) {
  std::fprintf(stderr, "%s failed: %s\n", what, tv::Eng().errors.TakeMessage().c_str());
  return false;
}

// The generated values of record i (1-based): node ids in append order,
// parent ids and keywords scattered.
long ParentOf(std::uint32_t i) {
  return static_cast<long>((i * 2654435761u) % 100003u);
}
std::string KeywordOf(std::uint32_t i) {
  static const char* words[] = {"qt",   "cmake", "grep", "bash", "sed",    "awk",  "git",  "rsync",
                                "make", "gdb",   "perf", "zsh",  "python", "perl", "curl", "ssh"};
  std::uint32_t h = i * 2246822519u;
  return std::string(words[h >> 28]) + " " + words[(h >> 24) & 15] + " " + std::to_string(h % 99991u);
}

void SetEntry(std::uint32_t i, long parent, long node, const std::string& day) {
  tv::ClearRecord();
  tv::SetFieldNumber(1, static_cast<double>(parent));
  tv::SetFieldNumber(2, static_cast<double>(node));
  tv::SetFieldText(3, KeywordOf(i));
  tv::SetFieldBool(4, true);
  tv::SetFieldText(7, "N");
  tv::SetFieldText(8, "09.12.2026 10:00:00");
  tv::SetFieldText(10, day);
}

bool Open(const std::string& path) {
  tv::UseRequest request;
  request.path = path;
  request.exclusive = true;
  request.oem = true;
  return tv::UseTable(request) || Fail("UseTable");
}

bool Generate(const std::string& path, std::uint32_t records) {
  std::vector<tv::FieldSpec> fields = {
      {"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}, {"is_tip", 'L', 1, 0},
      {"is_folder", 'L', 1, 0}, {"is_html", 'L', 1, 0}, {"favourite", 'C', 1, 0}, {"ctime", 'C', 25, 0},
      {"info", 'M', 10, 0},     {"faccess", 'D', 8, 0}};
  if (!tv::CreateDbf(path, 10, fields)) return Fail("CreateDbf");
  if (!Open(path)) return false;
  const std::string day = tv::DateFromDToS("20261209");
  for (std::uint32_t i = 1; i <= records; ++i) {
    SetEntry(i, ParentOf(i), static_cast<long>(i), day);
    if (!tv::Append()) return Fail("Append");
  }
  return (tv::FlushDbf() && tv::CloseArea()) || Fail("close");
}

bool CopyTable(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  auto stem = [](const std::string& p) { return p.substr(0, p.size() - 4); };
  fs::remove(stem(to) + ".mdx", ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::copy_file(stem(from) + ".dbt", stem(to) + ".dbt", fs::copy_options::overwrite_existing, ec);
  return !ec || Fail("copy");
}

// The baseline of the build: the three tags' pairs sorted by std::sort.
template <int N>
struct Pair {
  std::array<unsigned char, N> key;
  std::uint32_t recno;
};

template <int N>
double SortSeconds(tv::KeyType type, std::uint32_t records, std::string (*key_of)(std::uint32_t)) {
  std::vector<Pair<N>> pairs(records);
  for (std::uint32_t i = 1; i <= records; ++i) {
    std::string key = key_of(i);
    std::memcpy(pairs[i - 1].key.data(), key.data(), N);
    pairs[i - 1].recno = i;
  }
  auto start = Clock::now();
  std::sort(pairs.begin(), pairs.end(), [type](const Pair<N>& a, const Pair<N>& b) {
    int c = tv::CompareKeys(type, false, a.key.data(), b.key.data(), N);
    return c < 0 || (c == 0 && a.recno < b.recno);
  });
  return Seconds(start);
}

std::string NodeKey(std::uint32_t i) {
  return tv::NumericKey(std::to_string(i), 0);
}
std::string ParentKey(std::uint32_t i) {
  return tv::NumericKey(std::to_string(ParentOf(i)), 0);
}
std::string ListKey(std::uint32_t i) {
  std::string k = KeywordOf(i);
  return k + std::string(60 - k.size(), ' ');
}

struct Times {
  std::vector<double> build, sort, seek, seek_base, append, append_base, rewrite, rewrite_base;
};

bool Run(const std::string& pristine, const std::string& work, std::uint32_t records, int run, Times& t) {
  const std::uint32_t changes = records / 10;
  const std::string day = tv::DateFromDToS("20261209");
  const std::vector<std::string> list = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "",
                                         "LIST,F,F,keywords", ""};
  std::mt19937 rng(static_cast<unsigned>(run + 1));

  // Build.
  if (!CopyTable(pristine, work) || !Open(work)) return false;
  auto start = Clock::now();
  if (!tv::MakeIndex(tv::ParseIndexList(list), "")) return Fail("MakeIndex");
  t.build.push_back(Seconds(start));
  t.sort.push_back(SortSeconds<12>(tv::KeyType::kNumeric, records, NodeKey) +
                   SortSeconds<12>(tv::KeyType::kNumeric, records, ParentKey) +
                   SortSeconds<60>(tv::KeyType::kChar, records, ListKey));

  // Seek.
  if (!tv::SetIndexTo("") || !tv::SetOrderToTag("NODEID")) return Fail("SetIndexTo");
  std::vector<std::string> ids(records);
  for (std::string& id : ids) id = std::to_string(1 + rng() % records);
  std::uint32_t found = 0;
  start = Clock::now();
  for (const std::string& id : ids) found += tv::Find(id);
  t.seek.push_back(Seconds(start));
  if (found != records) return Fail("Find (ids not all found)");
  {
    std::vector<std::string> sorted(records);
    for (std::uint32_t i = 0; i < records; ++i) sorted[i] = NodeKey(i + 1);
    std::sort(sorted.begin(), sorted.end());  // byte order is enough for a lookup table
    std::uint32_t hits = 0;
    start = Clock::now();
    for (const std::string& id : ids) {
      std::string key = tv::NumericKey(id, 0);
      hits += std::binary_search(sorted.begin(), sorted.end(), key);
    }
    t.seek_base.push_back(Seconds(start));
    if (hits != records) return Fail("lower_bound baseline");
  }

  // Append with the three tags kept current, then rewrite parent ids.
  auto appends = [&] {
    for (std::uint32_t i = 1; i <= changes; ++i) {
      SetEntry(records + i, ParentOf(records + i), static_cast<long>(records + i), day);
      if (!tv::Append()) return Fail("Append");
    }
    return true;
  };
  std::vector<std::int32_t> targets(changes);
  for (std::int32_t& r : targets) r = static_cast<std::int32_t>(1 + rng() % records);
  auto rewrites = [&] {
    for (std::int32_t r : targets) {
      if (!tv::Go(r)) return Fail("Go");
      tv::SetFieldNumber(1, static_cast<double>(rng() % 100003u));
      if (!tv::Replace()) return Fail("Replace");
    }
    return true;
  };
  start = Clock::now();
  if (!appends()) return false;
  t.append.push_back(Seconds(start));
  start = Clock::now();
  if (!rewrites()) return false;
  t.rewrite.push_back(Seconds(start));
  std::vector<std::string> problems;
  if (run == 0 && (!tv::CheckIndex(problems) || !problems.empty())) return Fail("CheckIndex");
  if (!tv::FlushDbf() || !tv::CloseArea()) return Fail("close");

  // The same appends and rewrites without an index.
  if (!CopyTable(pristine, work) || !Open(work)) return false;
  start = Clock::now();
  if (!appends()) return false;
  t.append_base.push_back(Seconds(start));
  start = Clock::now();
  if (!rewrites()) return false;
  t.rewrite_base.push_back(Seconds(start));
  return (tv::FlushDbf() && tv::CloseArea()) || Fail("close");
}

void Report(const char* name, const std::vector<double>& op, const char* base_name,
            const std::vector<double>& base, std::uint32_t count) {
  std::printf("%-8s median %8.3f s  (%9.0f /s)   %-12s median %8.3f s   ratio %.2f\n", name, Median(op),
              count / Median(op), base_name, Median(base), Median(op) / Median(base));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  const auto records = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 1000000);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  tv::Eng().errors.SetReportAtOnce(false);
  tv::SetCenturyOn();
  const std::string base = dir + "/bench_index_" + std::to_string(getpid());
  const std::string pristine = base + "_src.dbf", work = base + ".dbf";
  if (!Generate(pristine, records)) return 1;
  Times t;
  for (int run = 0; run < runs; ++run)
    if (!Run(pristine, work, records, run, t)) return 1;
  std::printf("records %u, runs %d, changes %u\n", records, runs, records / 10);
  Report("build", t.build, "std::sort", t.sort, records);
  Report("seek", t.seek, "lower_bound", t.seek_base, records);
  Report("append", t.append, "no index", t.append_base, records / 10);
  Report("rewrite", t.rewrite, "no index", t.rewrite_base, records / 10);
  for (const char* ext : {"_src.dbf", "_src.dbt", ".dbf", ".dbt", ".mdx"}) std::remove((base + ext).c_str());
  return 0;
}
