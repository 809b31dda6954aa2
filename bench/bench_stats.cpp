// The statistics page's count (store/entrystats.h: one RecordScan pass in
// record order with the storage survey, then the index check) over an entry
// table made from a `tvbench --generate` data set, timed beside `cat` of the
// memo file and beside the count through the table commands (NODEID order,
// a Find of every parent, Go back, FieldGet of every tip's text), which is
// how the counts were taken before. Both give the same figures, or the run
// fails.
//
//   bench_stats DATASET_DIR WORK_DIR [--runs R] [--delete-every K]
//
// WORK_DIR receives tips.dbf/.dbt/.mdx once (put it on tmpfs: every memo
// write flushes its file); with --delete-every, every K-th record is then
// marked deleted, so that the entries below deleted folders are orphans.
// Each line gives the median, min and max seconds over the runs and the
// ratio of the median to cat's; "survey only" is the storage survey
// (deleted records, memo slack, index check) without the counts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/dataset.h"
#include "common/entry_table.h"
#include "common/median.h"
#include "component/tzdbf.h"
#include "engine.h"
#include "scan/storage_survey.h"
#include "store/entry.h"
#include "store/entrystats.h"
#include "tvbench/entry_writer.h"
#include "util/dates.h"
#include "util/text.h"

namespace fs = std::filesystem;
using tvbench::Cat;
using tvbench::Clock;
using tvbench::ConfigureEntryTable;
using tvbench::Seconds;

namespace {

struct Figures {
  std::vector<double> seconds;
  double Median() const { return tvbench::Median(seconds); }
};

// The counts through the table commands, record by record in NODEID order.
tv::EntryStatistics CommandCount(tv::TTzDbf& t) {
  tv::EntryStatistics s;
  s.rows = t.RecCount();
  tvbench::Require(t.SetOrderToTag("NODEID"), "SetOrderToTag");
  for (t.GoTop(); !t.Eof();) {
    const std::int32_t recno = t.RecNo();
    const std::int32_t parent = t.FieldGetInt("parentid");
    if (parent != 0) {
      if (!t.Find(std::to_string(parent)) && t.Eof()) ++s.orphans;
      tvbench::Require(t.Go(recno), "Go");
    }
    if (t.FieldGetBool("is_tip")) {
      ++s.tips;
      ++(tv::is_html(t.FieldGet("info")) ? s.html_tips : s.text_tips);
    }
    if (t.FieldGetBool("is_folder")) ++s.folders;
    if (!t.Skip(1)) break;
  }
  return s;
}

bool SameCounts(const tv::EntryStatistics& a, const tv::EntryStatistics& b) {
  return a.rows == b.rows && a.folders == b.folders && a.tips == b.tips && a.html_tips == b.html_tips &&
         a.text_tips == b.text_tips && a.orphans == b.orphans;
}

void Print(const char* what, const Figures& f, double cat) {
  std::vector<double> v = f.seconds;
  std::sort(v.begin(), v.end());
  std::printf("%-22s %10.4f %10.4f %10.4f %7.2fx\n", what, f.Median(), v.front(), v.back(), f.Median() / cat);
}

int Usage() {
  std::fprintf(stderr, "usage: bench_stats DATASET_DIR WORK_DIR [--runs R] [--delete-every K]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const fs::path dataset = argv[1], work = argv[2];
  int runs = 5, delete_every = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--delete-every") == 0 && i + 1 < argc)
      delete_every = std::atoi(argv[++i]);
    else
      return Usage();
  }
  if (runs < 1) return Usage();
  try {
    tv::Eng().errors.SetReportAtOnce(false);
    tv::SetCenturyOn();
    fs::create_directories(work);
    tv::TTzDbf table("tips");
    if (!fs::exists(work / "tips.dbf")) {
      const std::vector<tvbench::Entry> entries = tvbench::ReadDataset(dataset.string());
      std::fprintf(stderr, "writing %zu entries into %s\n", entries.size(), work.c_str());
      ConfigureEntryTable(table, work);
      table.Open();
      for (const tvbench::Entry& e : entries) tvbench::WriteEntry(table, e);
      for (std::int32_t n = delete_every; delete_every > 0 && n <= table.RecCount(); n += delete_every) {
        tvbench::Require(table.Go(n), "Go");
        tvbench::Require(table.DeleteRec(), "DeleteRec");
      }
      tvbench::Require(table.FlushDbf(), "FlushDbf");
      table.Close();
    }
    ConfigureEntryTable(table, work);
    table.Open();

    Figures cat, count, survey, commands;
    tv::EntryStatistics stats, by_commands;
    Cat(work / "tips.dbt");  // into the page cache
    for (int r = 0; r < runs; ++r) {
      Clock::time_point t0 = Clock::now();
      Cat(work / "tips.dbt");
      cat.seconds.push_back(Seconds(t0, Clock::now()));

      t0 = Clock::now();
      tvbench::Require(tv::CountEntries(table, stats), "CountEntries");
      count.seconds.push_back(Seconds(t0, Clock::now()));

      tv::StorageHealth health;
      t0 = Clock::now();
      tvbench::Require(tv::SurveyStorage(table.Area(), true, health), "SurveyStorage");
      survey.seconds.push_back(Seconds(t0, Clock::now()));

      t0 = Clock::now();
      by_commands = CommandCount(table);
      commands.seconds.push_back(Seconds(t0, Clock::now()));
      if (!SameCounts(stats, by_commands)) throw std::runtime_error("the two counts differ");
    }
    table.Close();

    std::printf(
        "%d rows (%d deleted): %d folders, %d tips (%d HTML, %d text), %d orphans; memo file %.1f MB, "
        "slack %llu bytes, index %s; %d runs\n",
        stats.rows, stats.health.deleted, stats.folders, stats.tips, stats.html_tips, stats.text_tips,
        stats.orphans, static_cast<double>(stats.health.memo_bytes) / 1e6,
        static_cast<unsigned long long>(stats.health.memo_slack),
        stats.health.index == tv::StorageHealth::Index::kAgrees ? "agrees" : "DISAGREES", runs);
    std::printf("%-22s %10s %10s %10s %8s\n", "", "median s", "min s", "max s", "vs cat");
    Print("cat tips.dbt", cat, cat.Median());
    Print("statistics (one pass)", count, cat.Median());
    Print("survey only", survey, cat.Median());
    Print("table commands", commands, cat.Median());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_stats: %s\n", e.what());
    return 1;
  }
  return 0;
}
