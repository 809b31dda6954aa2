/*
 * Turns a date text typed into a date field into a day number. DateTextToDays first asks the
 * engine's DecodeDate; when that accepts the text, the decoded date is rewritten with a four-digit
 * year and then parsed, and otherwise the raw text is parsed. Both paths end in ShortFormatToDate,
 * which splits the text at the style's separator and reads its numbers in the order of the
 * desktop's short date format. Failures throw DatasetError, whose message ends with the format and
 * the engine's date settings from Settings.
 */
#include "component/date_input.h"

#include <string_view>
#include <vector>

#include "component/dataset_error.h"
#include "component/field_values.h"
#include "engine.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// One number of a date text: blanks around it allowed, 1..4 digits.
bool ReadNumber(std::string_view part, int& value, std::size_t& digits) {
  // Blanks are trimmed from both ends before counting, so " 12 " gives 12 with 2 digits, while ""
  // or "12345" fail; the caller uses the digit count to decide whether a year must be completed.
  std::size_t b = 0, e = part.size();
  while (b < e && Blank(part[b])) ++b;
  while (e > b && Blank(part[e - 1])) --e;
  digits = e - b;
  if (digits == 0 || digits > 4) return false;
  value = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (part[i] < '0' || part[i] > '9') return false;
    value = value * 10 + (part[i] - '0');
  }
  return true;
}

std::string Settings() {
  const DateSettings& d = Eng().dates;
  return " ShortDateFormat=" + PlatformDateFormat() + " DateSeparator=" + std::string(1, DateSeparator()) +
         " Century=" + (d.century ? "ON" : "OFF") + " DateStyle=" + std::to_string(DateStyle());
}

}  // namespace

bool ShortFormatToDate(const std::string& text, int& year, int& month, int& day) {
  // The order of day, month and year is that of the format ("dd/MM/yy", "yy.MM.dd", ...).
  const std::string format = PlatformDateFormat();
  std::vector<char> order;
  for (char c : format) {
    // OR-ing with 0x20 folds ASCII capitals to lower case, so 'M' and 'm' both mean month.
    // Repeated letters collapse, so "dd/MM/yy" gives d, m, y.
    char k = static_cast<char>(c | 0x20);
    if ((k == 'd' || k == 'm' || k == 'y') && (order.empty() || order.back() != k)) order.push_back(k);
  }
  std::vector<std::string_view> parts;
  std::string_view rest(text);
  for (std::size_t at; (at = rest.find(DateSeparator())) != std::string_view::npos;) {
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  parts.push_back(rest);
  // Exactly three letter runs are required. Two parts mean only day and month are given, and the
  // year stays at the current year.
  if (order.size() != 3 || parts.size() < 2 || parts.size() > 3) return false;

  year = Eng().clock().year;
  month = day = 0;
  bool year_given = parts.size() == 3;
  std::size_t p = 0;
  for (char k : order) {
    // With two parts the year position is skipped while p still walks the parts in order: for
    // format d, m, y the text "5/3" reads day 5 and month 3.
    if (k == 'y' && !year_given) continue;
    int value = 0;
    std::size_t digits = 0;
    if (!ReadNumber(parts[p++], value, digits)) return false;
    if (k == 'y') {
      // A year of one or two digits goes through CompleteYear; three or four digits are taken as
      // written, so "0099" stays year 99.
      year = digits <= 2 ? CompleteYear(value) : value;
    } else if (digits > 2) {
      return false;
    } else {
      (k == 'd' ? day : month) = value;
    }
  }
  int y, m, d;
  // Validity is checked by converting to a day number and back, then requiring the same year,
  // month and day.
  return year >= 1 && year <= 9999 && DaysToDate(DateToDays(year, month, day), y, m, d) && y == year &&
         m == month && d == day;
}

double DateTextToDays(const std::string& text) {
  // Trailing blanks are ignored on both sides, so the empty-date text followed by extra blanks
  // still gives 0.
  if (RTrim(text) == RTrim(EmptyDate())) return 0;
  int year = 0, month = 0, day = 0;
  CivilDate date;
  if (DecodeDate(text, date)) {
    // The engine's view of the date, written with a four-digit year.
    std::string full = ComposeDateText(date.year, date.month, date.day, true);
    if (!ShortFormatToDate(full, year, month, day))
      throw DatasetError(" Invalid (validated) date " + text + Settings());
  } else if (!ShortFormatToDate(text, year, month, day)) {
    throw DatasetError(" Invalid date " + text + Settings());
  }
  return DateToDays(year, month, day);
}

}  // namespace tv
