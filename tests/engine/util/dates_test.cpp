/*
 * Checks the date helpers against an engine whose clock and century window are fixed, so every
 * expected text is known in advance. Each test picks a date style and century setting, then calls
 * Today, DToS, DatePlus, DateDiff and the validity checks on texts in that layout. Errors are held
 * rather than reported, and TakeError reads and clears them after the calls.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include "engine.h"

namespace tv {
namespace {

// An engine whose clock reads Wednesday 9 December 2026, 14:05:09.
class DatesTest : public ::testing::Test {
 protected:
  DatesTest() {
    // Errors are held instead of reported at once, so a test can read the code and message after a
    // call returns.
    Eng().errors.SetReportAtOnce(false);
    // Replacing the engine's time source makes every Today() here yield 9 December 2026 in
    // whatever style is set.
    Eng().clock = [] { return LocalTime{2026, 12, 9, 14, 5, 9}; };
    // With a window start of 1956, two-digit years 56 to 99 complete to 19xx and 0 to 55 to 20xx.
    Eng().dates.window_start = 2026 - 70;
  }
  // The century flag is written on the engine directly, so both on and off can be chosen, unlike
  // SetCenturyOn.
  void Style(int style, bool century) {
    Eng().dates.century = century;
    SetDateStyle(style);
  }
  // The last error's code and message, cleared.
  std::string TakeError() {
    // The code is read before ResetCode, and the message is taken either way, so nothing left over
    // leaks into the next check; a zero code gives "" even if a message remains.
    int code = Eng().errors.Code();
    Eng().errors.ResetCode();
    std::string message = Eng().errors.TakeMessage();
    return code == 0 ? "" : message;
  }
  ScopedEngine scope_;
};

// Styles 9 and -1 expect the same texts as style 0, and styles 4, 6 and 8 give the same layout as
// 5 and 7.
TEST_F(DatesTest, EachStyleWritesTodayEmptyDateAndFormat) {
  struct Case {
    int style;
    bool century;
    const char *today, *empty, *format;
  } cases[] = {
      {0, false, "12/09/26", "  /  /  ", "MM/dd/yy"},
      {0, true, "12/09/2026", "  /  /    ", "MM/dd/yyyy"},
      {1, false, "26.12.09", "  .  .  ", "yy.MM.dd"},
      {1, true, "2026.12.09", "    .  .  ", "yyyy.MM.dd"},
      {2, false, "09/12/26", "  /  /  ", "dd/MM/yy"},
      {2, true, "09/12/2026", "  /  /    ", "dd/MM/yyyy"},
      {3, false, "09-12-26", "  -  -  ", "dd-MM-yy"},
      {3, true, "09-12-2026", "  -  -    ", "dd-MM-yyyy"},
      {4, true, "09.12.2026", "  .  .    ", "dd.MM.yyyy"},
      {5, false, "09.12.26", "  .  .  ", "dd.MM.yy"},
      {6, true, "09.12.2026", "  .  .    ", "dd.MM.yyyy"},
      {7, false, "09.12.26", "  .  .  ", "dd.MM.yy"},
      {8, true, "09.12.2026", "  .  .    ", "dd.MM.yyyy"},
      {9, false, "12/09/26", "  /  /  ", "MM/dd/yy"},
      {-1, true, "12/09/2026", "  /  /    ", "MM/dd/yyyy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " century " << c.century);
    Style(c.style, c.century);
    EXPECT_EQ(Today(), c.today);
    EXPECT_EQ(EmptyDate(), c.empty);
    EXPECT_EQ(PlatformDateFormat(), c.format);
    // Blank dates of either width count as valid as well as empty.
    EXPECT_TRUE(IsValidDate(c.today));
    EXPECT_TRUE(IsValidDate(c.empty));
    EXPECT_TRUE(IsEmptyDate(c.empty));
    // DToS gives year, month and day digits in that order, whatever the style.
    EXPECT_EQ(DToS(c.today), "20261209");
    EXPECT_EQ(DateFromDToS("20261209"), c.today);
    // Eight blanks convert back to the style's empty date, whose width follows the century flag.
    EXPECT_EQ(DateFromDToS("        "), c.empty);
  }
  EXPECT_EQ(TakeError(), "");
}

TEST_F(DatesTest, SetCenturyOnKeepsTheStyleAndWidensTheYear) {
  Style(2, false);
  EXPECT_EQ(Today(), "09/12/26");
  SetCenturyOn();
  EXPECT_EQ(DateStyle(), 2);
  EXPECT_EQ(Today(), "09/12/2026");
  EXPECT_EQ(PlatformDateFormat(), "dd/MM/yyyy");
}

// Style(8, !century) first, so each case must set both the style and the century flag itself.
// Upper-case YY and DD, "d. M. yyyy" and the month name in "dd MMM yyyy" are all recognised, and
// "" falls back to style 0 without century.
TEST_F(DatesTest, StartValuesComeFromTheShortDateFormat) {
  struct Case {
    const char* format;
    int style;
    bool century;
  } cases[] = {
      {"M/d/yy", 0, false},    {"MM/dd/yyyy", 0, true},  {"yyyy-MM-dd", 1, true}, {"YY.MM.DD", 1, false},
      {"dd/MM/yyyy", 2, true}, {"d/M/yy", 2, false},     {"dd-MM-yy", 3, false},  {"dd.MM.YYYY", 5, true},
      {"d. M. yyyy", 5, true}, {"dd MMM yyyy", 2, true}, {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Style(8, !c.century);
    InitDateSettings(c.format);
    EXPECT_EQ(DateStyle(), c.style);
    EXPECT_EQ(Eng().dates.century, c.century);
  }
}

TEST_F(DatesTest, CenturyWindowStartsSeventyYearsBack) {
  EXPECT_EQ(CompleteYear(0), 2000);
  EXPECT_EQ(CompleteYear(55), 2055);
  EXPECT_EQ(CompleteYear(56), 1956);
  EXPECT_EQ(CompleteYear(99), 1999);
  Style(2, false);
  EXPECT_EQ(DToS("01/01/60"), "19600101");
  EXPECT_EQ(DToS("31/12/55"), "20551231");
  // Parts padded with blanks instead of zeros still parse: " 0" is year 0, completed to 2000.
  EXPECT_EQ(DToS(" 1/ 1/ 0"), "20000101");  // blank-padded parts
  SetCenturyOn();
  EXPECT_EQ(DToS("01/01/60"), "19600101");  // a short year is completed with the century on too
  // An empty date of either year width converts to eight blanks.
  EXPECT_EQ(DToS("  /  /    "), "        ");
  EXPECT_EQ(DToS("  /  /  "), "        ");
}

// With style 2 and century on, two-digit parts such as "9/1/26" still pass. The leap-year cases
// follow the Gregorian rule: 2000 is leap, 1900 is not. A partly blank date, a wrong separator or
// an extra part fails.
TEST_F(DatesTest, ValidityOfDateTexts) {
  Style(2, true);
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"29/02/2024", true},
      {"29/02/2023", false},
      {"29/02/2000", true},
      {"29/02/1900", false},
      {"30/02/2024", false},
      {"31/04/2026", false},
      {"30/04/2026", true},
      {"31/12/2026", true},
      {"00/12/2026", false},
      {"09/13/2026", false},
      {"09/00/2026", false},
      {"9/1/26", true},
      {"09.12.2026", false},
      {"09/12/20261", false},
      {"aa/12/2026", false},
      {"09/12/2026/1", false},
      {"", true},
      {"  /  /    ", true},
      {"  /12/2026", false},
      {"09/-1/2026", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.text), c.valid) << c.text;
}

TEST_F(DatesTest, DateFromChecksTheDayAndKeepsTwoDigitYears) {
  Style(2, false);
  EXPECT_EQ(DateFrom(26, 12, 9), "09/12/26");
  EXPECT_EQ(DateFrom(2026, 12, 9), "09/12/2026");  // four digits given, four kept
  EXPECT_EQ(DateFrom(24, 2, 29), "29/02/24");
  EXPECT_EQ(TakeError(), "");
  SetCenturyOn();
  // A two-digit year goes through the window when the century is on, so 60 becomes 1960.
  EXPECT_EQ(DateFrom(60, 1, 1), "01/01/1960");

  struct Case {
    int y, m, d;
    const char* text;
  } bad[] = {
      {2023, 2, 29, "29/02/2023"}, {2024, 2, 30, "30/02/2024"}, {2026, 4, 31, "31/04/2026"},
      {2026, 13, 1, "01/13/2026"}, {2026, 0, 1, "01/00/2026"},  {10000, 1, 1, "01/01/10000"},
  };
  for (const Case& c : bad) {
    // An invalid date is still written out, zero-padded but unchecked, and only the error tells it
    // apart.
    EXPECT_EQ(DateFrom(c.y, c.m, c.d), c.text);
    EXPECT_EQ(TakeError(), "Error # 220 (Invalid parameter)\r\n[DateFrom(" + std::to_string(c.y) + "," +
                               std::to_string(c.m) + "," + std::to_string(c.d) + ")]");
  }
}

// The 1582 cases cross the switch from 4 to 15 October in one day. Years before it use the Julian
// rule, so 1500 has 29 February, while 4000 is common. Moving before year 0 or past 9999 returns
// the input unchanged.
TEST_F(DatesTest, DatePlusAcrossMonthsYearsAndLeapDays) {
  Style(2, true);
  struct Case {
    const char* date;
    int days;
    const char* moved;
  } cases[] = {
      {"28/02/2024", 1, "29/02/2024"},   {"28/02/2023", 1, "01/03/2023"},
      {"29/02/2024", 365, "28/02/2025"}, {"31/12/2026", 1, "01/01/2027"},
      {"01/01/2027", -1, "31/12/2026"},  {"28/02/2100", 1, "01/03/2100"},
      {"28/02/2000", 1, "29/02/2000"},   {"09/12/2026", -9473, "01/01/2001"},
      {" 9/12/2026", 0, "09/12/2026"},   {"04/10/1582", 1, "15/10/1582"},
      {"15/10/1582", -1, "04/10/1582"},  {"28/02/1500", 1, "29/02/1500"} /* Julian leap year */,
      {"28/02/4000", 1, "01/03/4000"},   {"01/01/0000", -1, "01/01/0000"},
      {"31/12/9999", 1, "31/12/9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date << " + " << c.days);
    EXPECT_EQ(DatePlus(c.date, c.days), c.moved);
  }
  // The last two leave the four-digit years and are refused.
  EXPECT_EQ(TakeError(), "Error # 220 (Invalid parameter)\r\n[DatePlus(31/12/9999,1)]");

  Style(2, false);
  // 1999 plus one day is 2000, written back in two digits because the input had two.
  EXPECT_EQ(DatePlus("31/12/99", 1), "01/01/00");
  EXPECT_EQ(DatePlus("09/12/2026", 1), "10/12/2026");  // four digits in, four out
  EXPECT_EQ(TakeError(), "");
}

TEST_F(DatesTest, DatePlusRefusesWhatIsNoDate) {
  Style(2, false);
  struct Case {
    const char* date;
    const char* result;
  } cases[] = {{"30/02/26", "30/02/26"}, {" 1/13/26", "01/13/26"}, {"xx", "xx"}, {"  /  /  ", "  /  /  "}};
  for (const Case& c : cases) {
    EXPECT_EQ(DatePlus(c.date, 3), c.result);
    EXPECT_EQ(TakeError(), "Error # 220 (Invalid parameter)\r\n[DatePlus(" + std::string(c.date) + ",3)]");
  }
  EXPECT_EQ(DatePlus("  /  /  ", 0), "  /  /  ");  // the empty date stays empty
  EXPECT_EQ(DatePlus("30/02/26", 0), "30/02/26");  // no move, no check
  // A move too large to add is refused, and error 220 is set again.
  EXPECT_EQ(DatePlus("09/12/26", INT64_MAX), "09/12/26");
  EXPECT_EQ(Eng().errors.Code(), 220);
}

TEST_F(DatesTest, DateDiffCountsDaysFromBToA) {
  Style(2, false);
  std::string today = Today(), yesterday = DatePlus(today, -1);
  EXPECT_EQ(yesterday, "08/12/26");
  EXPECT_EQ(DateDiff(today, yesterday), 1);
  EXPECT_EQ(DateDiff(yesterday, today), -1);
  // 2000-01-01 minus 1999-12-31 is 1 day. 2024 is leap, so from 28 February to 1 March is 2 days.
  EXPECT_EQ(DateDiff("01/01/00", "31/12/99"), 1);  // across the window's century
  EXPECT_EQ(DateDiff("01/03/24", "28/02/24"), 2);
  EXPECT_EQ(TakeError(), "");

  // An empty or impossible date on either side gives 0 and error 220 naming both arguments.
  EXPECT_EQ(DateDiff("  /  /  ", today), 0);
  EXPECT_EQ(TakeError(), "Error # 220 (Invalid parameter)\r\n[DateDiff(  /  /  ,09/12/26)]");
  EXPECT_EQ(DateDiff(today, "31/02/26"), 0);
  EXPECT_EQ(TakeError(), "Error # 220 (Invalid parameter)\r\n[DateDiff(09/12/26,31/02/26)]");
}

