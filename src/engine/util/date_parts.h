// Reading and writing date texts of the current style (shared by the date
// functions; not for use outside util).
#pragma once

#include <string>
#include <string_view>

namespace tv::date_text {

// A date text brought into month/day/year order.
struct Parts {
  std::string month, day, year;
  bool empty = false;  // three blank parts
};

// Splits a date text at the style's separator into three parts, each trimmed,
// blanks inside it read as "0" and padded with leading zeros to two digits
// (the year to four with the century flag on, completing a two-digit year by
// the century window). False when the text is not three parts of at most two
// digits (four for the year). A text of blanks only is the empty date.
bool Split(std::string_view text, Parts& parts);

// The year of a year part: one or two digits are completed by the window.
int FullYear(const std::string& year);

// Whether the day exists (month 1..12, day 1..length of the month).
bool IsRealDay(int year, int month, int day);

// Month, day and year texts joined in the order and with the separator of
// the current style.
std::string Compose(std::string_view month, std::string_view day, std::string_view year);

// The text with every blank replaced by "0".
std::string ZeroBlanks(std::string_view text);

}  // namespace tv::date_text
