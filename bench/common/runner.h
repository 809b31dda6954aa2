// The benchmark driver shared by every engine's runner: command line, the
// operations in their fixed order, fresh runs, timing and the report lines
//   op=<name> n=<count> seconds=<median> min=<min> max=<max> engine=<engine>
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataset.h"

namespace tvbench {

// A wrong answer from an engine: the run stops and the program fails.
struct WrongAnswer : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws WrongAnswer "<op>: expected <want>, got <got>" when they differ.
void Expect(const char* op, const char* what, std::int64_t want, std::int64_t got);

struct Options {
  std::int32_t count = 0;
  std::string dataset_dir;
  std::string work_dir;
  int runs = 5;
  std::int32_t durable_cap = 10000;
  std::vector<std::string> ops;  // empty: all
};

// Parses "N DATASET_DIR WORK_DIR [--runs R] [--durable-cap K] [--ops a,b,...]"
// starting at argv[first]; throws std::invalid_argument on a bad line.
Options ParseOptions(int argc, char** argv, int first);

// The operation names in the order they run.
const std::vector<std::string>& OperationNames();

// What each engine implements. Every call returns the count it reports as n
// and throws (WrongAnswer or std::runtime_error) on a failure. The table
// operations run on the table made by Create and Append in `dir`.
class Target {
 public:
  virtual ~Target() = default;
  virtual std::int64_t Create(const std::string& dir) = 0;
  virtual std::int64_t Append() = 0;
  // Into its own table under `dir`, the first `cap` entries, each committed durably.
  virtual std::int64_t AppendDurable(const std::string& dir, std::int32_t cap) = 0;
  // In that table, the first `cap` entries edited one at a time (their text
  // longer), each committed durably, as the program saves a changed entry.
  virtual std::int64_t ReplaceDurable(const std::string& dir, std::int32_t cap) = 0;
  virtual std::int64_t Reindex() = 0;
  virtual std::int64_t Seek() = 0;
  virtual std::int64_t SeekMemo() = 0;
  virtual std::int64_t Children() = 0;
  virtual std::int64_t KwSeek() = 0;
  virtual std::int64_t Scan() = 0;
  virtual std::int64_t Search() = 0;
  virtual std::int64_t Update() = 0;
  virtual std::int64_t Delete() = 0;
  virtual std::int64_t Pack() = 0;
  // Closes what the run opened (untimed).
  virtual void Finish() = 0;
};

// Loaded data and the answers worked out from it.
struct Data {
  std::vector<Entry> entries;
  Workload work;
  Expected expected;
};
// Reads the data set; the first `count` entries must be all of it.
Data LoadData(const Options& options);

// Runs the selected operations options.runs times, each time in a fresh
// directory under the work directory, and prints one line per operation.
// Returns the process exit code.
int RunBenchmark(const Options& options, Target& target, const std::string& engine);

// A median, for baselines measured outside RunBenchmark.
void PrintLine(const std::string& op, std::int64_t n, std::vector<double> seconds, const std::string& engine);

}  // namespace tvbench
