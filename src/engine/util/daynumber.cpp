// Julian day numbers. For year y and month m (January and February counted
// as months 13 and 14 of the year before) and day d:
//   n = floor(153 (m + 1) / 5) + floor(1461 (y + 4716) / 4) + d - 1524
// is the Julian-calendar number; the Gregorian one is
//   n + 2 - y/100 + y/400 - y/4000
// and is used when it is at least 2299161 (15 October 1582). The inverse
// takes the calendar from the number the same way and searches the year and
// month whose first day numbers bracket it, so both directions always agree.
#include "util/dates.h"

namespace tv {

namespace {

constexpr std::int64_t kGregorianStart = 2299161;  // 15 October 1582

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t JulianCalendarDay(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t* shifted_year) {
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  *shifted_year = y;
  return FloorDiv(153 * (m + 1), 5) + FloorDiv(1461 * (y + 4716), 4) + d - 1524;
}

std::int64_t GregorianCalendarDay(std::int64_t y, std::int64_t m, std::int64_t d) {
  std::int64_t shifted;
  std::int64_t n = JulianCalendarDay(y, m, d, &shifted);
  return n + 2 - shifted / 100 + shifted / 400 - shifted / 4000;
}

std::int64_t CalendarDay(bool gregorian, std::int64_t y, std::int64_t m, std::int64_t d) {
  std::int64_t shifted;
  return gregorian ? GregorianCalendarDay(y, m, d) : JulianCalendarDay(y, m, d, &shifted);
}

}  // namespace

std::int64_t JulianDay(int year, int month, int day) {
  std::int64_t g = GregorianCalendarDay(year, month, day);
  if (g >= kGregorianStart) return g;
  std::int64_t shifted;
  return JulianCalendarDay(year, month, day, &shifted);
}

CivilDate DateOfJulianDay(std::int64_t number) {
  // Day 0 is 1 January 4713 BC; 31 December 9999 is the last day a
  // four-digit year can name.
  static const std::int64_t last_day = JulianDay(9999, 12, 31);
  if (number < 0 || number > last_day) return {};
  bool gregorian = number >= kGregorianStart;
  // A first guess by the mean Julian year, then the exact year and month.
  std::int64_t y = FloorDiv((number - 1721058) * 4, 1461);
  while (CalendarDay(gregorian, y + 1, 1, 1) <= number) ++y;
  while (CalendarDay(gregorian, y, 1, 1) > number) --y;
  int m = 12;
  while (m > 1 && CalendarDay(gregorian, y, m, 1) > number) --m;
  int d = static_cast<int>(number - CalendarDay(gregorian, y, m, 1)) + 1;
  return CivilDate{static_cast<int>(y), m, d};
}

}  // namespace tv
