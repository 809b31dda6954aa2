/*
 * Records named phases with wall-clock seconds into one process-wide list, but only once Enable
 * has been called.
 */
#include "tree/phasetrace.h"

#include <ctime>

namespace tv::phase_trace {
namespace {

bool g_enabled = false;

// Built on first use, not at static initialisation.
std::vector<Phase>& List() {
  static std::vector<Phase> phases;
  return phases;
}

}  // namespace

void Enable() {
  g_enabled = true;
}

bool Enabled() {
  return g_enabled;
}

void Mark(const char* name) {
  if (!g_enabled) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  List().push_back({name, static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9});
}

const std::vector<Phase>& Phases() {
  return List();
}

}  // namespace tv::phase_trace
