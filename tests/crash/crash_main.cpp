// Kill test of the entry table: a writer process changes the table through
// the table component (append with text, a batch of appends, replace,
// delete, pack, memo pack, reindex, reopen without index) and is killed
// with SIGKILL at a random moment, either by itself just before its n-th
// file write, flush, truncate or rename (exactly replayable), or by this
// process after a random delay.
// Each time, the start-up recovery runs ("tips.$$$" renamed when "tips.dbt"
// is missing, open, pack) and the table is checked:
//   - it opens, and the pack succeeds;
//   - every entry whose operation had returned is present with its keywords
//     and text, no node id appears twice, nothing unsaved appears (the
//     operation under way may have happened or not);
//   - "tvdbf check" passes on the index.
// The files carry over from one kill to the next.
//
//   crash_test [--kills N] [--seed S] [--timer-share PERCENT] [--dir DIR] [--keep]
//   crash_test --from DIR --iteration-seed X      replays one failed kill
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/temp_dir.h"
#include "common/tool_run.h"
#include "crash_model.h"
#include "crash_writer.h"
#include "engine.h"

namespace fs = std::filesystem;

namespace crash {
namespace {

struct Options {
  long kills = 100;
  std::uint64_t seed = 20261211;
  int timer_share = 30;  // percent of kills by a timer instead of at an I/O call
  std::string dir;
  bool keep = false;
  std::string from;
  std::uint64_t iteration_seed = 0;
  bool replay = false;
};

struct Stats {
  long io_kills = 0, timer_kills = 0, finished = 0;
  RecoveryStats recovery;
  std::map<char, long> pending;  // kind of the operation under way at the kill
};

const char* kFiles[] = {"tips.dbf", "tips.dbt", "tips.mdx", "tips.$$$"};

void CopyFiles(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const char* f : kFiles) {
    fs::remove(to + "/" + f);
    if (fs::exists(from + "/" + f)) fs::copy_file(from + "/" + f, to + "/" + f);
  }
}

// Runs "tvdbf check" on the table; its output goes to `out`.
bool ToolCheck(const std::string& dir, std::string& out) {
  const tv::testkit::ToolRun run = tv::testkit::RunTvdbf("check " + tv::testkit::Quoted(dir + "/tips.dbf"));
  out = run.out;
  return run.status == 0;
}

std::string Describe(const std::optional<Op>& op) {
  if (!op) return "none";
  std::string line = op->Line();
  return line.substr(2, line.size() - 3);
}

// One kill: the writer from the current files, the recovery, the checks.
bool Iteration(const Options& opt, std::uint64_t iseed, Model& model, Stats& stats) {
  const std::string& dir = opt.dir;
  CopyFiles(dir, dir + "/start");
  const bool timer = static_cast<int>(Mix(iseed) % 100) < opt.timer_share;
  // Every kind of operation is hit as often; inside it, the n-th I/O call is
  // spread evenly on a log scale, so that the few calls of an append and the
  // thousands of a pack with its memo pack and index build all get their turn.
  static const char kKinds[] = "SARXPMIOL";
  const char kind = kKinds[Mix(iseed + 1) % 9];
  const int skip = kind == 'S' ? 0 : static_cast<int>(Mix(iseed + 3) % 3);
  const long kill_at =
      static_cast<long>(std::exp(static_cast<double>(Mix(iseed + 4) % 10000) / 10000.0 * std::log(3000.0)));
  const auto delay = std::chrono::microseconds(Mix(iseed + 2) % 250000);
  const std::string log = dir + "/writer.log";
  fs::remove(log);  // a writer killed before it opens its log must not leave the last one

  pid_t pid = fork();
  if (pid < 0) return std::perror("fork"), false;
  if (pid == 0) RunWriter(dir, iseed, timer ? 0 : kind, skip, kill_at, log, 5000);
  if (timer) {
    usleep(static_cast<useconds_t>(delay.count()));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (timer)
    ++stats.timer_kills;
  else
    ++stats.io_kills;

  Log ops = ReadLog(log);
  std::string why;
  std::vector<Record> records;
  bool ok = true;
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) != 0) {
      why = "writer stopped with status " + std::to_string(WEXITSTATUS(status)) + ": " + ops.failure;
      ok = false;
    } else {
      ++stats.finished;
    }
  }
  for (const Op& op : ops.done) model.Apply(op);
  if (ok && ops.pending) ++stats.pending[ops.pending->kind];
  if (ok) ok = Recover(dir, records, stats.recovery, why);
  std::vector<std::string> problems;
  if (ok) problems = model.Check(records, ops.pending);
  std::string check_out;
  if (ok && problems.empty() && !ToolCheck(dir, check_out)) problems.push_back("tvdbf check: " + check_out);
  if (!ok) problems.push_back(why);
  if (!problems.empty()) {
    std::fprintf(
        stderr, "kill with iteration seed %llu (%s) failed; operation under way: %s; %zu done\n",
        static_cast<unsigned long long>(iseed),
        timer ? ("timer " + std::to_string(delay.count()) + " us").c_str()
              : ("at I/O call " + std::to_string(kill_at) + " of " + kind + " #" + std::to_string(skip + 1))
                    .c_str(),
        Describe(ops.pending).c_str(), ops.done.size());
    for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
    std::fprintf(stderr, "files kept in %s; replay: crash_test --from %s/start --iteration-seed %llu\n",
                 dir.c_str(), dir.c_str(), static_cast<unsigned long long>(iseed));
    return false;
  }
  model.Reset(records);
  return true;
}

