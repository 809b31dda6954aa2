// The date functions of the expression language. Dates are day numbers;
// DTOC and CTOD read and write date texts in the engine's date style.
#include <cmath>

#include "engine.h"
#include "expr/functions.h"
#include "expr/values.h"
#include "util/dates.h"

namespace tv {

namespace {

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

struct Ymd {
  int year = 0, month = 0, day = 0;
  bool valid = false;
};

// valid is false for a day number that has no calendar date, such as kBlankDate. DAY, MONTH and
// YEAR below use the fields without checking valid.
Ymd Split(double day_number) {
  Ymd d;
  d.valid = exprval::DateOfDayNumber(day_number, d.year, d.month, d.day);
  return d;
}

// 1 for Sunday .. 7 for Saturday.
int DayOfWeek(double day_number) {
  // The day number is floored first, so a fraction of a day still gives its day. Example: n = 6
  // gives (7 % 7) + 1 = 1 (Sunday), and n = 0 gives 2 (Monday).
  const long long n = static_cast<long long>(std::floor(day_number));
  return static_cast<int>((n + 1) % 7) + 1;
}

std::string Dtoc(double day_number) {
  const Ymd d = Split(day_number);
  // A day number that is not a date prints as the engine's empty date text.
  if (!d.valid) return EmptyDate();
  // DateFrom keeps a two-digit year as two digits while the century is off.
  const int year = Eng().dates.century ? d.year : d.year % 100;
  return DateFrom(year, d.month, d.day);
}

double Ctod(const std::string& text) {
  CivilDate date;
  // A text that cannot be decoded, or a decoded day that does not exist, gives kBlankDate instead
  // of a day number.
  if (!DecodeDate(text, date) || !exprval::IsValidDay(date.year, date.month, date.day)) return kBlankDate;
  return exprval::DayNumber(date.year, date.month, date.day);
}

}  // namespace

bool CallDateFunction(ExprFn id, ExprValue* a, int /*count*/, ExprValue& out) {
  switch (id) {
    case ExprFn::kCdow: {
      const Ymd d = Split(a[0].number);
      // DayOfWeek returns 1..7, hence the -1 to index kWeekdays. An invalid date gives an empty
      // name.
      out.text = d.valid ? kWeekdays[DayOfWeek(a[0].number) - 1] : "";
      return true;
    }
    case ExprFn::kCmonth: {
      const Ymd d = Split(a[0].number);
      out.text = d.valid ? kMonths[d.month - 1] : "";
      // Sends every function this file does not handle to CallDateFunction.
      return true;
    }
    case ExprFn::kCtod:
      out.number = Ctod(a[0].text);
      return true;
    case ExprFn::kDate: {
      const LocalTime now = Eng().clock();
      // The clock's date is checked too, so a bad clock reading yields a blank date.
      out.number = exprval::IsValidDay(now.year, now.month, now.day)
                       ? exprval::DayNumber(now.year, now.month, now.day)
                       : kBlankDate;
      return true;
    }
    case ExprFn::kDay:
      out.number = Split(a[0].number).day;
      return true;
    case ExprFn::kMonth:
      out.number = Split(a[0].number).month;
      return true;
    case ExprFn::kYear:
      out.number = Split(a[0].number).year;
      return true;
    case ExprFn::kDow:
      out.number = Split(a[0].number).valid ? DayOfWeek(a[0].number) : 0;
      return true;
    case ExprFn::kDtoc:
      out.text = Dtoc(a[0].number);
      return true;
    case ExprFn::kDtos:
      out.text = exprval::DToSOfDayNumber(a[0].number);
      return true;
    default:
      // Functions not named here leave `out` as the caller prepared it and still succeed.
      return true;
  }
}

}  // namespace tv
