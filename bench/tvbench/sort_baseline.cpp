/*
 * Builds the three key lists once, pairing each key with its 1-based record number, then for each
 * run sorts fresh copies and times only the three std::sort calls.
 */
#include "sort_baseline.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace tvbench {

std::vector<double> SortKeysSeconds(const std::vector<Entry>& entries, int runs) {
  std::vector<std::pair<double, std::int32_t>> nodeids, parentids;
  std::vector<std::pair<std::string, std::int32_t>> names;
  std::int32_t recno = 0;
  for (const Entry& e : entries) {
    ++recno;
    nodeids.emplace_back(e.nodeid, recno);
    parentids.emplace_back(e.parentid, recno);
    std::string name = e.keywords;
    // resize pads a short keywords text with blanks and cuts a longer one, so every name key is
    // exactly 60 characters.
    name.resize(60, ' ');
    names.emplace_back(std::move(name), recno);
  }
  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    auto a = nodeids, b = parentids;
    auto c = names;
    // The copies are made before t0, so copying stays out of the timed span and each run sorts the
    // unsorted order.
    const auto t0 = std::chrono::steady_clock::now();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::sort(c.begin(), c.end());
    const auto t1 = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  return seconds;
}

}  // namespace tvbench
