#include "engine.h"

#include <ctime>

#include "index/index_ops.h"
#include "memo/memoarea.h"

namespace tv {

namespace {
Engine* g_current = nullptr;
}

LocalTime SystemClock() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Every engine comes with its memo and index units attached.
Engine::Engine() : clock(SystemClock) {
  dates.window_start = clock().year - 70;
  InstallMemoHooks(*this);
  InstallIndexHooks(*this);
}

// Open tables are closed (headers written) before the engine goes away.
Engine::~Engine() {
  Engine* previous = g_current;
  g_current = this;
  errors.SetReportAtOnce(false);
  CloseAllAreas();
  g_current = previous;
}

Engine& Eng() {
  if (!g_current) {
    static Engine process_default;
    g_current = &process_default;
  }
  return *g_current;
}

ScopedEngine::ScopedEngine() : previous_(&Eng()) {
  g_current = &engine_;
}

ScopedEngine::~ScopedEngine() {
  g_current = previous_;
}

}  // namespace tv
