/*
 * Turns the command line into Options, loads the data set and checks its size, then drives a
 * Target through the selected operations for the requested number of runs, timing each call with a
 * steady clock. Each run empties a directory named after the engine, calls operations in the order
 * OperationNames gives, then calls Finish and removes the directory. Create and append also run,
 * untimed, when only table operations are selected, and append_durable runs untimed when only
 * replace_durable is selected, because replace_durable edits that table. Timings from all runs are
 * printed at the end; a std::exception in any run prints nothing and returns 1.
 */
#include "runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace tvbench {

namespace {

using Clock = std::chrono::steady_clock;

// Empty pieces are dropped: "seek,,scan," gives {"seek","scan"}, and "" gives an empty list, which
// Selected treats as every operation.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = text.find(',', from);
    std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) return parts;
    from = comma + 1;
  }
}

// Accepts only a whole decimal from 1 to 100000000: "12x", "0", "", "-3" and anything strtol
// clamps on overflow all throw; strtol skips leading spaces, so " 5" is accepted.
int PositiveNumber(const std::string& text, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v <= 0 || v > 100000000)
    throw std::invalid_argument(std::string(what) + " must be a positive number: " + text);
  return static_cast<int>(v);
}

// An empty ops list selects every operation.
bool Selected(const Options& o, const std::string& op) {
  return o.ops.empty() || std::find(o.ops.begin(), o.ops.end(), op) != o.ops.end();
}

}  // namespace

void Expect(const char* op, const char* what, std::int64_t want, std::int64_t got) {
  if (want != got)
    throw WrongAnswer(std::string(op) + ": expected " + std::to_string(want) + " " + what + ", got " +
                      std::to_string(got));
}

// The order is the run order: create and append fill the table before the table operations use it,
// append_durable fills the table replace_durable edits, and delete comes before pack.
const std::vector<std::string>& OperationNames() {
  static const std::vector<std::string> names = {
      "create",   "append", "append_durable", "replace_durable", "reindex", "seek",   "seek_memo",
      "children", "kwseek", "scan",           "search",          "update",  "delete", "pack"};
  return names;
}

Options ParseOptions(int argc, char** argv, int first) {
  Options o;
  std::vector<std::string> positional;
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    // Consumes the following word, so an option given as the last word throws instead of reading
    // past argv.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
      return argv[++i];
    };
    if (a == "--runs") {
      o.runs = PositiveNumber(value(), "--runs");
    } else if (a == "--durable-cap") {
      o.durable_cap = PositiveNumber(value(), "--durable-cap");
    } else if (a == "--ops") {
      o.ops = SplitCommas(value());
      for (const std::string& op : o.ops) {
        const auto& all = OperationNames();
        if (std::find(all.begin(), all.end(), op) == all.end())
          throw std::invalid_argument("unknown operation: " + op);
      }
    } else if (a.rfind("--", 0) == 0) {
      throw std::invalid_argument("unknown option: " + a);
    } else {
      positional.push_back(a);
    }
  }
  // Options may appear anywhere; the three remaining words are taken in this order.
  if (positional.size() != 3) throw std::invalid_argument("expected N DATASET_DIR WORK_DIR");
  o.count = PositiveNumber(positional[0], "N");
  o.dataset_dir = positional[1];
  o.work_dir = positional[2];
  return o;
}

Data LoadData(const Options& options) {
  Data d;
  d.entries = ReadDataset(options.dataset_dir);
  d.work = ReadWorkload(options.dataset_dir);
  if (static_cast<std::int64_t>(d.entries.size()) != options.count)
    throw std::runtime_error("the data set holds " + std::to_string(d.entries.size()) + " entries, not " +
                             std::to_string(options.count));
  // Expected answers are worked out once, before any timed run.
  d.expected = WorkOut(d.entries, d.work);
  return d;
}

// Sorts a copy, so with an even count the reported median is the upper middle: {1,2,3,4} prints
// seconds=3 min=1 max=4; needs at least one timing.
void PrintLine(const std::string& op, std::int64_t n, std::vector<double> seconds,
               const std::string& engine) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("op=%s n=%lld seconds=%.6f min=%.6f max=%.6f engine=%s\n", op.c_str(),
              static_cast<long long>(n), seconds[seconds.size() / 2], seconds.front(), seconds.back(),
              engine.c_str());
  std::fflush(stdout);
}

int RunBenchmark(const Options& options, Target& target, const std::string& engine) {
  namespace fs = std::filesystem;
  const std::map<std::string, std::function<std::int64_t()>> table_ops = {
      {"reindex", [&] { return target.Reindex(); }},    {"seek", [&] { return target.Seek(); }},
      {"seek_memo", [&] { return target.SeekMemo(); }}, {"children", [&] { return target.Children(); }},
      {"kwseek", [&] { return target.KwSeek(); }},      {"scan", [&] { return target.Scan(); }},
      {"search", [&] { return target.Search(); }},      {"update", [&] { return target.Update(); }},
      {"delete", [&] { return target.Delete(); }},      {"pack", [&] { return target.Pack(); }},
  };
  // The table operations need the table; create and append then run untimed
  // when they are not selected themselves.
  bool need_table = Selected(options, "create") || Selected(options, "append");
  // Any selected table operation also requires the table.
  for (const auto& [name, fn] : table_ops) need_table = need_table || Selected(options, name);

  std::map<std::string, std::vector<double>> seconds;
  std::map<std::string, std::int64_t> counts;
  try {
    for (int run = 0; run < options.runs; ++run) {
      // The same path is reused each run and removed before it is created, so leftovers from an
      // earlier process are cleared.
      const fs::path dir = fs::path(options.work_dir) / (engine + "-run");
      fs::remove_all(dir);
      fs::create_directories(dir);
      // Every call is timed, but only selected operations keep the result; the count kept is the
      // one from the last run.
      auto timed = [&](const std::string& op, const std::function<std::int64_t()>& fn) {
        const auto t0 = Clock::now();
        const std::int64_t n = fn();
        const auto t1 = Clock::now();
        if (Selected(options, op)) {
          seconds[op].push_back(std::chrono::duration<double>(t1 - t0).count());
          counts[op] = n;
        }
      };
      for (const std::string& op : OperationNames()) {
        if (op == "create" && need_table) {
          timed(op, [&] { return target.Create(dir.string()); });
        } else if (op == "append" && need_table) {
          timed(op, [&] { return target.Append(); });
        } else if (op == "append_durable" &&
                   (Selected(options, op) || Selected(options, "replace_durable"))) {
          // Created here only, so replace_durable relies on the condition above having sent
          // append_durable through this branch first.
          const fs::path durable = dir / "durable";
          fs::create_directories(durable);
          timed(op, [&] { return target.AppendDurable(durable.string(), options.durable_cap); });
        } else if (op == "replace_durable" && Selected(options, op)) {
          timed(op, [&] { return target.ReplaceDurable((dir / "durable").string(), options.durable_cap); });
        } else if (table_ops.count(op) && Selected(options, op)) {
          timed(op, table_ops.at(op));
        }
      }
      // Finish runs outside timing and before the directory is removed.
      target.Finish();
      fs::remove_all(dir);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s benchmark failed: %s\n", engine.c_str(), e.what());
    return 1;
  }
  // Prints in operation order, not the alphabetical order of the map.
  for (const std::string& op : OperationNames()) {
    if (seconds.count(op)) PrintLine(op, counts[op], seconds[op], engine);
  }
  return 0;
}

}  // namespace tvbench
