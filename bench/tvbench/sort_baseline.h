// The reindex baseline: std::sort of the keys the three tags hold (node id,
// parent id and the 60-character name, each with its record number).
#pragma once

#include <cstdint>
#include <vector>

#include "common/dataset.h"

namespace tvbench {

// Seconds per run of sorting the three key sets, copied fresh each run.
std::vector<double> SortKeysSeconds(const std::vector<Entry>& entries, int runs);

}  // namespace tvbench
