// The date style and century flag: their start values, the platform date
// format that goes with them, the empty date and the century window.
#include <cctype>

#include "engine.h"
#include "util/date_parts.h"
#include "util/dates.h"

namespace tv {

namespace {

// Any style outside 0..8 becomes 0.
int NormalStyle(int style) {
  return style >= 0 && style <= 8 ? style : 0;
}

}  // namespace

void InitDateSettings(std::string_view format) {
  std::string lower;
  // The format is lowercased once, so "YYYY" and "yyyy" both set the flag, and "D" or "Y" at the
  // start still picks the style.
  for (char c : format) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Eng().dates.century = lower.find("yyyy") != std::string::npos;

  // The separator is the first character that is no format letter.
  char separator = 0;
  // Only letters are skipped, so "dd/MM/yyyy" gives '/' and "d.M.yyyy" gives '.' and style 5. A
  // format of letters only leaves 0, which gives style 2.
  for (char c : lower) {
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      separator = c;
      break;
    }
  }
  int style = 0;
  if (!lower.empty() && lower[0] == 'y') {
    style = 1;
  } else if (!lower.empty() && lower[0] == 'd') {
    style = separator == '-' ? 3 : separator == '.' ? 5 : 2;
  }
  SetDateStyle(style);
}

void SetDateStyle(int style) {
  Eng().dates.style = NormalStyle(style);
}

void SetCenturyOn() {
  Eng().dates.century = true;
  // Setting the style again puts the stored value back into 0..8.
  SetDateStyle(Eng().dates.style);
}

int DateStyle() {
  // The style is also normalized when read, so every caller sees 0..8 whatever value was stored.
  return NormalStyle(Eng().dates.style);
}

char DateSeparator() {
  switch (DateStyle()) {
    case 0:
    case 2:
      return '/';
    case 3:
      return '-';
    default:
      return '.';
  }
}

std::string PlatformDateFormat() {
  std::string year = Eng().dates.century ? "yyyy" : "yy";
  switch (DateStyle()) {
    case 0:
      return "MM/dd/" + year;
    case 1:
      return year + ".MM.dd";
    case 2:
      return "dd/MM/" + year;
    case 3:
      return "dd-MM-" + year;
    default:
      return "dd.MM." + year;
  }
}

std::string EmptyDate() {
  // The year's blanks follow the century flag, e.g. style 0 with the flag on gives "  /  /    ".
  return date_text::Compose("  ", "  ", Eng().dates.century ? "    " : "  ");
}

int CompleteYear(int yy) {
  int start = Eng().dates.window_start;
  // For example, with window_start 1956, start % 100 is 56, so 55 is below it and becomes 2055,
  // while 56 becomes 1956.
  int century = yy < start % 100 ? start / 100 + 1 : start / 100;
  return century * 100 + yy;
}

bool IsLeapYear(int year) {
  // The Gregorian leap rule: 1900 is a common year and 2000 a leap year. It has no 4000-year rule.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

namespace date_text {

// Joins the texts as they are given, without checking their widths or digits.
std::string Compose(std::string_view month, std::string_view day, std::string_view year) {
  std::string sep(1, DateSeparator());
  std::string m(month), d(day), y(year);
  switch (DateStyle()) {
    case 0:
      return m + sep + d + sep + y;
    case 1:
      return y + sep + m + sep + d;
    default:
      return d + sep + m + sep + y;
  }
}

}  // namespace date_text

}  // namespace tv
