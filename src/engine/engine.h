// Process-wide engine state, held in one object so that tests can start from a
// fresh one. Every engine function works on the current engine (Eng()).
#pragma once

#include <functional>

#include "dbf/hooks.h"
#include "dbf/workarea.h"
#include "errors/errors.h"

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

  // The clock that Today and TimeNow read; tests replace it to fix "today".
  std::function<LocalTime()> clock;

  // The 33 work areas, the current one and the Peek cache.
  WorkAreas areas;
  DbfSettings dbf;
  // Installed by the memo unit and the index unit; empty hooks are not called.
  MemoHooks memo_hooks;
  MemoCreateHook memo_create;
  IndexHooks index_hooks;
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

// Reads the system clock (local time).
LocalTime SystemClock();

}  // namespace tv
