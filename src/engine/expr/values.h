// Value helpers of the expression evaluator: day numbers, numbers as text and
// text as numbers. All of it is independent of the C locale.
#pragma once

#include <string>
#include <string_view>

namespace tv::exprval {

// Day numbers in the proleptic Gregorian calendar: days from 1 January of
// year 1 (counted from 1) plus 1721425, so 1 January 2000 is 2451545.
bool IsValidDay(int year, int month, int day);
double DayNumber(int year, int month, int day);  // of a valid date
// The date of a day number; false for the blank date or a number outside
// years 1..9999.
bool DateOfDayNumber(double day_number, int& year, int& month, int& day);
// "YYYYMMDD" as a day number; blanks or a date that does not exist give the
// blank date (1e100).
double DayNumberOfDToS(std::string_view yyyymmdd);
// The day number as "YYYYMMDD"; eight blanks for the blank date.
std::string DToSOfDayNumber(double day_number);

// Reads a number the way dBASE reads a numeric field or VAL's argument:
// leading blanks, a sign, digits with one ".", an optional exponent; reading
// stops at the first character that does not fit. No number gives 0.
double ReadNumber(std::string_view text);

// The number with exactly `decimals` decimals (0..15), rounded half away from
// zero on its shortest decimal form (so 1.005 gives "1.01"). Empty for a
// value that is not finite or has more than 20 integer digits.
std::string FormatFixed(double value, int decimals);

// A double as an int, clamped to +-1e9 (NaN gives 0).
int ToInt(double value);

// ASCII letter case (other bytes unchanged).
char UpperByte(char c);
char LowerByte(char c);

}  // namespace tv::exprval
