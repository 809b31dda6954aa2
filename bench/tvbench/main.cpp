// tvbench: the entry table benchmark through the table component.
//
//   tvbench N DATASET_DIR WORK_DIR [--runs R] [--durable-cap K] [--ops a,b,...]
//   tvbench --generate N DIR [--seed S]      write dataset.rec and ops.txt
//   tvbench --sort-keys N DATASET_DIR [--runs R]
//                                            the reindex baseline (std::sort)
//
// Each selected operation runs R times (default 5) on a fresh table; one line
// per operation gives the median, min and max seconds. See bench/compare.sh
// for the same operations through SQLite.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "common/generate.h"
#include "common/runner.h"
#include "sort_baseline.h"
#include "tipvault_target.h"

namespace {

const char kUsage[] =
    "usage: tvbench N DATASET_DIR WORK_DIR [--runs R] [--durable-cap K] [--ops a,b,...]\n"
    "       tvbench --generate N DIR [--seed S]\n"
    "       tvbench --sort-keys N DATASET_DIR [--runs R]\n";

int GenerateCommand(int argc, char** argv) {
  if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--seed") == 0))
    throw std::invalid_argument("bad --generate line");
  const long count = std::strtol(argv[2], nullptr, 10);
  if (count <= 0) throw std::invalid_argument("N must be a positive number");
  const std::uint64_t seed = argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 20260101;
  std::filesystem::create_directories(argv[3]);
  const tvbench::Generated g = tvbench::Generate(static_cast<std::int32_t>(count), seed);
  tvbench::WriteDataset(argv[3], g.entries);
  tvbench::WriteWorkload(argv[3], g.work);
  return 0;
}

int SortKeysCommand(int argc, char** argv) {
  // Reuse the main parser with a placeholder work directory.
  std::vector<char*> args = {argv[0], argv[2], argv[3], const_cast<char*>("-")};
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  const tvbench::Options o = tvbench::ParseOptions(static_cast<int>(args.size()), args.data(), 1);
  const tvbench::Data data = tvbench::LoadData(o);
  tvbench::PrintLine("reindex", static_cast<std::int64_t>(data.entries.size()),
                     tvbench::SortKeysSeconds(data.entries, o.runs), "std::sort");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::strcmp(argv[1], "--generate") == 0) return GenerateCommand(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--sort-keys") == 0) return SortKeysCommand(argc, argv);
    const tvbench::Options options = tvbench::ParseOptions(argc, argv, 1);
    const tvbench::Data data = tvbench::LoadData(options);
    tvbench::TipvaultTarget target(data);
    return tvbench::RunBenchmark(options, target, "tipvault");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "tvbench: %s\n%s", e.what(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tvbench: %s\n", e.what());
    return 1;
  }
}
