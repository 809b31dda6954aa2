// The crash test's writer process (see crash_writer.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace crash {

// Opens the entry table in `dir` as the application starts (operation "S":
// open and pack), then runs up to `max_ops` random operations seeded by
// `seed`, logging each to `log_path`. With a `kill_kind`, the process kills
// itself just before its `kill_nth` file write, flush, truncate or rename
// counted from the start of the (kill_skip + 1)-th operation of that kind.
// Never returns: exits 0 after the last operation, 3 when an operation failed
// (the log's "F" line says which), or dies.
[[noreturn]] void RunWriter(const std::string& dir, std::uint64_t seed, char kill_kind, int kill_skip,
                            long kill_nth, const std::string& log_path, int max_ops);

}  // namespace crash