TEST_F(DatesTest, DToSFormsConvertBothWays) {
  Style(2, false);
  EXPECT_EQ(DToS("09/12/26"), "20261209");
  EXPECT_EQ(DToS("09/12/2026"), "20261209");
  EXPECT_EQ(DToS("not a date"), "        ");
  EXPECT_EQ(DateFromDToS("19600101"), "01/01/60");
  // Empty dates as other writers leave them.
  for (const std::string& empty : {std::string(8, ' '), std::string("00000000"), std::string("20      "),
                                   std::string(), std::string(8, '\0')}) {
    EXPECT_EQ(DateFromDToS(empty), "  /  /  ");
  }
  SetDateStyle(1);
  SetCenturyOn();
  EXPECT_EQ(DateFromDToS("20240229"), "2024.02.29");
  EXPECT_EQ(DToS("2024.02.29"), "20240229");
  // The digits are placed by position only: month "13" and a blank day, which IsValidDate then
  // rejects.
  EXPECT_EQ(DateFromDToS("202413"), "2024.13.  ");  // moved, not checked
  EXPECT_FALSE(IsValidDate(DateFromDToS("202413")));
}

// JulianDay(1582, 10, 15) is exactly one more than JulianDay(1582, 10, 4), and day 0 is 1 January
// of year -4712. The loop checks that DateOfJulianDay inverts JulianDay at steps of 997 up to 31
// December 9999.
TEST(JulianDayNumbers, GregorianSwitchAndInverse) {
  EXPECT_EQ(JulianDay(1582, 10, 15), 2299161);
  EXPECT_EQ(JulianDay(1582, 10, 4), 2299160);
  EXPECT_EQ(JulianDay(2000, 1, 1), 2451545);
  EXPECT_EQ(JulianDay(-4712, 1, 1), 0);
  EXPECT_EQ(JulianDay(4000, 2, 29), JulianDay(4000, 3, 1));  // every 4000th year is common
  for (std::int64_t n = 0; n <= JulianDay(9999, 12, 31); n += 997) {
    CivilDate d = DateOfJulianDay(n);
    ASSERT_EQ(JulianDay(d.year, d.month, d.day), n) << d.year << "-" << d.month << "-" << d.day;
  }
  // Day numbers outside the range give a zero year or month instead of a date.
  CivilDate outside = DateOfJulianDay(-1);
  EXPECT_EQ(outside.year, 0);
  EXPECT_EQ(DateOfJulianDay(JulianDay(9999, 12, 31) + 1).month, 0);
}

}  // namespace
}  // namespace tv
