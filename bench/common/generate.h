// A seeded generator of benchmark data sets (see dataset.h for the files).
//
// About 10 % of the entries are folders (the first always), each under the
// top (a fifth of them) or an earlier folder; tips go into an earlier folder.
// Names have 1 to 6 words; tip texts are 200 bytes to 4 KB (log-uniform, so
// about 1.3 KB on average) with CRLF line breaks, about 15 % of them HTML,
// and 1 % hold the search needle once. Node ids are 1..N in append order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataset.h"

namespace tvbench {

struct Generated {
  std::vector<Entry> entries;
  Workload work;
};

Generated Generate(std::int32_t count, std::uint64_t seed);

}  // namespace tvbench
