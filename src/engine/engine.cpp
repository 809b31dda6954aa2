/*
 * Keeps a pointer to the current engine. Eng() creates a process-wide default on first use, and
 * ScopedEngine points it at its own engine until destroyed, then restores the previous one.
 */
#include "engine.h"

#include <ctime>

#include "memo/memoarea.h"
#include "memo/memofile.h"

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

Engine::Engine() : clock(SystemClock) {
  dates.window_start = clock().year - 70;
}

// Open tables are closed (headers written) before the engine goes away.
Engine::~Engine() {
  // CloseAllAreas works on Eng(), so this engine is made current while it closes. At-once
  // reporting is off so that a close error is recorded rather than handled.
  Engine* previous = g_current;
  g_current = this;
  errors.SetReportAtOnce(false);
  CloseAllAreas();
  g_current = previous;
}

std::unique_ptr<TableMemo> NewTableMemo(WorkArea& table) {
  return std::make_unique<MemoArea>(table);
}

bool CreateTableMemo(const std::string& table_path, unsigned char table_kind, int block_size,
                     const std::string& operation) {
  return CreateMemoFile(MemoPathForTable(table_path, table_kind), table_kind, block_size, operation);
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
