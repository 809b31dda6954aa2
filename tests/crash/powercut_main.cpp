// Power-cut test of the entry table. The kill test's writer (append with
// text, replace, delete, pack, memo pack, reindex, reopen without index) runs
// in this process on an engine whose file seam follows what has reached the
// disk (testkit::PowerCutModel). At chosen file operations the power is cut:
// the files as the disk would hold them go to a directory of their own, where
// the start-up recovery ("tips.$$$" renamed when "tips.dbt" is missing, open,
// pack) runs on a fresh engine, and the kill test's rules are checked:
//   - the table opens, and the pack succeeds;
//   - every entry whose operation had returned (its FlushDbf included) is
//     present with its keywords and text, no node id appears twice, nothing
//     unsaved appears (the operation under way may have happened or not);
//   - the index passes the check.
// One thing a cut may do that a kill cannot: tear a record under way, when it
// spans two pages of the disk and reaches it in part, or leave zeros where
// the file grew but the bytes never came. A record rewritten in place (a
// replace, with its memo changed) must come back whole all the same: the
// table's journal puts the saved version back (dbf/record_journal.h), so a
// torn replace fails the check; every entry whose last replace's FlushDbf
// returned holds that version, or the previous one while the replace was
// under way. The new records of an append or a batch under way were never
// saved; a torn one is counted, not failed. Any other record must be whole.
//
// The writer goes on after each cut as if nothing had happened. It runs in
// rounds: each round starts a new writer (open and pack, as the application
// starts) on the files that one cut of the previous round left, so that the
// recovery itself is cut too. The first --every file operations get a cut
// each; after them, one in --spread at random does, up to --cuts in all.
//
//   powercut_test [--cuts N] [--every N] [--spread N] [--seed S] [--dir DIR] [--keep] [--keep-going]
//   powercut_test ... --only K      the same run, checking cut K alone (and the carried ones)
//   powercut_test --cuts 20000 --every 5000      a long run
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/io_fault.h"
#include "common/power_cut.h"
#include "common/temp_dir.h"
#include "crash_model.h"
#include "crash_writer.h"
#include "engine.h"

namespace fs = std::filesystem;
using tv::testkit::DirImage;

namespace crash {
namespace {

struct Options {
  long cuts = 200;
  long every = 150;
  long spread = 20;
  std::uint64_t seed = 20261212;
  std::string dir;
  bool keep = false;
  long only = 0;
  bool keep_going = false;  // reports every failed cut instead of stopping at the first
};

struct Stats {
  long cuts = 0, rounds = 0, file_ops = 0, failed = 0;
  long torn = 0;  // new records of an append or batch under way that a cut tore
  RecoveryStats recovery;
  std::map<char, long> pending;  // kind of the operation under way at the cut
};

class PowerCutRun {
 public:
  explicit PowerCutRun(const Options& opt) : opt_(opt), work_(opt.dir + "/tips"), scratch_(opt.dir + "/cut") {
    fs::create_directories(work_);
    fs::create_directories(scratch_);
  }

  // One round; false once a check failed (with --keep-going: once the round
  // cannot be carried on from).
  bool Round() {
    const std::uint64_t round_seed = Mix(opt_.seed * 1000003u + static_cast<std::uint64_t>(stats_.rounds++));
    const int max_ops = 20 + static_cast<int>(round_seed % 60);
    std::string log;
    std::optional<DirImage> carry;
    Log carry_log;
    long ops = 0;
    bool ok = true;
    std::string why;
    if (!RenameMemoLeftover(work_, stats_.recovery, why))
      return std::fprintf(stderr, "%s\n", why.c_str()), false;
    {
      tv::ScopedEngine writer_engine;
      writer_engine.engine().errors.SetReportAtOnce(false);
      tv::testkit::PowerCutModel disk(work_);
      // Asked before each file write, flush, truncate and rename of the writer.
      tv::testkit::ScopedIoFault cutter([&](tv::IoOp, const std::string&) {
        ++ops;
        const std::uint64_t at = static_cast<std::uint64_t>(++stats_.file_ops);
        // The files the next round starts from: the state before one of this
        // round's operations, each as likely.
        if (Mix(round_seed ^ at) % static_cast<std::uint64_t>(ops) == 0) {
          carry = disk.PowerCut(Mix(round_seed + at));
          carry_log = ParseLog(log);
        }
        const bool cut = stats_.cuts < opt_.cuts &&
                         (stats_.file_ops <= opt_.every || Mix(opt_.seed + at) % opt_.spread == 0);
        if (!cut || (!ok && !opt_.keep_going)) return 0;
        const long k = ++stats_.cuts;
        if (opt_.only && k != opt_.only) return 0;
        const Log now = ParseLog(log);
        if (now.pending) ++stats_.pending[now.pending->kind];
        ok &= Check(disk.PowerCut(Mix(opt_.seed * 31 + static_cast<std::uint64_t>(k))), scratch_, now,
                    "cut " + std::to_string(k) + " (round " + std::to_string(stats_.rounds) +
                        ", file operation " + std::to_string(ops) + " of the round)",
                    k);
        return 0;
      });
      WriterHooks hooks;
      hooks.log = [&](const std::string& line) { log += line; };
      if (!RunWriterHere(work_, round_seed, max_ops, hooks)) {
        std::fprintf(stderr, "round %ld: the writer stopped: %s\n", stats_.rounds,
                     ParseLog(log).failure.c_str());
        ++stats_.failed;
        ok = false;
      }
    }
    if (!ok && !opt_.keep_going) return false;
    // The next round starts from the files the carried cut left, as they
    // are: its start-up (open and pack) is the recovery, and is cut too. The
    // table it must find is the one a recovery of a copy finds. A cut that
    // tore a record would leave it to the rounds after; the files the writer
    // left go on instead.
    DirImage next = carry ? *carry : tv::testkit::ReadImage(work_);
    int torn = 0;
    if (!Check(next, scratch_, carry_log, "the cut carried from round " + std::to_string(stats_.rounds), 0,
               &torn))
      return false;
    if (torn > 0) {
      next = tv::testkit::ReadImage(work_);
      if (!Check(next, scratch_, ParseLog(log),
                 "the files the writer left in round " + std::to_string(stats_.rounds), 0))
        return false;
    }
    base_.Reset(last_records_);
    tv::testkit::WriteImage(next, work_);
    return true;
  }

