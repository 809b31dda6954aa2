// Process-wide engine state, held in one object so that tests can start from a
// fresh one. Every engine function works on the current engine (Eng()).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dbf/table_memo.h"
#include "dbf/workarea.h"
#include "errors/errors.h"
#include "io/file.h"

namespace tv {

// A reading of the local wall clock.
struct LocalTime {
  int year = 0, month = 0, day = 0;  // 1..12, 1..31
  int hour = 0, minute = 0, second = 0;
};

// Date texts: the style 0..8, the century flag and the 100-year window that
// completes two-digit years (its first year, fixed when the engine starts).
struct DateSettings {
  int style = 0;
  bool century = false;
  int window_start = 0;  // current year - 70
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  ErrorChannel errors;
  DateSettings dates;

  // The file seam: the faults and the observer of the files this engine
  // opens (io/file.h). Declared before the work areas, whose files use it
  // up to their close.
  IoSeam io;

  // The clock that Today and TimeNow read; tests replace it to fix "today".
  std::function<LocalTime()> clock;

  // The 33 work areas, the current one and the Peek cache.
  WorkAreas areas;
  DbfSettings dbf;
};

// The current engine: the process default unless a test installed its own.
Engine& Eng();

// Installs a fresh engine for its lifetime (tests); the previous one comes back after.
class ScopedEngine {
 public:
  ScopedEngine();
  ~ScopedEngine();
  ScopedEngine(const ScopedEngine&) = delete;
  ScopedEngine& operator=(const ScopedEngine&) = delete;
  Engine& engine() { return engine_; }

 private:
  Engine engine_;
  Engine* previous_;
};

// The memo unit's side of a table (memo/memoarea.h), for the table commands
// that cannot name it: the memo that Use attaches to a table whose memo flag
// is set, and the empty memo file that CreateDbf writes beside a new table
// (kind and extension from its version byte; `operation` names the caller in
// messages). The index unit attaches its own (index/index_ops.h).
std::unique_ptr<TableMemo> NewTableMemo(WorkArea& table);
[[nodiscard]] bool CreateTableMemo(const std::string& table_path, unsigned char table_kind, int block_size,
                                   const std::string& operation);

// Reads the system clock (local time).
LocalTime SystemClock();

}  // namespace tv
