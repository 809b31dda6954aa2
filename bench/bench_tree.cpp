// Tree building from entry records: 1,000, 10,000 and 100,000 entries, about
// 10 % folders, tips spread over the folders (a few orphans among them).
// Prints the median of several runs; never run by the tests.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "store/entry.h"
#include "tree/treebuild.h"

namespace {

std::vector<tv::EntryRecord> MakeRecords(int n, std::mt19937& rng) {
  std::vector<tv::EntryRecord> records;
  records.reserve(static_cast<std::size_t>(n));
  const int folders = std::max(1, n / 10);
  for (int i = 1; i <= n; ++i) {
    tv::EntryRecord r;
    r.recno = i;
    r.nodeid = i;
    r.is_folder = i <= folders;
    r.is_tip = !r.is_folder;
    // Folders nest below earlier folders (a third at the top); tips go into
    // any folder, one in 500 into a folder that does not exist.
    if (r.is_folder)
      r.parentid = i <= 3 || rng() % 3 == 0 ? 0 : 1 + static_cast<long>(rng() % (i - 1));
    else
      r.parentid = rng() % 500 == 0 ? n + 1 + i : 1 + static_cast<long>(rng() % folders);
    r.keywords = (r.is_folder ? "Folder " : "Tip ") + std::to_string(rng() % 100000);
    if (r.is_tip) r.html_text = rng() % 4 == 0;
    records.push_back(std::move(r));
  }
  tv::SortByParentId(records);
  return records;
}

}  // namespace

int main() {
  std::mt19937 rng(42);
  std::printf("%10s %8s %14s %16s\n", "entries", "runs", "median ms", "ns per entry");
  for (const int n : {1000, 10000, 100000}) {
    const std::vector<tv::EntryRecord> records = MakeRecords(n, rng);
    const int runs = n >= 100000 ? 5 : 11;
    std::vector<double> ms;
    std::size_t nodes = 0;
    for (int r = 0; r < runs; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const tv::NodeTree tree = tv::BuildTree(records, "My-Data");
      const auto end = std::chrono::steady_clock::now();
      nodes += static_cast<std::size_t>(tree.size());
      ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%10d %8d %14.2f %16.1f\n", n, runs, median, median * 1e6 / n);
    if (nodes == 0) return 1;
  }
  return 0;
}
