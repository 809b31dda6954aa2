// The sort of a tag build: keys in the tag's order, equal keys by record
// number, the same whether the pairs fit in memory or are spilled and merged.
#include "index/key_sorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"

namespace tv {
namespace {

// One row of the sort table; the 4096-byte cases are the ones meant to spill, the 1 << 20 cases
// are not.
struct SortCase {
  const char* name;
  KeyType type;
  bool descending;
  std::size_t memory;  // sort memory in bytes: small ones spill
};

void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class KeySorterTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(KeySorterTest, GivesTheTagsOrderWithEqualKeysByRecord) {
  const SortCase& c = GetParam();
  ScopedEngine engine;
  std::mt19937 rng(31);
  // Char keys are 13 bytes: "abcdefgh" plus the five-character tail.
  const int length = c.type == KeyType::kChar ? 13 : kNumericKeyLength;
  std::vector<std::pair<std::string, std::uint32_t>> pairs;
  // 3000 keys from a small set of distinct values, so most keys recur under many record numbers.
  for (std::uint32_t recno = 1; recno <= 3000; ++recno) {
    std::string key;
    if (c.type == KeyType::kChar) {
      // Few distinct keys, many alike in their first eight bytes.
      key = "abcdefgh" + std::string(5, "xyz "[rng() % 4]);
      // Bytes 0, 7 and 10 vary on their own, so keys differ both inside and past the first eight
      // bytes.
      key[0] = "ab"[rng() % 2];
      key[7] = "hX"[rng() % 2];
      key[10] = "pq"[rng() % 2];
    } else {
      // Both signs, zero, fractions, and numbers alike in their first twelve digits.
      const std::string n = std::to_string(static_cast<int>(rng() % 400) - 200);
      // n.substr(n[0] == '-') drops a leading minus, since the bool becomes 0 or 1: n = "-17"
      // gives "1234567890123417".
      const std::string shapes[] = {n + ".5",
                                    n,
                                    "0",
                                    "12345678901234" + n.substr(n[0] == '-'),
                                    "-98765432109876" + n.substr(n[0] == '-'),
                                    "0.00" + n.substr(n[0] == '-')};
      key = NumericKey(shapes[rng() % 6], 1);
    }
    pairs.emplace_back(key, recno);
  }
  // Feeds every pair in record order, then drains the sorted stream into `got`.
  KeySorter sorter(length, c.type, c.descending, c.memory);
  for (const auto& [key, recno] : pairs)
    ASSERT_TRUE(sorter.Add(reinterpret_cast<const unsigned char*>(key.data()), recno));
  std::vector<std::pair<std::string, std::uint32_t>> got;
  ASSERT_TRUE(sorter.Drain([&](const unsigned char* key, std::uint32_t recno) {
    got.emplace_back(std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(length)),
                     recno);
    return true;
  }));
  // Spilled cases must produce more than one run; the 1 << 20 cases must stay in a single run.
  EXPECT_EQ(sorter.RunCount() > 1, c.memory < 10000);
  // Pairs were built by ascending recno, so a stable sort on the key alone yields equal keys by
  // record number, the order the sorter must match.
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
    return CompareKeys(c.type, c.descending, reinterpret_cast<const unsigned char*>(a.first.data()),
                       reinterpret_cast<const unsigned char*>(b.first.data()), length) < 0;
  });
  EXPECT_EQ(got, pairs);
}

// The last argument names each instance by its SortCase name.
INSTANTIATE_TEST_SUITE_P(Orders, KeySorterTest,
                         ::testing::Values(SortCase{"CharAscending", KeyType::kChar, false, 1 << 20},
                                           SortCase{"CharDescending", KeyType::kChar, true, 1 << 20},
                                           SortCase{"NumericAscending", KeyType::kNumeric, false, 1 << 20},
                                           SortCase{"NumericDescending", KeyType::kNumeric, true, 1 << 20},
                                           SortCase{"CharSpilled", KeyType::kChar, false, 4096},
                                           SortCase{"NumericSpilled", KeyType::kNumeric, true, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv
