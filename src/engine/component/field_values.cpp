/*
 * Builds field objects from table field info and converts values between the typed record's slots
 * and text, integers and logicals. MakeField picks each field's kind from its type letter and
 * decimals. SlotText, SlotBool and SlotInt read a slot according to that kind; the SetSlotFrom
 * functions write one and mark it changed. Date slots hold days since 1899-12-30, computed as
 * Julian day numbers minus kDayZero; ComposeDateText writes a date in the engine's date style and
 * separator, and StoredDateToDays reads the stored eight-digit form.
 */
#include "component/field_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "component/dataset_error.h"
#include "component/date_input.h"
#include "engine.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

constexpr std::int64_t kDayZero = 2415019;  // Julian day number of 1899-12-30

std::string Trimmed(const std::string& text) {
  return RTrim(LTrim(text));
}

std::string PadLeft(const std::string& text, int size) {
  // This only pads; a text longer than size is returned whole.
  return static_cast<int>(text.size()) < size ? std::string(size - text.size(), ' ') + text : text;
}

[[noreturn]] void CannotAccess(const TzField& f, const char* as) {
  throw DatasetError("Cannot access field '" + f.name + "' as type " + as);
}

// Blank text counts as 0. Parsing in 64 bits lets values outside the 32-bit range be rejected by
// the explicit bound check.
bool ParseInt(const std::string& text, std::int32_t& value) {
  std::string t = Trimmed(text);
  if (t.empty()) {
    value = 0;
    return true;
  }
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  std::int64_t v = 0;
  auto r = std::from_chars(first, t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool ParseFloat(const std::string& text, double& value) {
  std::string t = Trimmed(text);
  if (t.empty()) {
    value = 0;
    return true;
  }
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  double v = 0;
  auto r = std::from_chars(first, t.data() + t.size(), v);
  // A text such as "inf" or "nan" parses to a non-finite value and is rejected here.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Whether `text` is a leading part of `word` (upper case), in either letter case.
bool LeadingPartOf(const std::string& text, const char* word) {
  std::string_view w(word);
  // Empty text is a leading part of every word, so it matches "TRUE"; SetSlotFromText then gives
  // it false.
  if (text.size() > w.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != w[i]) return false;
  }
  return true;
}

}  // namespace

TzField MakeField(const FieldInfo& info, int number) {
  TzField f;
  f.name = info.name;
  f.type = info.type;
  f.size = info.length;
  f.decimals = info.decimals;
  f.number = number;
  switch (info.type) {
    case 'D':
      f.kind = FieldKind::kDate;
      break;
    case 'N':
    case 'F':
      // N or F without decimals becomes a 32-bit integer kind: N,10,2 is float, while N,5,0 is
      // integer.
      f.kind = info.decimals > 0 ? FieldKind::kFloat : FieldKind::kInteger;
      break;
    case 'L':
      f.kind = FieldKind::kBoolean;
      break;
    case 'M':
    case 'B':
    case 'G':
    case 'P':
      f.kind = FieldKind::kMemo;
      break;
    default:
      f.kind = FieldKind::kText;
  }
  return f;
}

// ---- Dates ----------------------------------------------------------------------

double DateToDays(int year, int month, int day) {
  // With day zero at 1899-12-30, the date 1900-01-01 gives 2.
  return static_cast<double>(JulianDay(year, month, day) - kDayZero);
}

bool DaysToDate(double days, int& year, int& month, int& day) {
  // Values beyond ±1e7 are refused before the cast to int64. floor drops any time fraction, so
  // 2.75 is day 2.
  if (!std::isfinite(days) || std::fabs(days) > 1e7) return false;
  CivilDate d = DateOfJulianDay(static_cast<std::int64_t>(std::floor(days)) + kDayZero);
  year = d.year, month = d.month, day = d.day;
  return d.year >= 1 && d.year <= 9999 && d.month >= 1;
}

std::string ComposeDateText(int year, int month, int day, bool full_year) {
  char y[16], m[8], d[8], out[48];
  if (full_year)
    std::snprintf(y, sizeof y, "%04d", year);
  else
    std::snprintf(y, sizeof y, "%02d", ((year % 100) + 100) % 100);
  std::snprintf(m, sizeof m, "%02d", month);
  std::snprintf(d, sizeof d, "%02d", day);
  const char s = DateSeparator();
  // Style 0 writes month, day, year; style 1 writes year, month, day; every other style writes
  // day, month, year.
  switch (DateStyle()) {
    case 0:
      std::snprintf(out, sizeof out, "%s%c%s%c%s", m, s, d, s, y);
      break;
    case 1:
      std::snprintf(out, sizeof out, "%s%c%s%c%s", y, s, m, s, d);
      break;
    default:
      std::snprintf(out, sizeof out, "%s%c%s%c%s", d, s, m, s, y);
  }
  return out;
}

std::string DaysToDateText(double days, bool full_year) {
  int y, m, d;
  if (!DaysToDate(days, y, m, d)) return std::string();
  // The century flag also forces four digits, so full_year false shortens the year only when the
  // flag is off.
  return ComposeDateText(y, m, d, full_year || Eng().dates.century);
}

double StoredDateToDays(const std::string& yyyymmdd) {
  // A text shorter than eight characters, or any non-digit among the first eight (such as blanks),
  // gives 0.
  if (yyyymmdd.size() < 8) return 0;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++at) {
      char c = yyyymmdd[at];
      if (c < '0' || c > '9') return 0;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  int y, m, d;
  double days = DateToDays(parts[0], parts[1], parts[2]);
  // Only a date that converts back to the same year, month and day is accepted; anything else
  // gives 0, the empty date.
  if (!DaysToDate(days, y, m, d) || y != parts[0] || m != parts[1] || d != parts[2]) return 0;
  return days;
}

// ---- Reading ----------------------------------------------------------------------

std::string SlotText(const TzField& f, const FieldSlot& s) {
  switch (f.kind) {
    case FieldKind::kInteger:
      return PadLeft(std::to_string(s.integer), f.size);
    case FieldKind::kFloat: {
      char buf[64];
      // %.15g drops trailing zeros whatever the field's decimals, so 2.50 shows as "2.5".
      std::snprintf(buf, sizeof buf, "%.15g", s.number);
      return PadLeft(buf, f.size);
    }
    case FieldKind::kBoolean:
      return s.flag ? "T" : "F";
    case FieldKind::kDate: {
      // Zero is the empty date. Any text whose length is not 8 or 10, including "" for a day
      // number that is no date, becomes the style's empty-date text.
      std::string text = s.number == 0 ? std::string() : DaysToDateText(s.number, false);
      return text.size() == 8 || text.size() == 10 ? text : EmptyDate();
    }
    case FieldKind::kMemo:
      return std::string();
    case FieldKind::kText:
      break;
  }
  std::string text = s.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (static_cast<int>(text.size()) < f.size) text.append(f.size - text.size(), ' ');
  return text;
}

bool SlotBool(const TzField& f, const FieldSlot& s) {
  if (f.kind == FieldKind::kBoolean) return s.flag;
  if (f.kind != FieldKind::kText) CannotAccess(f, "Boolean");
  // A text field is true when it starts with T, t, Y or y; anything else, including empty text, is
  // false.
  return !s.text.empty() && std::string_view("TtYy").find(s.text[0]) != std::string_view::npos;
}

std::int32_t SlotInt(const TzField& f, const FieldSlot& s) {
  switch (f.kind) {
    case FieldKind::kInteger:
      return s.integer;
    case FieldKind::kFloat:
      // The negated comparison also catches NaN. Any value whose size is 2147483647 or more
      // throws, with the message built from the shown text.
      if (!(std::fabs(s.number) < 2147483647.0))
        throw DatasetError(SlotText(f, s) + " is not a valid integer value");
      // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
      return static_cast<std::int32_t>(std::llround(s.number));
    case FieldKind::kText: {
      std::int32_t v = 0;
      if (!ParseInt(s.text, v)) throw DatasetError("'" + RTrim(s.text) + "' is not a valid integer value");
      return v;
    }
    default:
      CannotAccess(f, "Integer");
  }
}

// ---- Setting ----------------------------------------------------------------------

void SetSlotFromText(const TzField& f, FieldSlot& s, const std::string& text) {
  switch (f.kind) {
    case FieldKind::kText:
      // Text longer than the field is cut without an error.
      s.text = text.substr(0, static_cast<std::size_t>(f.size));
      break;
    case FieldKind::kInteger:
      if (!ParseInt(text, s.integer)) throw DatasetError("'" + text + "' is not a valid integer value");
      break;
    case FieldKind::kFloat:
      if (!ParseFloat(text, s.number))
        throw DatasetError("'" + text + "' is not a valid floating point value");
      break;
    case FieldKind::kBoolean:
      // "t", "Tr" and "TRUE" give true; "f" and "fal" give false; "yes" throws; empty text gives
      // false.
      if (LeadingPartOf(text, "TRUE"))
        s.flag = !text.empty();
      else if (LeadingPartOf(text, "FALSE"))
        s.flag = false;
      else
        throw DatasetError("'" + text + "' is not a valid boolean value");
      break;
    case FieldKind::kDate:
      // For an unreadable date, DateTextToDays throws, so changed stays as it was.
      s.number = DateTextToDays(text);
      break;
    case FieldKind::kMemo:
      return;  // memo texts go through a memo stream
  }
  // This is reached only when no conversion threw. Memo fields return earlier, so a memo slot is
  // never marked changed here.
  s.changed = true;
}

void SetSlotFromInt(const TzField& f, FieldSlot& s, std::int32_t value) {
  switch (f.kind) {
    case FieldKind::kInteger:
      s.integer = value;
      break;
    case FieldKind::kFloat:
      s.number = value;
      break;
    case FieldKind::kText:
      // A number too long for the field keeps its leading digits: 12345 in a field of length 3
      // becomes "123".
      s.text = std::to_string(value).substr(0, static_cast<std::size_t>(f.size));
      break;
    case FieldKind::kBoolean:
      s.flag = value != 0;
      break;
    default:
      CannotAccess(f, "Integer");
  }
  s.changed = true;
}

void SetSlotFromBool(const TzField& f, FieldSlot& s, bool value) {
  if (f.kind == FieldKind::kBoolean)
    s.flag = value;
  else if (f.kind == FieldKind::kText)
    s.text = std::string(value ? "T" : "F").substr(0, static_cast<std::size_t>(f.size));
  else
    CannotAccess(f, "Boolean");
  s.changed = true;
}

}  // namespace tv
