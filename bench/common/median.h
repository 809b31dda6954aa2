// The median of a benchmark's timings (the upper one of an even count).
#pragma once

#include <algorithm>
#include <vector>

namespace tvbench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace tvbench