bool Parse(int argc, char** argv, Options& opt) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--kills")
      opt.kills = std::stol(value());
    else if (a == "--seed")
      opt.seed = std::stoull(value());
    else if (a == "--timer-share")
      opt.timer_share = std::stoi(value());
    else if (a == "--dir")
      opt.dir = value();
    else if (a == "--keep")
      opt.keep = true;
    else if (a == "--from")
      opt.from = value();
    else if (a == "--iteration-seed")
      opt.iteration_seed = std::stoull(value()), opt.replay = true;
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
                 "usage: crash_test [--kills N] [--seed S] [--timer-share PERCENT] [--dir DIR] [--keep]\n"
                 "       crash_test --from DIR --iteration-seed X\n");
    return 2;
  }
  // A directory of our own goes when the run passes (unless --keep); after a
  // failure its files stay to look at.
  std::optional<tv::testkit::TempDir> own_dir;
  if (opt.dir.empty()) {
    own_dir.emplace("tipvault-crash-");
    opt.dir = own_dir->path();
    if (opt.keep) own_dir->Keep();
  }
  const auto fail = [&] {
    if (own_dir) own_dir->Keep();
    return 1;
  };
  fs::create_directories(opt.dir);
  tv::Eng().errors.SetReportAtOnce(false);
  Model model;
  Stats stats;
  if (!opt.from.empty()) {
    CopyFiles(opt.from, opt.dir);
    std::vector<Record> records;
    std::string why;
    if (!Recover(opt.dir, records, stats.recovery, why))
      return std::fprintf(stderr, "%s\n", why.c_str()), fail();
    model.Reset(records);
  }
  const auto start = std::chrono::steady_clock::now();
  const long kills = opt.replay ? 1 : opt.kills;
  for (long k = 0; k < kills; ++k) {
    std::uint64_t iseed =
        opt.replay ? opt.iteration_seed : Mix(opt.seed * 1000003u + static_cast<std::uint64_t>(k));
    if (!Iteration(opt, iseed, model, stats)) return fail();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%ld kills (%ld at an I/O call, %ld by timer, %ld writers finished) in %.1f s; "
      "entries at the end: %zu, blank records: %d\n",
      kills, stats.io_kills, stats.timer_kills, stats.finished, secs, model.size(), model.blanks());
  std::printf("operation under way at the kill:");
  for (const auto& [kind, n] : stats.pending) std::printf(" %c=%ld", kind, n);
  std::printf("\nmemo packs completed at open: %ld; tips.$$$ renamed: %ld\n", stats.recovery.memo_repairs,
              stats.recovery.dbt_renamed);
  // Temporary files that kills left behind (a later build or pack replaces
  // the fixed-name ones; index builds use unique names).
  long strays = 0;
  for (const auto& e : fs::directory_iterator(opt.dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name.rfind("tips.", 0) == 0 && name != "tips.dbf" && name != "tips.dbt" &&
        name != "tips.mdx")
      ++strays;
  }
  std::printf("temporary files left in the directory: %ld\n", strays);
  return 0;
}
