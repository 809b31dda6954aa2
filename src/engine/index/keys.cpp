// Numeric key bytes (12, dBASE IV binary-coded decimal):
//   OFFSET SIZE CONTENT
//   0      1    exponent: 0x34 + digits before the point (minus the zeros
//               right after the point for a value below 1)
//   1      1    bit 0x80: negative; bits 2..6: significant digit count
//               (0 for zero, else 10..20, or fewer when the value keeps
//               trailing decimal zeros); bit 0: always 1
//   2      10   up to 20 digits, one per half-byte, high half first
// Date key bytes (8): the Julian day number as a little-endian double.
#include "index/keys.h"

#include <algorithm>
#include <cstring>

namespace tv {

bool IsKeyType(char type) {
  return type == 'C' || type == 'N' || type == 'F' || type == 'D';
}

int FixedKeyLength(KeyType type) {
  switch (type) {
    case KeyType::kNumeric:
    case KeyType::kFloat:
      return kNumericKeyLength;
    case KeyType::kDate:
      return kDateKeyLength;
    case KeyType::kChar:
      break;
  }
  return 0;
}

void EncodeNumericKey(std::string_view text, int decimals, unsigned char out[kNumericKeyLength]) {
  std::memset(out, 0, kNumericKeyLength);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (at(i) == ' ') ++i;
  if (at(i) == '+') {
    ++i;
  } else if (at(i) == '-') {
    ++i;
    out[1] |= 0x80;
  }
  while (at(i) == ' ' || at(i) == '0') ++i;
  out[0] = 0x34;
  bool point = false;
  if (at(i) == '.') {
    ++i;
    point = true;
    int zeros = 0;
    while (at(i) == '0') ++i, ++zeros;
    if (at(i) >= '1' && at(i) <= '9') out[0] = static_cast<unsigned char>(out[0] - zeros);
  }
  int stored = 0, trailing_zeros = 0;
  for (;; ++i) {
    char c = at(i);
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9' || stored == 20) break;
    int digit = c - '0';
    unsigned char& byte = out[2 + stored / 2];
    byte = static_cast<unsigned char>(byte | (stored % 2 == 0 ? digit << 4 : digit));
    ++stored;
    if (!point) ++out[0];
    trailing_zeros = digit == 0 ? trailing_zeros + 1 : 0;
  }
  out[1] |= 0x01;
  int count;
  if (point && trailing_zeros < decimals) {
    count = stored;
  } else {
    count = stored - trailing_zeros;
    if (count >= 1 && count <= 9) count = 10;
  }
  count = std::min(count, 20);
  if (count == 0) {
    out[1] &= 0x7F;
  } else {
    out[1] = static_cast<unsigned char>(out[1] | (count << 2));
  }
}

std::string NumericKey(std::string_view text, int decimals) {
  unsigned char key[kNumericKeyLength];
  EncodeNumericKey(text, decimals, key);
  return std::string(reinterpret_cast<const char*>(key), kNumericKeyLength);
}

int CompareNumericKeys(const unsigned char* a, const unsigned char* b) {
  bool neg_a = a[1] & 0x80, neg_b = b[1] & 0x80;
  if (neg_a != neg_b) return neg_a ? -1 : 1;
  int count_a = (a[1] >> 2) & 0x1F, count_b = (b[1] >> 2) & 0x1F;
  int exp_a = count_a ? a[0] : 0, exp_b = count_b ? b[0] : 0;
  if (exp_a == exp_b) {
    // A count read from a damaged file can say up to 31 digits; the key holds 20.
    int bytes = std::min((std::max(count_a, count_b) + 1) / 2, kNumericKeyLength - 2);
    int c = neg_a ? std::memcmp(b + 2, a + 2, bytes) : std::memcmp(a + 2, b + 2, bytes);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  bool lower = exp_a < exp_b;
  if (neg_a) lower = !lower;
  return lower ? -1 : 1;
}

std::string DateKey(double julian_day) {
  static_assert(sizeof(double) == kDateKeyLength);
  std::uint64_t bits;
  std::memcpy(&bits, &julian_day, sizeof bits);
  std::string key(kDateKeyLength, '\0');
  for (int i = 0; i < kDateKeyLength; ++i) key[i] = static_cast<char>(bits >> (8 * i));
  return key;
}

double DateKeyValue(const unsigned char* key) {
  std::uint64_t bits = 0;
  for (int i = 0; i < kDateKeyLength; ++i) bits |= static_cast<std::uint64_t>(key[i]) << (8 * i);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int CompareKeys(KeyType type, bool descending, const unsigned char* a, const unsigned char* b, int length) {
  int c = 0;
  switch (type) {
    case KeyType::kNumeric:
    case KeyType::kFloat:
      c = CompareNumericKeys(a, b);
      break;
    case KeyType::kDate: {
      double x = DateKeyValue(a), y = DateKeyValue(b);
      c = x < y ? -1 : (y < x ? 1 : 0);
      break;
    }
    case KeyType::kChar: {
      int m = length > 0 ? std::memcmp(a, b, static_cast<std::size_t>(length)) : 0;
      c = m < 0 ? -1 : (m > 0 ? 1 : 0);
      break;
    }
  }
  return descending ? -c : c;
}

}  // namespace tv
