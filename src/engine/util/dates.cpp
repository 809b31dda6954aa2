// Date texts: reading them, building them, moving them by days and their
// eight-digit "YYYYMMDD" form.
#include "util/dates.h"

#include <cstdio>

#include "engine.h"
#include "errors/errors.h"
#include "util/date_parts.h"
#include "util/text.h"

namespace tv {

namespace {

constexpr int kInvalidParameter = 220;

// True only for a non-empty text of ASCII digits; a sign, blank or letter makes it false.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Trims a part, reads blanks inside it as "0" and pads it with leading zeros.
bool ReadPart(std::string_view raw, std::size_t max_width, std::string& part) {
  // Trims first, so outer blanks vanish and only inner ones become zeros: " 1 " gives "01", while
  // "1 2" becomes "102" and fails a two-digit month or day. An all-blank part becomes "00", which
  // passes here and is rejected later as month or day 0.
  part = date_text::ZeroBlanks(RTrim(LTrim(raw)));
  if (part.size() > max_width) return false;
  // Pads only up to two digits, so a three-digit year stays three.
  if (part.size() < 2) part.insert(0, 2 - part.size(), '0');
  return AllDigits(part);
}

// Pads to `width` but never cuts, so Digits(12345, 4) gives "12345".
std::string Digits(int value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  return buf;
}

// Call this only after Split succeeded on a non-empty date: the parts are then all digits, which
// std::stoi can read.
bool ValidParts(const date_text::Parts& p) {
  return date_text::IsRealDay(date_text::FullYear(p.year), std::stoi(p.month), std::stoi(p.day));
}

}  // namespace

namespace date_text {

bool Split(std::string_view text, Parts& parts) {
  // Resets the parts so that a failed split leaves no stale parts behind.
  parts = Parts{};
  // An all-blank text counts as the empty date before separators are looked for, even when it has
  // none.
  if (RTrim(text).empty()) {
    parts.empty = true;
    return true;
  }
  char sep = DateSeparator();
  std::size_t a = text.find(sep);
  std::size_t b = a == std::string_view::npos ? a : text.find(sep, a + 1);
  // Exactly two separators are required; a text with none, one, or a third fails.
  if (b == std::string_view::npos || text.find(sep, b + 1) != std::string_view::npos) return false;
  std::string_view first = text.substr(0, a), second = text.substr(a + 1, b - a - 1),
                   third = text.substr(b + 1);
  // Only a text with all three parts blank is the empty date; " 1/  /  " is not, and its blank day
  // is read as "00".
  if (RTrim(first).empty() && RTrim(second).empty() && RTrim(third).empty()) {
    parts.empty = true;
    return true;
  }
  std::string_view month, day, year;
  // DateStyle is already 0..8, so every style from 2 up reads day first.
  switch (DateStyle()) {
    case 0:
      month = first, day = second, year = third;
      break;
    case 1:
      year = first, month = second, day = third;
      break;
    default:
      day = first, month = second, year = third;
      break;
  }
  if (!ReadPart(month, 2, parts.month) || !ReadPart(day, 2, parts.day) || !ReadPart(year, 4, parts.year)) {
    return false;
  }
  if (Eng().dates.century && parts.year.size() < 4) {
    // One-digit years were padded to two by ReadPart, so the size is 2 or 3 here. Two digits go
    // through the window, and three get one leading zero, e.g. "123" becomes "0123".
    parts.year = parts.year.size() == 2 ? Digits(FullYear(parts.year), 4) : "0" + parts.year;
  }
  return true;
}

int FullYear(const std::string& year) {
  int value = std::stoi(year);
  // One or two digits go through the window; three or four name the year as written, so "0099" is
  // year 99.
  return year.size() <= 2 ? CompleteYear(value) : value;
}

bool IsRealDay(int year, int month, int day) {
  static const int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kLength.
  if (month < 1 || month > 12 || day < 1) return false;
  int length = kLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day <= length;
}

std::string ZeroBlanks(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == ' ') c = '0';
  }
  return out;
}

}  // namespace date_text

bool IsValidDate(std::string_view text) {
  date_text::Parts p;
  return date_text::Split(text, p) && (p.empty || ValidParts(p));
}

bool IsEmptyDate(std::string_view text) {
  date_text::Parts p;
  return date_text::Split(text, p) && p.empty;
}

