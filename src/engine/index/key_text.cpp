// Keys as readable text, for messages and listings.
//
// Numeric key (12 bytes, see keys.cpp):
//   OFFSET  SIZE  CONTENT
//   0       1     0x34 + the number of digits before the point
//   1       1     0x80 negative, bits 2..6 digit count, bit 0 set
//   2       10    the digits, two per byte, high half first
// Date key: an IEEE 754 double holding the Julian day number (1e100: empty).
#include <cstdio>

#include "index/index_area.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

std::string NumberText(const unsigned char* k) {
  int count = (k[1] >> 2) & 0x1F;
  if (count > 20) count = 20;
  if (count == 0) return "0";
  std::string digits;
  for (int i = 0; i < count; ++i) {
    unsigned char b = k[2 + i / 2];
    digits += static_cast<char>('0' + ((i % 2 == 0 ? b >> 4 : b) & 0x0F) % 10);
  }
  int before = static_cast<int>(k[0]) - 0x34;  // digits before the point
  std::string whole, fraction;
  if (before <= 0) {
    whole = "0";
    fraction = std::string(static_cast<std::size_t>(-before), '0') + digits;
  } else if (before >= count) {
    whole = digits + std::string(static_cast<std::size_t>(before - count), '0');
  } else {
    whole = digits.substr(0, static_cast<std::size_t>(before));
    fraction = digits.substr(static_cast<std::size_t>(before));
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = (k[1] & 0x80) ? "-" : "";
  text += whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string DateText(const unsigned char* k) {
  double day = DateKeyValue(k);
  if (!(day > 0 && day < 1e9)) return std::string();
  CivilDate d = DateOfJulianDay(static_cast<std::int64_t>(day));
  if (d.year == 0) return std::string();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace

std::string KeyText(const Tag& tag, const std::string& key) {
  if (static_cast<int>(key.size()) < tag.key_length) return RTrim(key);
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  switch (tag.type) {
    case KeyType::kNumeric:
    case KeyType::kFloat:
      return NumberText(k);
    case KeyType::kDate:
      return DateText(k);
    case KeyType::kChar:
      break;
  }
  return RTrim(key);
}

}  // namespace tv
