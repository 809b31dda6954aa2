// The crash tests' writer (see crash_writer.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "crash_model.h"

namespace crash {

struct WriterHooks {
  // Each line of the log as it is written ("B ...", "D", "F ...").
  std::function<void(const std::string& line)> log;
  // As each operation starts, before its "B" line.
  std::function<void(const Op& op)> on_start;
};

// Opens the entry table in `dir` as the application starts (operation "S":
// open and pack), then runs up to `max_ops` random operations seeded by
// `seed` in this process and on the current engine, and closes the table.
// False when an operation failed (the log's "F" line says which).
bool RunWriterHere(const std::string& dir, std::uint64_t seed, int max_ops, const WriterHooks& hooks);

// The writer as a process of its own, logging to `log_path`. With a
// `kill_kind`, the process kills itself just before its `kill_nth` file
// write, flush, truncate or rename counted from the start of the
// (kill_skip + 1)-th operation of that kind. Never returns: exits 0 after the
// last operation, 3 when an operation failed, or dies.
[[noreturn]] void RunWriter(const std::string& dir, std::uint64_t seed, char kill_kind, int kill_skip,
                            long kill_nth, const std::string& log_path, int max_ops);

}  // namespace crash