bool DecodeDate(std::string_view text, CivilDate& date) {
  date_text::Parts p;
  if (!date_text::Split(text, p) || p.empty || !ValidParts(p)) return false;
  date = CivilDate{date_text::FullYear(p.year), std::stoi(p.month), std::stoi(p.day)};
  return true;
}

std::string Today() {
  LocalTime now = Eng().clock();
  return DateFrom(Eng().dates.century ? now.year : now.year % 100, now.month, now.day);
}

std::string DateFrom(int year, int month, int day) {
  // Only 0..99 counts as a two-digit year; it is completed for the checks but written with four
  // digits when the century flag is on.
  bool two_digit = year >= 0 && year < 100;
  int full = two_digit ? CompleteYear(year) : year;
  std::string text =
      date_text::Compose(Digits(month, 2), Digits(day, 2),
                         two_digit && !Eng().dates.century ? Digits(year, 2) : Digits(full, 4));
  // The text is built before the check, so even an impossible date still returns its text after
  // recording 220.
  if (full < 0 || full > 9999 || !date_text::IsRealDay(full, month, day)) {
    RaiseError(kInvalidParameter, "[DateFrom(" + std::to_string(year) + "," + std::to_string(month) + "," +
                                      std::to_string(day) + ")]");
  }
  return text;
}

std::string DatePlus(std::string_view date, std::int64_t days) {
  date_text::Parts p;
  bool split = date_text::Split(date, p);
  if (split && p.empty) {
    if (days != 0)
      RaiseError(kInvalidParameter, "[DatePlus(" + std::string(date) + "," + std::to_string(days) + ")]");
    return std::string(date);
  }
  // With zero days the text comes back with its blanks as zeros, without a validity check.
  std::string zeroed = date_text::ZeroBlanks(date);
  if (days == 0) return zeroed;

  auto fail = [&] {
    RaiseError(kInvalidParameter, "[DatePlus(" + std::string(date) + "," + std::to_string(days) + ")]");
    return zeroed;
  };
  if (!split || !ValidParts(p)) return fail();
  std::int64_t start = JulianDay(date_text::FullYear(p.year), std::stoi(p.month), std::stoi(p.day));
  static const std::int64_t first = JulianDay(0, 1, 1), last = JulianDay(9999, 12, 31);
  // Compares `days` to the distances to the end days instead of adding first, so a huge `days`
  // cannot overflow: from 31 December 9999, days = 1 exceeds last - start = 0 and fails.
  if (days < first - start || days > last - start) return fail();
  CivilDate moved = DateOfJulianDay(start + days);
  // With the century flag on, Split already made the year four digits, so the result keeps four.
  bool four = p.year.size() == 4;
  return date_text::Compose(Digits(moved.month, 2), Digits(moved.day, 2),
                            four ? Digits(moved.year, 4) : Digits(moved.year % 100, 2));
}

int DateDiff(std::string_view a, std::string_view b) {
  CivilDate da, db;
  if (!DecodeDate(a, da) || !DecodeDate(b, db)) {
    RaiseError(kInvalidParameter, "[DateDiff(" + std::string(a) + "," + std::string(b) + ")]");
    return 0;
  }
  // Positive when a is later, e.g. 2 January minus 1 January gives 1.
  return static_cast<int>(JulianDay(da.year, da.month, da.day) - JulianDay(db.year, db.month, db.day));
}

std::string DToS(std::string_view date) {
  date_text::Parts p;
  if (!date_text::Split(date, p) || p.empty) return std::string(8, ' ');
  // Month and day are already two digits from Split; the year is completed to four, so "12/09/26"
  // in style 0 gives "20261209" when the window puts 26 in 2026.
  return Digits(date_text::FullYear(p.year), 4) + p.month + p.day;
}

std::string DateFromDToS(std::string_view yyyymmdd) {
  // A shorter text is padded with blanks to eight characters, and a longer one is cut to eight.
  std::string s(yyyymmdd.substr(0, 8));
  s.resize(8, ' ');
  std::string month = s.substr(4, 2), day = s.substr(6, 2);
  // Other writers leave empty dates as blanks, as NULs or as "00000000".
  if (RTrim(month + day).empty() || s == "00000000") return EmptyDate();
  // With the century flag off the year keeps its last two digits: "20261209" gives "26".
  return date_text::Compose(month, day, Eng().dates.century ? s.substr(0, 4) : s.substr(2, 2));
}

}  // namespace tv
