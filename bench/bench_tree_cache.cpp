// Reading the tree cache file at start-up: ReadTreeCacheItems (the file as
// the program writes it, read from its bytes) beside ReadTreeCacheItemsXml
// (the general reading it falls back to), over a copy of a cache file.
// Prints the median of several runs; never run by the tests.
//
//   bench_tree_cache CACHE_FILE [RUNS]
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/median.h"
#include "tree/treecache.h"

using tvbench::Median;

namespace {

using Reader = void (*)(const QString&, const std::function<void(const QString&)>&, const tv::CacheItemSink&);

struct Run {
  double ms;
  std::size_t items;
  std::size_t chars;  // of all texts and node data, so both readings can be compared
};

Run Time(Reader read, const QString& file) {
  std::vector<int> parents;
  parents.reserve(1 << 17);
  std::size_t chars = 0;
  const auto start = std::chrono::steady_clock::now();
  read(
      file, [&](const QString& text) { chars += static_cast<std::size_t>(text.size()); },
      [&](int parent, QString, int, int, QString data) {
        chars += static_cast<std::size_t>(data.size());
        parents.push_back(parent);
        return static_cast<int>(parents.size()) - 1;
      });
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(end - start).count(), parents.size(), chars};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CACHE_FILE [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("tipvault.XML"));
  if (!dir.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[1]), file)) {
    std::fprintf(stderr, "cannot copy %s\n", argv[1]);
    return 1;
  }
  std::vector<double> general, fast;
  Run last_general{}, last_fast{};
  Time(&tv::ReadTreeCacheItems, file);  // the file into the page cache
  for (int r = 0; r < runs; ++r) {
    last_general = Time(&tv::ReadTreeCacheItemsXml, file);
    general.push_back(last_general.ms);
    last_fast = Time(&tv::ReadTreeCacheItems, file);
    fast.push_back(last_fast.ms);
  }
  if (last_general.items != last_fast.items || last_general.chars != last_fast.chars) {
    std::fprintf(stderr, "the readings differ: %zu/%zu items, %zu/%zu characters\n", last_general.items,
                 last_fast.items, last_general.chars, last_fast.chars);
    return 1;
  }
  std::printf("%8s %6s %22s %22s\n", "items", "runs", "general median ms", "ReadTreeCacheItems ms");
  std::printf("%8zu %6d %22.1f %22.1f\n", last_fast.items, runs, Median(general), Median(fast));
  return 0;
}
