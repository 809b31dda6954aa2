// Start-up to the first shown entry, through the real main window (Tmainform)
// on the offscreen platform, for generated entry tables (bench/common: about
// 10 % folders, nested; tips of 200 bytes to 4 KB, 15 % HTML). Every run
// starts in a fresh copy of the data files in WORK_DIR:
//   table    no cache file: open, pack (which rebuilds the index), the tree
//            built from the table, the cache file written, the first entry shown
//   cache    the same with the tree loaded from the cache file
//   noindex  tips.mdx missing, as after a maintenance run: the index is built
//            at open (with its progress window), the tree comes from the cache
// The baseline, timed in the same run, reads that run's data files whole
// (what the start-up cannot do without). Prints the median over the runs
// with min and max, and the ratio of the medians to the baseline's.
//
// The data set is made once per size in /dev/shm (each memo write flushes its
// file, which a disk makes slow) and removed at the end.
#include <unistd.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/generate.h"
#include "common/median.h"
#include "common/quiet_dialogs.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "store/entrytable.h"
#include "tree/datatree.h"
#include "tvbench/entry_writer.h"
#include "ui/mainform.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tvbench::Median;

namespace {

QWidget* PlainView(QWidget* parent) {
  return new QWidget(parent);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void WriteTable(const fs::path& dir, const std::vector<tvbench::Entry>& entries) {
  tv::EntryTable table;
  tv::TTzDbf& t = table.Dbf();
  t.SetDbfFileName((dir / "tips.dbf").string());
  t.ShowProgress = false;
  t.Open();
  for (const tvbench::Entry& e : entries) tvbench::WriteEntry(t, e);
  tvbench::Require(t.FlushDbf(), "FlushDbf");
  t.Close();
}

struct Started {
  double seconds = 0;
  bool from_cache = false;
  QString cache_file;
};

// One start of the main window in `dir`, timed from its creation until the
// first entry is shown and painted; then closed (untimed), which writes the
// cache file and the settings as a normal end does.
Started StartOnce(const fs::path& dir, int expected_nodes) {
  tvbench::QuietDialogs dialogs;
  Started s;
  const auto t0 = Clock::now();
  auto w = std::make_unique<tv::Tmainform>(QString::fromStdString(dir.string()), dialogs, PlainView);
  w->resize(1000, 700);
  w->show();
  w->StartUp().FormActivate();
  QCoreApplication::processEvents();
  s.seconds = Seconds(t0, Clock::now());
  if (!w->StartUp().Started() || !dialogs.messages.isEmpty())
    throw std::runtime_error("start-up in " + dir.string() +
                             " failed: " + dialogs.messages.join(QLatin1Char('|')).toStdString());
  int nodes = 0;
  for (QTreeWidgetItemIterator it(w->tv()); *it; ++it) ++nodes;
  if (nodes != expected_nodes)
    throw std::runtime_error("the tree holds " + std::to_string(nodes) + " nodes, not " +
                             std::to_string(expected_nodes));
  s.from_cache = w->StartUp().TreeFromCache();
  s.cache_file = w->Tree().CacheFile();
  w->close();
  return s;
}

// Reads every file of the directory whole; returns the bytes read.
std::uintmax_t ReadAll(const fs::path& dir) {
  std::uintmax_t total = 0;
  std::vector<char> buffer(1 << 20);
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      total += static_cast<std::uintmax_t>(in.gcount());
  }
  return total;
}

void CopyFiles(const fs::path& from, const fs::path& to, const std::vector<std::string>& leave_out) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    if (std::find(leave_out.begin(), leave_out.end(), name) == leave_out.end())
      fs::copy_file(e.path(), to / name);
  }
}

struct Scenario {
  const char* name;
  bool keep_cache;
  bool keep_index;
};

