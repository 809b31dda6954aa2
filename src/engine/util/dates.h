// Date texts in the engine's date style, and date arithmetic on them.
//
// A date text is day, month and year, two digits each (the year four digits
// with the century flag on), in the order and with the separator of the
// current style:
//
//   style  order           separator  empty date (century off / on)
//   0      month day year  "/"        "  /  /  "  / "  /  /    "
//   1      year month day  "."        "  .  .  "  / "    .  .  "
//   2      day month year  "/"        "  /  /  "  / "  /  /    "
//   3      day month year  "-"        "  -  -  "  / "  -  -    "
//   4..8   day month year  "."        "  .  .  "  / "  .  .    "
//
// Styles 3..8 also choose the language of spelled-out dates (fulldate.h).
// A style outside 0..8 counts as 0.
//
// Two-digit years are completed by the century window: the 100 years that
// start 70 years before the year the engine was created (in 2026: 56..99 are
// 1956..1999 and 00..55 are 2000..2055).
//
// Failures (code 220) go through the error channel; these functions never
// clear an earlier code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// Sets the style and the century flag from the desktop's short date format
// text, e.g. "dd/MM/yyyy": the century flag is on when it holds "yyyy" (any
// letter case); a format starting with "y" gives style 1, one starting with
// "d" style 3 for the separator "-", 5 for ".", else 2; anything else style 0.
void InitDateSettings(std::string_view short_date_format);

// Sets the date style (outside 0..8 counts as 0).
void SetDateStyle(int style);
// Turns the century flag on (four-digit years) and sets the style again.
void SetCenturyOn();

// The current style, 0..8.
int DateStyle();
// The separator of the current style.
char DateSeparator();
// The short date format text that goes with the current style and century
// flag, for the application's own date output: "MM/dd/yy", "yy.MM.dd",
// "dd/MM/yy", "dd-MM-yy", "dd.MM.yy" (with "yyyy" when the century flag is on).
std::string PlatformDateFormat();
// The empty-date text of the current style and century flag.
std::string EmptyDate();

// The four-digit year of a two-digit year by the century window.
int CompleteYear(int two_digit_year);
bool IsLeapYear(int year);

// Whether the text is a date of the current style. The empty date counts as
// valid (see IsEmptyDate).
bool IsValidDate(std::string_view text);
// Whether the text is the empty date (three blank parts).
bool IsEmptyDate(std::string_view text);

struct CivilDate {
  int year = 0, month = 0, day = 0;
};
// The year (completed to four digits), month and day of a valid, non-empty
// date text; false otherwise.
bool DecodeDate(std::string_view text, CivilDate& date);

// Today in the current style (from the engine's clock).
std::string Today();
// The date in the current style. The year keeps two digits when it is given
// with two and the century flag is off. An impossible date records code 220
// and gives the text built from the numbers.
std::string DateFrom(int year, int month, int day);
// The date moved by `days`. The result has four year digits when the input
// had them. An invalid date records code 220 and gives the input with its
// blanks replaced by "0"; the empty date stays empty.
std::string DatePlus(std::string_view date, std::int64_t days);
// Days from b to a; 0 (and code 220) when either is not a valid, non-empty date.
int DateDiff(std::string_view a, std::string_view b);

// The date as "YYYYMMDD"; the empty date (or a text that is no date) gives 8 blanks.
std::string DToS(std::string_view date);
// The inverse of DToS: "YYYYMMDD" as a date text of the current style (the
// year cut to its last two digits with the century flag off). Month and day
// blank give the empty date. The characters are moved, not checked.
std::string DateFromDToS(std::string_view yyyymmdd);

// Julian day numbers: Gregorian dates from 15 October 1582 (day 2299161) on,
// Julian calendar dates before; every 4000th year is a common year.
std::int64_t JulianDay(int year, int month, int day);
// The date of a day number; numbers outside 0 (1 January 4713 BC) ..
// JulianDay(9999, 12, 31) give all zeros.
CivilDate DateOfJulianDay(std::int64_t day_number);

}  // namespace tv
