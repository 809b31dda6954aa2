// Start-up phases and when each ended, for the start-up trace (app/main.cpp,
// bench/startup_real.sh). Off unless switched on; then every mark takes the
// wall-clock time. Start-up and the tree building mark their steps here.
#pragma once

#include <string>
#include <vector>

namespace tv::phase_trace {

struct Phase {
  std::string name;
  double seconds = 0;  // since the epoch, as the trace's first line
};

void Enable();
bool Enabled();
// Notes that the phase `name` ended now (nothing when the trace is off).
void Mark(const char* name);
const std::vector<Phase>& Phases();

}  // namespace tv::phase_trace