  bool Done() const { return stats_.cuts >= opt_.cuts; }
  const Stats& stats() const { return stats_; }
  const Model& model() const { return base_; }

 private:
  // The start-up after a cut: `image` in `dir`, recovered on a fresh engine
  // and checked against the round's model and `log`. `cut`: its number, 0
  // for the files a round starts from.
  bool Check(const DirImage& image, const std::string& dir, const Log& log, const std::string& what, long cut,
             int* torn_out = nullptr) {
    tv::testkit::WriteImage(image, dir);
    Model model = base_;
    for (const Op& op : log.done) model.Apply(op);
    tv::ScopedEngine fresh;
    fresh.engine().errors.SetReportAtOnce(false);
    std::string why;
    std::vector<std::string> problems;
    if (!Recover(dir, last_records_, stats_.recovery, why, &problems)) {
      problems.push_back(why);
    } else {
      int torn = 0;
      std::vector<std::string> more = model.Check(last_records_, log.pending, &torn);
      problems.insert(problems.end(), more.begin(), more.end());
      stats_.torn += torn;
      if (torn_out) *torn_out = torn;
    }
    if (problems.empty()) return true;
    if (++stats_.failed > 20) return false;  // enough said
    std::string under_way = "none";
    if (log.pending) under_way = log.pending->Line().substr(2, log.pending->Line().size() - 3);
    std::fprintf(stderr, "%s failed; operation under way: %s; %zu done in the round\n", what.c_str(),
                 under_way.c_str(), log.done.size());
    for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
    const std::string kept = opt_.dir + "/failed";
    fs::create_directories(kept);
    tv::testkit::WriteImage(image, kept);
    std::fprintf(stderr,
                 "the files at the cut are in %s; replay: powercut_test --seed %llu --every %ld --spread %ld "
                 "--cuts %ld%s\n",
                 kept.c_str(), static_cast<unsigned long long>(opt_.seed), opt_.every, opt_.spread, opt_.cuts,
                 cut ? (" --only " + std::to_string(cut)).c_str() : "");
    return false;
  }

  const Options& opt_;
  const std::string work_, scratch_;
  Stats stats_;
  Model base_;  // the table at the start of the round
  std::vector<Record> last_records_;
};

bool Parse(int argc, char** argv, Options& opt) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--cuts")
      opt.cuts = std::stol(value());
    else if (a == "--every")
      opt.every = std::stol(value());
    else if (a == "--spread")
      opt.spread = std::max(1L, std::stol(value()));
    else if (a == "--seed")
      opt.seed = std::stoull(value());
    else if (a == "--dir")
      opt.dir = value();
    else if (a == "--keep")
      opt.keep = true;
    else if (a == "--keep-going")
      opt.keep_going = true;
    else if (a == "--only")
      opt.only = std::stol(value());
    else
      return false;
  }
  return true;
}

}  // namespace
}  // namespace crash

int main(int argc, char** argv) {
  using namespace crash;
  Options opt;
  try {
    if (!Parse(argc, argv, opt)) throw std::invalid_argument("unknown option");
  } catch (const std::exception&) {
    std::fprintf(stderr,
                 "usage: powercut_test [--cuts N] [--every N] [--spread N] [--seed S] [--dir DIR] [--keep] "
                 "[--keep-going] [--only K]\n");
    return 2;
  }
  std::optional<tv::testkit::TempDir> own_dir;
  if (opt.dir.empty()) {
    // In memory where there is such a place: the model, not the disk, decides
    // what a flush keeps, and a real fsync only costs time.
    std::error_code ec;
    own_dir.emplace("tipvault-powercut-", fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "");
    opt.dir = own_dir->path();
    if (opt.keep) own_dir->Keep();
  }
  fs::create_directories(opt.dir);
  const auto start = std::chrono::steady_clock::now();
  PowerCutRun run(opt);
  while (!run.Done()) {
    if (!run.Round()) {
      if (own_dir) own_dir->Keep();
      return 1;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Stats& stats = run.stats();
  std::printf("%ld power cuts over %ld file operations in %ld rounds in %.1f s; entries at the end: %zu\n",
              stats.cuts, stats.file_ops, stats.rounds, secs, run.model().size());
  std::printf("operation under way at the cut:");
  for (const auto& [kind, n] : stats.pending) std::printf(" %c=%ld", kind, n);
  std::printf("\nmemo packs completed at open: %ld; tips.$$$ renamed: %ld; journals found at open: %ld\n",
              stats.recovery.memo_repairs, stats.recovery.dbt_renamed, stats.recovery.journals);
  std::printf("new records of an append or batch under way torn by the cut: %ld\n", stats.torn);
  if (stats.failed > 0) {
    std::printf("%ld cuts failed\n", stats.failed);
    if (own_dir) own_dir->Keep();
    return 1;
  }
  return 0;
}
