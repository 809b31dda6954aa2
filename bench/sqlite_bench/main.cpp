// sqlite_bench: tvbench's operations through SQLite, for bench/compare.sh.
//
//   sqlite_bench N DATASET_DIR WORK_DIR [--runs R] [--durable-cap K] [--ops a,b,...]
//
// Reads the data set tvbench --generate wrote and prints the same lines with
// engine=sqlite.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "common/runner.h"
#include "sqlite_target.h"

int main(int argc, char** argv) {
  try {
    const tvbench::Options options = tvbench::ParseOptions(argc, argv, 1);
    const tvbench::Data data = tvbench::LoadData(options);
    tvbench::SqliteTarget target(data);
    return tvbench::RunBenchmark(options, target, "sqlite");
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr,
                 "sqlite_bench: %s\nusage: sqlite_bench N DATASET_DIR WORK_DIR [--runs R] [--durable-cap K] "
                 "[--ops a,b,...]\n",
                 e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sqlite_bench: %s\n", e.what());
    return 1;
  }
}
