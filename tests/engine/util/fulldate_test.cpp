/*
 * Checks FullDate, which writes a date text out in the language of the current date style. Month
 * and weekday names come out as OEM code-page bytes, and Readable turns them into UTF-8 for
 * comparison. Blank or impossible dates give blanks of the same width.
 */
#include "util/fulldate.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"
#include "engine.h"
#include "util/dates.h"

namespace tv {
namespace {

// FullDate's OEM text as UTF-8: code page 866 for the Russian style, 437 otherwise.
std::string Readable(const std::string& oem) {
  // Any style other than 8 is mapped from OEM to ANSI first, then read as code page 1252.
  return DateStyle() == 8 ? Cp866ToUtf8(oem) : Cp1252ToUtf8(OemToAnsi(oem));
}

class FullDateTest : public ::testing::Test {
 protected:
  FullDateTest() {
    Eng().errors.SetReportAtOnce(false);
    // Window start 1956, so the two-digit "60" below is taken as 1960 when finding the weekday.
    Eng().dates.window_start = 2026 - 70;
  }
  ScopedEngine scope_;
};

// The English rows cover each ordinal suffix, 1st, 2nd and 3rd against 11th to 13th and 21st to
// 31st. Styles 3 and 6 keep English suffixes, styles 4 and 7 write "1er", style 5 writes "den 9."
// and style 8 writes the Russian month names.
TEST_F(FullDateTest, EveryLanguageAndPattern) {
  struct Case {
    int style;
    int y, m, d;
    const char* text;
  } cases[] = {
      {0, 2026, 12, 9, "Wednesday, December 9th, 2026"},  {1, 2026, 3, 1, "Sunday, March 1st, 2026"},
      {2, 2026, 6, 2, "Tuesday, June 2nd, 2026"},         {2, 2026, 1, 3, "Saturday, January 3rd, 2026"},
      {2, 2026, 1, 11, "Sunday, January 11th, 2026"},     {2, 2026, 1, 12, "Monday, January 12th, 2026"},
      {2, 2026, 1, 13, "Tuesday, January 13th, 2026"},    {2, 2026, 1, 21, "Wednesday, January 21st, 2026"},
      {2, 2026, 1, 22, "Thursday, January 22nd, 2026"},   {2, 2026, 1, 23, "Friday, January 23rd, 2026"},
      {2, 2026, 1, 31, "Saturday, January 31st, 2026"},   {3, 2026, 12, 9, "Mercoledi, Dicembre 9th, 2026"},
      {6, 2026, 9, 9, "Miercoles, Septiembre 9th, 2026"}, {4, 2026, 12, 9, "Mercredi 9 Décembre 2026"},
      {7, 2026, 2, 1, "Dimanche 1er Février 2026"},       {4, 2026, 8, 1, "Samedi 1er Août 2026"},
      {5, 2026, 12, 9, "Mittwoch, den 9. Dezember 2026"}, {5, 2026, 3, 12, "Donnerstag, den 12. März 2026"},
      {8, 2026, 12, 9, "Среда, 9 Декабря 2026"},          {8, 2026, 3, 8, "Воскресенье, 8 Марта 2026"},
      {8, 2026, 8, 31, "Понедельник, 31 Августа 2026"},   {8, 2026, 5, 9, "Суббота, 9 Мая 2026"},
      {8, 2026, 1, 1, "Четверг, 1 Января 2026"},          {8, 2026, 6, 22, "Понедельник, 22 Июня 2026"},
  };
  SetCenturyOn();
  for (const Case& c : cases) {
    SetDateStyle(c.style);
    EXPECT_EQ(Readable(FullDate(DateFrom(c.y, c.m, c.d))), c.text) << "style " << c.style;
  }
  // No case may set an error, so each DateFrom above got a real date.
  EXPECT_EQ(Eng().errors.Code(), 0);
}

TEST_F(FullDateTest, NamesAreOemBytes) {
  SetCenturyOn();
  SetDateStyle(4);
  // The accented letter is the single OEM byte, not UTF-8 or ANSI.
  EXPECT_EQ(FullDate("09.12.2026"),
            "Mercredi 9 D\x82"
            "cembre 2026");
  SetDateStyle(5);
  EXPECT_EQ(FullDate("01.03.2026"), "Sonntag, den 1. M\x84rz 2026");
}

TEST_F(FullDateTest, YearDigitsFollowTheTextAndCentury) {
  SetDateStyle(2);
  EXPECT_EQ(FullDate("09/12/26"), "Wednesday, December 9th, 26");
  EXPECT_EQ(FullDate("09/12/2026"), "Wednesday, December 9th, 2026");
  // The year is printed as written, but the weekday is that of 1960.
  EXPECT_EQ(FullDate("09/12/60"), "Friday, December 9th, 60");  // weekday of 1960 by the window
  SetCenturyOn();
  EXPECT_EQ(FullDate("09/12/26"), "Wednesday, December 9th, 2026");
  EXPECT_EQ(FullDate("15/10/1582"), "Friday, October 15th, 1582");
  // 4 and 15 October 1582 fall on consecutive weekdays, Thursday and Friday.
  EXPECT_EQ(FullDate("04/10/1582"), "Thursday, October 4th, 1582");
}

TEST_F(FullDateTest, WhatIsNoDateGivesBlanks) {
  SetDateStyle(2);
  for (const char* text : {"  /  /  ", "31/02/26", "tomorrow", ""}) {
    // The blank result matches the input's length, so "" gives "", and no error is set.
    EXPECT_EQ(FullDate(text), std::string(std::char_traits<char>::length(text), ' ')) << text;
  }
  EXPECT_EQ(Eng().errors.Code(), 0);
}

}  // namespace
}  // namespace tv