// The offscreen platform warns about every window call it does not support
// (raise, size hints); those lines would bury the figures.
void DropPlatformWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_startup WORK_DIR [--runs R] [--sizes N,N,...]\n"
               "       bench_startup --make-table N DIR   (writes the generated tips.dbf only)\n"
               "  Times the program's start-up to the first shown entry (default sizes\n"
               "  1000,10000,100000; 5 runs). WORK_DIR is where the runs start: a disk\n"
               "  directory measures what a user waits for.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tv::TvApplication app(argc, argv);
  qInstallMessageHandler(DropPlatformWarnings);

  if (argc == 4 && std::string(argv[1]) == "--make-table") {
    // The data of a start from outside (bench/startup_real.sh).
    fs::create_directories(argv[3]);
    WriteTable(argv[3], tvbench::Generate(std::atoi(argv[2]), 20260912).entries);
    return 0;
  }
  std::string work_dir;
  int runs = 5;
  std::vector<int> sizes = {1000, 10000, 100000};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--runs" || a == "--sizes") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--runs") {
        runs = std::atoi(v.c_str());
      } else {
        sizes.clear();
        for (std::size_t from = 0; from < v.size();) {
          const std::size_t comma = std::min(v.find(',', from), v.size());
          sizes.push_back(std::atoi(v.substr(from, comma - from).c_str()));
          from = comma + 1;
        }
      }
    } else if (work_dir.empty() && a.rfind("--", 0) != 0) {
      work_dir = a;
    } else {
      return Usage();
    }
  }
  if (work_dir.empty() || runs < 1 || sizes.empty() ||
      std::any_of(sizes.begin(), sizes.end(), [](int n) { return n < 1; }))
    return Usage();

  const fs::path seed_root = fs::path(fs::exists("/dev/shm") ? "/dev/shm" : work_dir) /
                             ("tipvault-bench-startup-" + std::to_string(::getpid()));
  const fs::path run_dir = fs::path(work_dir) / "bench-startup-run";
  const Scenario scenarios[] = {{"table", false, true}, {"cache", true, true}, {"noindex", true, false}};

  std::printf("%9s %-8s %5s %10s %10s %10s %12s %8s\n", "entries", "start", "runs", "median s", "min s",
              "max s", "raw read s", "ratio");
  int status = 0;
  try {
    for (const int n : sizes) {
      // The data set, started once so that the settings table and the cache
      // file exist as after a user's earlier session.
      const fs::path seed = seed_root / ("seed-" + std::to_string(n));
      fs::create_directories(seed);
      WriteTable(seed, tvbench::Generate(n, 20260912).entries);
      const std::string cache_name =
          fs::path(StartOnce(seed, n + 1).cache_file.toStdString()).filename().string();

      std::map<std::string, std::vector<double>> start, raw;
      for (int r = 0; r < runs; ++r) {
        for (const Scenario& sc : scenarios) {
          std::vector<std::string> leave_out;
          if (!sc.keep_cache) leave_out.push_back(cache_name);
          if (!sc.keep_index) leave_out.push_back("tips.mdx");
          CopyFiles(seed, run_dir, leave_out);
          const auto r0 = Clock::now();
          if (ReadAll(run_dir) == 0) throw std::runtime_error("no data files");
          raw[sc.name].push_back(Seconds(r0, Clock::now()));
          const Started s = StartOnce(run_dir, n + 1);
          if (s.from_cache != sc.keep_cache)
            throw std::runtime_error(std::string(sc.name) + ": the tree came from the wrong source");
          start[sc.name].push_back(s.seconds);
        }
      }
      for (const Scenario& sc : scenarios) {
        std::vector<double> v = start[sc.name];
        const double median = Median(v), base = Median(raw[sc.name]);
        std::printf("%9d %-8s %5d %10.3f %10.3f %10.3f %12.4f %8.1f\n", n, sc.name, runs, median,
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), base,
                    median / base);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup failed: %s\n", e.what());
    status = 1;
  }
  fs::remove_all(seed_root);
  fs::remove_all(run_dir);
  return status;
}
