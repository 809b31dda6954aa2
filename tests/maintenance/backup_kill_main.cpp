// Kill test of a backup in progress: a child process writes backup sets of a
// large table over and over and is killed at random moments; after each kill
// every set that counts as good must hold whole copies of the data files.
//
// usage: backup_kill_test [--kills N] [--seed S] [--tips T]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "backup_fixture.h"
#include "common/temp_dir.h"
#include "engine.h"

namespace {

using tv::backup::Day;
using tv::backup::kMembers;

int Fail(const std::string& what, tv::testkit::TempDir& dir) {
  dir.Keep();
  std::fprintf(stderr, "FAIL: %s (files kept in %s)\n", what.c_str(), dir.path().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 60, tips = 3000;
  unsigned seed = 20261213;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--kills")) kills = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    if (!std::strcmp(argv[i], "--tips")) tips = std::atoi(argv[i + 1]);
  }
  tv::ReportAtOnceScope quiet(tv::Eng().errors, false);
  tv::testkit::TempDir dir("tvbackupkill");
  tvtest::MakeDataFiles(dir.path(), tips, 700);
  std::vector<tvtest::Bytes> sources;
  for (const auto& m : kMembers) sources.push_back(tvtest::ReadBytes(dir / m.source));

  // How long one set takes, to spread the kills over a whole run.
  const auto start = std::chrono::steady_clock::now();
  const Day first{2026, 1, 1};
  if (tvtest::WriteSet(dir.path(), first, tips) != tv::backup::SetState::Good)
    return Fail("a set written without interruption is not good", dir);
  const auto run_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();

  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, run_us * 3 / 2 + 1000);
  int good_seen = 0, not_good_seen = 0;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Sets of one day after another, and again the same day.
      for (int run = 0;; ++run) tvtest::WriteSet(dir.path(), Day{2026, 2, 1 + run % 3}, tips);
    }
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    for (const tv::backup::SetInfo& set : tv::backup::ListSets(dir.path())) {
      if (set.state != tv::backup::SetState::Good) {
        ++not_good_seen;
        continue;
      }
      ++good_seen;
      for (std::size_t i = 0; i < std::size(kMembers); ++i) {
        const std::string copy = dir / tv::backup::CopyName(kMembers[i].stem, set.suffix);
        if (tvtest::ReadBytes(copy) != sources[i])
          return Fail("kill " + std::to_string(k) + ": " + copy + " counts as good but is not whole", dir);
      }
    }
  }
  // What a kill left never stops the next run.
  if (tvtest::WriteSet(dir.path(), Day{2026, 2, 1}, tips) != tv::backup::SetState::Good)
    return Fail("a run after the kills is not good", dir);
  std::printf("%d kills (a set takes %ld us): %d good sets whole, %d sets not counted good\n", kills,
              static_cast<long>(run_us), good_seen, not_good_seen);
  return 0;
}
