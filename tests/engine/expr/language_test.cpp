// The wider expression language: operators, precedence and functions, each
// checked against its value on the record of EntrySource().
#include <gtest/gtest.h>

#include <sstream>

#include "engine.h"
#include "expr/expr.h"
#include "memory_source.h"
#include "util/dates.h"

namespace tv {
namespace {

struct ValueCase {
  const char* text;
  const char* value;  // C: the text; L: "T"/"F"; N, D: the number (D as DTOS)
};

// Numbers print with 15 significant digits, so the blank date shows as 1e+100 and dates as day
// numbers.
std::string Show(const ExprValue& v) {
  if (v.type == 'C') return v.text;
  if (v.type == 'L') return v.logical ? "T" : "F";
  std::ostringstream s;
  s.precision(15);
  s << v.number;
  return s.str();
}

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.text;
}

// Fixes the engine clock at 10:00 on 9 December 2026, so date() equals the record's FACCESS.
// Reporting is turned off so failures stay stored and can be shown in assertion output.
class LanguageTest : public ::testing::TestWithParam<ValueCase> {
 protected:
  void SetUp() override {
    Eng().errors.SetReportAtOnce(false);
    Eng().clock = [] { return LocalTime{2026, 12, 9, 10, 0, 0}; };
  }
  ScopedEngine engine_;
  std::shared_ptr<testing::MemorySource> source_ = testing::EntrySource();
};

// Prints the stored detail if compiling or evaluating fails, then compares the rendered value.
TEST_P(LanguageTest, Evaluates) {
  const ValueCase& c = GetParam();
  auto e = AssignExpr(c.text, source_);
  ASSERT_TRUE(e) << Eng().errors.Detail();
  ExprValue v;
  ASSERT_TRUE(Evaluate(*e, v)) << Eng().errors.Detail();
  EXPECT_EQ(Show(v), c.value);
}

// Unary minus binds tighter than power, since -2^2 gives 4. Power groups from the left, since
// 2^3^2 is (2^3)^2 = 64. nodeid 42 plus price -2.5 gives 39.5.
INSTANTIATE_TEST_SUITE_P(Arithmetic, LanguageTest,
                         ::testing::Values(ValueCase{"1+2*3", "7"}, ValueCase{"(1+2)*3", "9"},
                                           ValueCase{"7-2-1", "4"}, ValueCase{"-2^2", "4"},
                                           ValueCase{"2^3^2", "64"}, ValueCase{"2**10", "1024"},
                                           ValueCase{"10/4", "2.5"}, ValueCase{".5 + 1E2", "100.5"},
                                           ValueCase{"--3", "3"}, ValueCase{"nodeid + price", "39.5"},
                                           ValueCase{"nodeid*-1", "-42"}));

// Minus on texts moves the left side's trailing blanks to the end: 'ab  '-'cd' gives abcd and two
// blanks. Plain = compares only as far as the right side reaches, so 'abc' = 'ab' and 'abc' = ''
// are true, while == ignores only trailing blanks. .AND. binds tighter than .OR., and .y. reads as
// true.
INSTANTIATE_TEST_SUITE_P(
    TextAndLogic, LanguageTest,
    ::testing::Values(ValueCase{"'ab '+'cd'", "ab cd"}, ValueCase{"'ab  '-'cd'", "abcd  "},
                      ValueCase{"\"it's\"", "it's"}, ValueCase{"'b' $ 'abc'", "T"},
                      ValueCase{"'' $ 'abc'", "F"}, ValueCase{"'abc' = 'ab'", "T"},
                      ValueCase{"'ab' = 'abc'", "F"}, ValueCase{"'abc' = ''", "T"},
                      ValueCase{"'abc' <> 'ab'", "F"}, ValueCase{"'abc' == 'ab'", "F"},
                      ValueCase{"'abc ' == 'abc'", "T"}, ValueCase{"'a' < 'b'", "T"},
                      ValueCase{"'b' >= 'ab'", "T"}, ValueCase{"1 < 2 .and. 2 < 3", "T"},
                      ValueCase{".not. .t. .or. .t.", "T"}, ValueCase{".T. .AND. .F. .OR. .T.", "T"},
                      ValueCase{".t. .or. .t. .and. .f.", "T"}, ValueCase{"is_tip.and..not.is_html", "T"},
                      ValueCase{"nodeid = 42 .and. parentid # 7", "F"}, ValueCase{"is_tip = .y.", "T"},
                      ValueCase{"keywords = 'abc'", "T"}));

// Positions out of range are clamped. substr from 0 starts at the first character, substr past the
// end gives empty, left with a negative count gives empty, and stuff past the end appends. soundex
// skips leading blanks and gives 0000 for a text that starts with a digit.
INSTANTIATE_TEST_SUITE_P(
    TextFunctions, LanguageTest,
    ::testing::Values(ValueCase{"trim(upper(keywords))", "ABC"}, ValueCase{"lower('AbC')", "abc"},
                      ValueCase{"ltrim('  a ')", "a "}, ValueCase{"rtrim('  a  ')", "  a"},
                      ValueCase{"len(trim(keywords))", "3"}, ValueCase{"len(keywords)", "60"},
                      ValueCase{"substr('abcdef', 2, 3)", "bcd"}, ValueCase{"substr('abcdef', 4)", "def"},
                      ValueCase{"substr('abc', 5)", ""}, ValueCase{"substr('abc', 0, 2)", "ab"},
                      ValueCase{"left('abc', 2)", "ab"}, ValueCase{"left('abc', -1)", ""},
                      ValueCase{"right('abc', 2)", "bc"}, ValueCase{"right('abc', 9)", "abc"},
                      ValueCase{"at('c', 'abcabc')", "3"}, ValueCase{"at('z', 'abc')", "0"},
                      ValueCase{"asc('A')", "65"}, ValueCase{"asc('')", "0"}, ValueCase{"chr(66)", "B"},
                      ValueCase{"replicate('ab', 3)", "ababab"}, ValueCase{"replicate('ab', 0)", ""},
                      ValueCase{"space(3)", "   "}, ValueCase{"stuff('abcdef', 2, 3, 'XY')", "aXYef"},
                      ValueCase{"stuff('abc', 9, 1, 'Z')", "abcZ"}, ValueCase{"soundex('Robert')", "R163"},
                      ValueCase{"soundex('Tymczak')", "T522"}, ValueCase{"soundex('  Ashcraft')", "A261"},
                      ValueCase{"soundex('Lee')", "L000"}, ValueCase{"soundex('1abc')", "0000"},
                      ValueCase{"iif(is_tip, 'tip', 'folder')", "tip"},
                      ValueCase{"iif(nodeid > 50, 1, 2)", "2"},
                      ValueCase{"iif(.f., 1, iif(.t., 3, 4)) + 1", "4"}, ValueCase{"min('b', 'a')", "a"}));

// str pads to width 10 by default and rounds half away from zero, so str(2.5,1) is 3 and
// str(1.005,4,2) is 1.01. A number too wide gives asterisks, while str(123.456,5,2) gives up a
// decimal to fit. mod takes the divisor's sign, mod by 0 returns the dividend, and recno and dele
// work without brackets.
INSTANTIATE_TEST_SUITE_P(
    NumberFunctions, LanguageTest,
    ::testing::Values(ValueCase{"str(42)", "        42"}, ValueCase{"str(3.14159, 6, 2)", "  3.14"},
                      ValueCase{"str(-2.5, 4, 1)", "-2.5"}, ValueCase{"str(123456, 3)", "***"},
                      ValueCase{"str(2.5, 1)", "3"}, ValueCase{"str(1.005, 4, 2)", "1.01"},
                      ValueCase{"str(123.456, 5, 2)", "123.5"}, ValueCase{"str(-0.001, 5, 2)", " 0.00"},
                      ValueCase{"str(nodeid, 0)", ""}, ValueCase{"val(' 12.5abc')", "12.5"},
                      ValueCase{"val('-3e2')", "-300"}, ValueCase{"val('x')", "0"}, ValueCase{"abs(-3)", "3"},
                      ValueCase{"int(-3.7)", "-3"}, ValueCase{"round(2.345, 2)", "2.35"},
                      ValueCase{"round(-2.5, 0)", "-3"}, ValueCase{"round(1250, -2)", "1300"},
                      ValueCase{"mod(-7, 3)", "2"}, ValueCase{"mod(7, -3)", "-2"},
                      ValueCase{"mod(7, 0)", "7"}, ValueCase{"max(3, 5)", "5"},
                      ValueCase{"max(price, 1)", "1"}, ValueCase{"recno()", "1"}, ValueCase{"recno", "1"},
                      ValueCase{"deleted()", "F"}, ValueCase{"dele", "F"}));

// A date plus a number, in either order, adds days, and a date minus a date gives days: 9 December
// minus 1 December is 8. An invalid date text gives the blank date, printed as 1e+100. The blank
// date stays blank when days are added, compares greater than a real date, and yields 0 or empty
// from year and cdow.
INSTANTIATE_TEST_SUITE_P(
    Dates, LanguageTest,
    ::testing::Values(ValueCase{"dtos(faccess)", "20261209"}, ValueCase{"dtos(faccess + 30)", "20270108"},
                      ValueCase{"dtos(30 + faccess)", "20270108"}, ValueCase{"dtos(faccess - 9)", "20261130"},
                      ValueCase{"faccess - ctod('12/01/26')", "8"}, ValueCase{"year(faccess)", "2026"},
                      ValueCase{"month(faccess)", "12"}, ValueCase{"day(faccess)", "9"},
                      ValueCase{"dow(faccess)", "4"}, ValueCase{"cdow(faccess)", "Wednesday"},
                      ValueCase{"cmonth(faccess)", "December"}, ValueCase{"dtoc(faccess)", "12/09/26"},
                      ValueCase{"ctod('02/30/26')", "1e+100"},
                      ValueCase{"dtos(ctod('  /  /  '))", "        "},
                      ValueCase{"dtoc(ctod(''))", "  /  /  "}, ValueCase{"dtos(ctod('') + 1)", "        "},
                      ValueCase{"year(ctod(''))", "0"}, ValueCase{"cdow(ctod(''))", ""},
                      ValueCase{"dtos(date())", "20261209"}, ValueCase{"date() = faccess", "T"},
                      ValueCase{"faccess > ctod('01/01/26')", "T"}, ValueCase{"ctod('') > faccess", "T"},
                      ValueCase{"max(faccess, ctod('01/01/30')) - faccess", "1119"}));

// Each row sets the style and, optionally, the century on a new ScopedEngine. dtoc must render 9
// December 2026 in that style, and ctod must read that style's text for 31 December back to
// 20261231. Style 1 puts the year first; styles 2 and 5 put the day first.
TEST_F(LanguageTest, DateTextsFollowTheDateStyle) {
  const struct {
    int style;
    bool century;
    const char* dtoc;
    const char* ctod;  // a date text of that style for 31 December 2026
  } cases[] = {{0, false, "12/09/26", "12/31/26"},
               {1, false, "26.12.09", "26.12.31"},
               {2, true, "09/12/2026", "31/12/2026"},
               {5, true, "09.12.2026", "31.12.2026"}};
  for (const auto& c : cases) {
    ScopedEngine fresh;
    Eng().errors.SetReportAtOnce(false);
    SetDateStyle(c.style);
    if (c.century) SetCenturyOn();
    auto e = AssignExpr("dtoc(faccess)", source_);
    ExprValue v;
    ASSERT_TRUE(e && Evaluate(*e, v));
    EXPECT_EQ(v.text, c.dtoc);
    e = AssignExpr(std::string("dtos(ctod('") + c.ctod + "'))", source_);
    ASSERT_TRUE(e && Evaluate(*e, v));
    EXPECT_EQ(v.text, "20261231") << c.style;
  }
}

// These expressions compile but fail when evaluated: division by zero, including by parentid-7,
// which is 0; 10^400; a fractional power of a negative number; and text results of 300 characters
// or more. Evaluate returns false and sets the code, yet the value still carries the declared
// type. The code is reset before the next row.
TEST_F(LanguageTest, RunTimeFailuresAreReported) {
  const struct {
    const char* text;
    int code;
  } cases[] = {{"1/0", 200},         {"nodeid/(parentid-7)", 200},  {"10^400", 205},
               {"(-8)^0.5", 207},    {"replicate('ab', 200)", 217}, {"space(300)", 217},
               {"str(1, 300)", 217}, {"len(space(1e15))", 217}};
  for (const auto& c : cases) {
    auto e = AssignExpr(c.text, source_);
    ASSERT_TRUE(e) << c.text;
    ExprValue v;
    EXPECT_FALSE(Evaluate(*e, v)) << c.text;
    EXPECT_EQ(Eng().errors.Code(), c.code) << c.text;
    EXPECT_EQ(v.type, e->type());
    Eng().errors.ResetCode();
  }
}

}  // namespace
}  // namespace tv
