/*
 * Tests the index key encoders and comparators. Numeric keys are checked byte for byte against
 * expected prefixes, and for ordering under both ascending and descending comparison. A damaged
 * numeric key is checked for a comparison that stays within its 12 bytes. Date keys are checked
 * for where the empty date sorts and for the double they store, and character keys for
 * case-sensitive, unsigned comparison that covers only the given length.
 */
#include "index/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

// Writes each byte as two uppercase hex digits, high nibble first, with single spaces between
// bytes, so the bytes 0x35 0xA9 give "35 A9" and an empty input gives "".
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct NumericCase {
  const char* text;
  int decimals;
  const char* bytes;  // the first bytes; the rest must be zero
};

TEST(NumericKey, Encodings) {
  const NumericCase cases[] = {
      {"12345", 0, "39 29 12 34 50"},
      {"0", 0, "34 01"},
      {"-7", 0, "35 A9 70"},
      {"-0", 0, "34 01"},           // minus zero is zero
      {"  +42", 0, "36 29 42"},     // blanks and plus skipped
      {"0.05", 2, "33 05 50"},      // zeros after the point lower the exponent; count 1
      {"12.50", 2, "36 11 12 50"},  // kept trailing decimal zero: count 4, no minimum
      {"12.5", 1, "36 0D 12 50"},
      {"12.0", 0, "36 29 12"},
      {"10", 0, "36 29 10"},
      {"1234567890123456789012", 0, "48 4D 12 34 56 78 90 12 34 56 78 90"},  // 20 digits read
  };
  for (const NumericCase& c : cases) {
    std::string key = NumericKey(c.text, c.decimals);
    // Every numeric key is 12 bytes whatever its text, so the expected prefix is padded with " 00"
    // groups until it is as long as the 35-character hex of the key; for example, "34 01" gains
    // ten " 00" groups.
    ASSERT_EQ(key.size(), 12u);
    std::string hex = Hex(key);
    std::string want = c.bytes;
    while (want.size() < hex.size()) want += " 00";
    EXPECT_EQ(hex, want) << c.text;
  }
}

TEST(NumericKey, OrderFollowsValue) {
  const char* ascending[] = {"-12345", "-10", "-9", "-0.5", "0",     "0.05",
                             "0.5",    "7",   "9",  "10",   "12345", "99999999999"};
  std::vector<std::string> keys;
  for (const char* t : ascending) keys.push_back(NumericKey(t, 0));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = 0; j < keys.size(); ++j) {
      // The sign the ascending comparison must return for positions i and j of the sorted list;
      // the descending comparison must return its negation, which is still 0 when i == j.
      int want = i < j ? -1 : (i > j ? 1 : 0);
      auto a = reinterpret_cast<const unsigned char*>(keys[i].data());
      auto b = reinterpret_cast<const unsigned char*>(keys[j].data());
      EXPECT_EQ(CompareKeys(KeyType::kNumeric, false, a, b, 12), want)
          << ascending[i] << " vs " << ascending[j];
      EXPECT_EQ(CompareKeys(KeyType::kNumeric, true, a, b, 12), -want);
    }
  }
}

TEST(NumericKey, DamagedDigitCountStaysInsideTheKey) {
  // Bits 2..6 of byte 1 claim 31 digits; the comparison must stop at byte 11.
  unsigned char a[12] = {0x40, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  unsigned char b[12] = {0x40, 0x7D, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(CompareNumericKeys(a, b), 0);
}

TEST(DateKey, EmptyDateSortsLastAndDescendingReverses) {
  std::string early = DateKey(2451545), late = DateKey(2461000), empty = DateKey(kEmptyDateKey);
  auto p = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  EXPECT_LT(CompareKeys(KeyType::kDate, false, p(early), p(late), 8), 0);
  // The empty key sorts after every real date in ascending order, and the descending comparison
  // reverses this, so there it comes first.
  EXPECT_LT(CompareKeys(KeyType::kDate, false, p(late), p(empty), 8), 0);
  EXPECT_GT(CompareKeys(KeyType::kDate, true, p(late), p(empty), 8), 0);
  EXPECT_EQ(DateKeyValue(p(early)), 2451545.0);
  // 2000-01-01 = 2451545: the bytes are the little-endian double.
  EXPECT_EQ(Hex(early), "00 00 00 80 2C B4 42 41");
}

TEST(CharKey, BytewiseUnsignedAndPrefix) {
  auto p = [](const char* s) { return reinterpret_cast<const unsigned char*>(s); };
  EXPECT_LT(CompareKeys(KeyType::kChar, false, p("ABC"), p("abc"), 3), 0);     // case-sensitive
  // Read as unsigned, 0xE9 is above 'z' (0x7A); a signed char comparison would put it below.
  EXPECT_LT(CompareKeys(KeyType::kChar, false, p("zzz"), p("\xE9zz"), 3), 0);  // unsigned
  // Only the first 3 bytes are compared, so the differing tails "def" and "xyz" are never reached.
  EXPECT_EQ(CompareKeys(KeyType::kChar, false, p("abcdef"), p("abcxyz"), 3), 0);
}

}  // namespace
}  // namespace tv
