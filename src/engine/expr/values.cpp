/*
 * Converts between calendar dates, day numbers and "YYYYMMDD" text, and between numbers and text,
 * using integer arithmetic and std::from_chars and std::to_chars. Day numbers pass through
 * DaysFromCivil and CivilFromDays, which count from 1 January 1970, shifted by kDayOfEpoch. kBlank
 * marks a missing date and lies outside the range DateOfDayNumber accepts, so it comes back as a
 * failure or as eight blanks. ReadNumber copies the readable prefix of a text into a form
 * from_chars accepts. FormatFixed rounds the shortest round-trip digits of a double by hand, so
 * that results follow the decimal digits rather than the binary value.
 */
#include "expr/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tv::exprval {

namespace {

constexpr double kBlank = 1e100;
constexpr std::int64_t kDayOfEpoch = 2440588;  // 1 January 1970

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // is the last day of its year; 15 February 2000 is counted in year 1999.
  y -= m <= 2;
  // Rounds the division down for negative years too, which plain integer division would not.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // (153 * mp + 2) / 5 is the number of days before month mp of a March-based year: mp 1 (April)
  // gives 31, mp 11 (February) gives 337.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the year before, so they get their year back here.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool IsValidDay(int year, int month, int day) {
  // Years stop at 9999 so that every valid date fits the four year digits of "YYYYMMDD".
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= last;
}

double DayNumber(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, month, day) + kDayOfEpoch);
}

bool DateOfDayNumber(double day_number, int& year, int& month, int& day) {
  // The outputs are zeroed first, so callers see zeros whenever false is returned.
  year = month = day = 0;
  // The upper bound is the day after 31 December 9999, so a fraction within that last day still
  // passes; kBlank fails here.
  if (!std::isfinite(day_number) || day_number < DayNumber(1, 1, 1) ||
      day_number >= DayNumber(9999, 12, 31) + 1) {
    return false;
  }
  // floor drops a fraction of a day: 2451545.75 gives 1 January 2000.
  CivilFromDays(static_cast<std::int64_t>(std::floor(day_number)) - kDayOfEpoch, year, month, day);
  return true;
}

double DayNumberOfDToS(std::string_view s) {
  // Anything but exactly eight digits, such as eight blanks or "2000011", gives the blank date.
  if (s.size() != 8) return kBlank;
  for (char c : s) {
    if (!IsDigit(c)) return kBlank;
  }
  const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  const int month = (s[4] - '0') * 10 + (s[5] - '0');
  const int day = (s[6] - '0') * 10 + (s[7] - '0');
  // Digits that form no date, such as "20010229", also give the blank date.
  return IsValidDay(year, month, day) ? DayNumber(year, month, day) : kBlank;
}

std::string DToSOfDayNumber(double day_number) {
  int y, m, d;
  if (!DateOfDayNumber(day_number, y, m, d)) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

double ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string clean;
  // A plus sign is read but not copied, because from_chars does not accept a leading '+'.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') clean += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      digits = true;
      clean += c;
    } else if (c == '.' && !point) {
      point = true;
      clean += c;
    } else {
      break;
    }
  }
  // Without a digit, inputs like ".", "-" or "abc" give 0 before from_chars is called.
  if (!digits) return 0;
  // An exponent only counts when digits follow it.
  if (i + 1 < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j]) && exp.size() < 8) exp += text[j++];
      clean += exp;
    }
  }
  double value = 0;
  const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  // from_chars reports both overflow and underflow as out of range; a negative exponent tells them
  // apart, so "1e-400" gives 0 and "1e400" gives infinity.
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double.
    const bool negative = clean[0] == '-';
    const bool tiny = clean.find("e-") != std::string::npos;
    if (tiny) return 0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return result.ec == std::errc() ? value : 0;
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // A value with more than 20 integer digits gives an empty text, as does a value that is not
  // finite.
  if (std::fabs(value) >= 1e20) return "";
  // The shortest decimal form that reads back as the same double.
  char buf[64];
  // Scientific format without a precision gives the shortest digits that read back to the same
  // double, so 1.005 prints as 1.005e+00 even though the stored double lies a little below it.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (sci[i] != '.') digits += sci[i];
  }
  const int exponent = std::atoi(sci.c_str() + e + 1);
  // digits d0 d1 d2 ... stand for d0.d1d2... x 10^exponent.
  // Keep the digits up to the wanted decimal and round on the next one.
  const int keep = exponent + 1 + decimals;  // digits before the cut
  std::string kept;
  bool round_up = false;
  // A value far below the last decimal keeps nothing: 0.0004 with 2 decimals gives keep -1 and
  // prints 0.00.
  if (keep < 0) {
    kept = "";
  } else {
    kept = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
    // With keep 0 the first digit alone decides: 0.006 with 2 decimals rounds "" up to "1",
    // printed as 0.01.
    if (static_cast<std::size_t>(keep) < digits.size()) round_up = digits[keep] >= '5';
    while (static_cast<int>(kept.size()) < keep) kept += '0';
  }
  if (round_up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i >= 0) {
      ++kept[i];
    } else {
      // A carry through all nines adds a digit: 9.99 with 1 decimal turns kept "99" into "100",
      // printed as 10.0.
      kept.insert(kept.begin(), '1');
    }
  }
  // kept now holds the value times 10^decimals as an integer.
  while (static_cast<int>(kept.size()) <= decimals) kept.insert(kept.begin(), '0');
  std::string out = kept.substr(0, kept.size() - decimals);
  if (decimals > 0) out += "." + kept.substr(kept.size() - decimals);
  bool zero = true;
  for (char c : kept) zero = zero && c == '0';
  // A value that rounds to all zeros loses its sign, so -0.001 with 2 decimals gives 0.00.
  if (value < 0 && !zero) out.insert(out.begin(), '-');
  return out;
}

int ToInt(double value) {
  // NaN is tested first because every comparison with NaN is false; the clamps keep the cast
  // within int's range.
  if (std::isnan(value)) return 0;
  if (value > 1e9) return 1000000000;
  if (value < -1e9) return -1000000000;
  return static_cast<int>(value);
}

char UpperByte(char c) {
  // Only ASCII letters change; bytes of 128 and above pass unchanged.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace tv::exprval
