// Compiling key expressions: result type, length and decimals, field values
// on a record, and the compile errors with their messages.
#include <gtest/gtest.h>

#include "engine.h"
#include "expr/expr.h"
#include "memory_source.h"

namespace tv {
namespace {

using testing::EntrySource;
using testing::MemorySource;

// Each test gets a fresh engine and the one-record EntrySource. SetUp turns reporting off so
// compile failures stay stored for Code() and Detail() instead of reaching the default handler,
// which would end the process.
class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }
  ScopedEngine engine_;
  std::shared_ptr<MemorySource> source_ = EntrySource();
};

// What a text compiles to, and what it yields on the record of EntrySource().
struct KeyCase {
  const char* text;
  // The expected type letter, shared by the compiled expression and the evaluated value.
  char type;
  // The expected declared length; 0 marks results whose length the compiler leaves open, such as
  // concatenations, bracketed text and literals.
  int length;
  int decimals;
  const char* value;  // C: text (blank-padded); N, D: the number as text; L: "T"/"F"
};

// Text is returned unchanged and logicals become T or F. Everything else prints as a number with
// 15 significant digits, so a date shows as its day number, e.g. 2461384 for the stored 20261209.
std::string Show(const ExprValue& v) {
  switch (v.type) {
    case 'C':
      return v.text;
    case 'L':
      return v.logical ? "T" : "F";
    default: {
      std::ostringstream s;
      s.precision(15);
      s << v.number;
      return s.str();
    }
  }
}

// Names each parameterised case by its expression text in test output instead of a byte dump.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.text;
}

class KeyCaseTest : public CompileTest, public ::testing::WithParamInterface<KeyCase> {};

// Compares the declared type, length and decimals first. It then evaluates on the current record
// and checks that the value's type matches the declared one.
TEST_P(KeyCaseTest, CompilesAndEvaluates) {
  const KeyCase& c = GetParam();
  auto e = AssignExpr(c.text, source_);
  ASSERT_TRUE(e) << Eng().errors.Detail();
  EXPECT_EQ(e->type(), c.type);
  EXPECT_EQ(e->length(), c.length);
  EXPECT_EQ(e->decimals(), c.decimals);
  ExprValue v;
  ASSERT_TRUE(Evaluate(*e, v));
  EXPECT_EQ(v.type, c.type);
  EXPECT_EQ(Show(v), c.value);
}

// KEYWORDS is 60 wide and holds abc, so its value is abc plus 57 blanks. Concatenating it with
// itself keeps both paddings, 120 characters in all.
const std::string kAbc = "abc" + std::string(57, ' ');
const std::string kAbcTwice = kAbc + kAbc;

// Field names match whatever the case and ignore surrounding blanks and tabs. Arithmetic widens N
// results: nodeid+1 has length 11, and nodeid/4 has length 13 with 2 decimals, giving 10.5. The
// memo INFO evaluates to the number 5 taken from its stored text.
INSTANTIATE_TEST_SUITE_P(
    FieldReferences, KeyCaseTest,
    ::testing::Values(KeyCase{"nodeid", 'N', 10, 0, "42"}, KeyCase{"NODEID", 'N', 10, 0, "42"},
                      KeyCase{"NodeId", 'N', 10, 0, "42"}, KeyCase{"  parentid\t", 'N', 10, 0, "7"},
                      KeyCase{"keywords", 'C', 60, 0, kAbc.c_str()},
                      KeyCase{"keywords+keywords", 'C', 0, 0, kAbcTwice.c_str()},
                      KeyCase{"(keywords)", 'C', 0, 0, kAbc.c_str()},  // no longer a plain field
                      KeyCase{"is_tip", 'L', 1, 0, "T"}, KeyCase{"is_folder", 'L', 1, 0, "F"},
                      KeyCase{"faccess", 'D', 8, 0, "2461384"}, KeyCase{"price", 'F', 12, 3, "-2.5"},
                      KeyCase{"price*2", 'F', 14, 3, "-5"}, KeyCase{"nodeid+1", 'N', 11, 0, "43"},
                      KeyCase{"nodeid/4", 'N', 13, 2, "10.5"}, KeyCase{"info", 'M', 10, 0, "5"},
                      KeyCase{"'x'", 'C', 0, 0, "x"}, KeyCase{"1.50", 'N', 13, 2, "1.5"},
                      KeyCase{"dtos(faccess)", 'C', 0, 0, "20261209"}));

// Record 0 and record 2 both lie outside the single record, so FieldBytes finds no data and each
// field evaluates blank: 60 spaces for the character field, 0 for the number and kBlankDate for
// the date.
TEST_F(CompileTest, BlankValuesOnEmptyTableAndPastTheEnd) {
  for (int current : {0, 2}) {  // empty position, past the last record
    source_->own.current = current;
    const struct {
      const char* text;
      std::string text_value;
      double number;
    } cases[] = {{"keywords", std::string(60, ' '), 0}, {"nodeid", "", 0}, {"faccess", "", kBlankDate}};
    for (const auto& c : cases) {
      auto e = AssignExpr(c.text, source_);
      ASSERT_TRUE(e);
      ExprValue v;
      ASSERT_TRUE(Evaluate(*e, v));
      EXPECT_EQ(v.text, c.text_value) << c.text;
      EXPECT_EQ(v.number, c.number) << c.text;
    }
  }
}

// Field 9 is FACCESS. Stored texts that are no calendar date, such as 29 February 2023, month 13,
// year 0000, a short text or letters, all give kBlankDate. The real leap day 2024-02-29 gives day
// number 2460370.
TEST_F(CompileTest, StoredDatesThatAreNoDatesAreBlank) {
  for (const char* stored : {"        ", "20230229", "20261301", "00000101", "2026120 ", "abcdefgh"}) {
    source_->own.records[0][9] = stored;
    auto e = AssignExpr("faccess", source_);
    ExprValue v;
    ASSERT_TRUE(e && Evaluate(*e, v));
    EXPECT_EQ(v.number, kBlankDate) << stored;
  }
  source_->own.records[0][9] = "20240229";  // a leap day
  auto e = AssignExpr("faccess", source_);
  ExprValue v;
  ASSERT_TRUE(e && Evaluate(*e, v));
  EXPECT_EQ(v.number, 2460370);
}

// The alias map holds SYSVAR in capitals while the text says sysvar, so aliases match whatever
// their case. The field must exist in that alias's own table, so sysvar->keywords fails because
// KEYWORDS belongs only to the main table.
TEST_F(CompileTest, AliasedFieldsReadTheirOwnTable) {
  testing::MemTable other;
  other.fields = {{"NAME", 'C', 5, 0}};
  other.Add({"other"});
  source_->aliases["SYSVAR"] = other;
  auto e = AssignExpr("sysvar->name + Keywords", source_);
  ASSERT_TRUE(e) << Eng().errors.Detail();
  ExprValue v;
  ASSERT_TRUE(Evaluate(*e, v));
  EXPECT_EQ(v.text, "other" + kAbc);
  EXPECT_FALSE(AssignExpr("nosuch->name", source_));
  EXPECT_FALSE(AssignExpr("sysvar->keywords", source_));
  EXPECT_FALSE(AssignExpr("abcdefghijk->name", source_));  // an alias has at most 10 characters
}

struct ErrorCase {
  const char* text;
  int code;
  const char* detail;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.text;
}

class ErrorCaseTest : public CompileTest, public ::testing::WithParamInterface<ErrorCase> {};

// Each text must fail to compile and leave code 351 or 356, with a detail that carries the reason,
// the bracketed text and the routine name.
TEST_P(ErrorCaseTest, FailsWithMessage) {
  const ErrorCase& c = GetParam();
  EXPECT_FALSE(AssignExpr(c.text, source_));
  EXPECT_EQ(Eng().errors.Code(), c.code);
  EXPECT_EQ(Eng().errors.Detail(), c.detail);
}

// Nine terms joined by +; the eighth, nodeid, makes the numeric-plus-text sum that the parser
// rejects.
const std::string kLong = "keywords+keywords+keywords+keywords+keywords+keywords+keywords+nodeid+keywords";

// Unknown names, unclosed quotes or brackets, dangling operators, a function without enough
// arguments, a bare function name and an empty text are all syntax errors. Type mismatches name
// the operator or the full function name, so subs is reported as SUBSTR. A field of unknown type,
// ODD with type X, fails with 356 instead. Long texts are cut around the point where parsing
// stopped, with ... on each side that was removed.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorCaseTest,
    ::testing::Values(
        ErrorCase{"nodeidx", 351, "Error in expression : Syntax error\r\n[nodeidx]\r\n [AssignExpr]"},
        ErrorCase{"'abc", 351, "Error in expression : Syntax error\r\n['abc]\r\n [AssignExpr]"},
        ErrorCase{"keywords+", 351, "Error in expression : Syntax error\r\n[keywords+]\r\n [AssignExpr]"},
        ErrorCase{"nodeid nodeid", 351,
                  "Error in expression : Syntax error\r\n[nodeid nodeid]\r\n [AssignExpr]"},
        ErrorCase{"(nodeid", 351, "Error in expression : Syntax error\r\n[(nodeid]\r\n [AssignExpr]"},
        ErrorCase{"nodeid)", 351, "Error in expression : Syntax error\r\n[nodeid)]\r\n [AssignExpr]"},
        ErrorCase{"", 351, "Error in expression : Syntax error\r\n[]\r\n [AssignExpr]"},
        ErrorCase{"nodeid & 1", 351, "Error in expression : Syntax error\r\n[nodeid & 1]\r\n [AssignExpr]"},
        ErrorCase{".X.", 351, "Error in expression : Syntax error\r\n[.X.]\r\n [AssignExpr]"},
        ErrorCase{"substr(keywords)", 351,
                  "Error in expression : Syntax error\r\n[substr(keywords)]\r\n [AssignExpr]"},
        ErrorCase{"upper", 351, "Error in expression : Syntax error\r\n[upper]\r\n [AssignExpr]"},
        ErrorCase{"faccess+faccess", 351,
                  "Error in expression : PARSER:Type mismatch in expression \"+\"\r\n[faccess+faccess]\r\n "
                  "[AssignExpr]"},
        ErrorCase{"nodeid # 'a'", 351,
                  "Error in expression : PARSER:Type mismatch in expression \"#\"\r\n[nodeid # 'a']\r\n "
                  "[AssignExpr]"},
        ErrorCase{"2 ** is_tip", 351,
                  "Error in expression : PARSER:Type mismatch in expression \"**\"\r\n[2 ** is_tip]\r\n "
                  "[AssignExpr]"},
        ErrorCase{".not. nodeid", 351,
                  "Error in expression : PARSER:Type mismatch in expression \".NOT.\"\r\n[.not. nodeid]\r\n "
                  "[AssignExpr]"},
        ErrorCase{"is_tip < is_html", 351,
                  "Error in expression : PARSER:Type mismatch in expression \"<\"\r\n[is_tip < is_html]\r\n "
                  "[AssignExpr]"},
        ErrorCase{"subs(nodeid,1)", 351,
                  "Error in expression : PARSER:Type mismatch in function \"SUBSTR\"\r\n[subs(nodeid,1)]\r\n "
                  "[AssignExpr]"},
        ErrorCase{
            "iif(is_tip, 1, 'a')", 351,
            "Error in expression : PARSER:Type mismatch in function \"IIF\"\r\n[iif(is_tip, 1, 'a')]\r\n "
            "[AssignExpr]"},
        ErrorCase{"odd", 356,
                  "Unknown data type (none of \"C\",\"N\",\"F\",\"L\",\"D\"or\"M\") [PARSER/PushSD]"},
        // Stopped 70 characters in (after nodeid): 51 characters before it, more after.
        ErrorCase{kLong.c_str(), 351,
                  "Error in expression : PARSER:Type mismatch in expression \"+\"\r\n"
                  "[...keywords+keywords+keywords+keywords+keywords+nodeid...]\r\n [AssignExpr]"},
        // Stopped at the end, 63 characters in: nothing follows.
        ErrorCase{"keywords+keywords+keywords+keywords+keywords+keywords+keywords+", 351,
                  "Error in expression : Syntax error\r\n"
                  "[...words+keywords+keywords+keywords+keywords+keywords+]\r\n [AssignExpr]"},
        // Stopped 7 characters in, with more than 51 characters of text: "...]".
        ErrorCase{"nodeid)+keywords+keywords+keywords+keywords+keywords+keywords", 351,
                  "Error in expression : Syntax error\r\n"
                  "[nodeid)+keywords+keywords+keywords+keywords+keyword...]\r\n [AssignExpr]"}));

// A hundred levels of brackets still compile. 151 opening brackets, 200 unary minuses, or 160
// openings with only 90 closings all overflow the parser stack and fail with 351.
TEST_F(CompileTest, NestingBeyondTheParseStackFails) {
  const std::string deep = std::string(100, '(') + "nodeid" + std::string(100, ')');
  EXPECT_TRUE(AssignExpr(deep, source_)) << Eng().errors.Detail();
  for (const std::string& text : {std::string(151, '(') + "1", std::string(200, '-') + "1",
                                  std::string(160, '(') + std::string(90, ')')}) {
    EXPECT_FALSE(AssignExpr(text, source_));
    EXPECT_EQ(Eng().errors.Code(), 351);
    EXPECT_NE(Eng().errors.Detail().find("Error in expression : Parser_stack_overflow\r\n[..."),
              std::string::npos);
  }
}

// Only the first 256 characters are read: nodeid's 6 plus 250 blanks. The three closing brackets
// are never parsed, and the stored text is exactly 256 long.
TEST_F(CompileTest, ReadsAtMost256Characters) {
  // 300 characters whose tail would be a syntax error is cut to a valid text.
  const std::string text = "nodeid" + std::string(250, ' ') + ")))";
  auto e = AssignExpr(text, source_);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text().size(), 256u);
}

// A successful compile resets a leftover 351 to 0, but it leaves an unrelated code such as 215
// standing.
TEST_F(CompileTest, CompilingClearsAnEarlierParserErrorOnly) {
  EXPECT_FALSE(AssignExpr("nodeidx", source_));
  EXPECT_TRUE(AssignExpr("nodeid", source_));
  EXPECT_EQ(Eng().errors.Code(), 0);
  // Reporting is off, so this only sets the code.
  RaiseError(215, "[Other]");
  EXPECT_TRUE(AssignExpr("nodeid", source_));
  EXPECT_EQ(Eng().errors.Code(), 215);
}

// CheckCondition returns the code a filter text would cause without raising it: 0 for a logical
// text, 359 for a blank one, 362 for a non-logical result and 351 for a parse error.
TEST_F(CompileTest, CheckCondition) {
  const struct {
    const char* text;
    int code;
  } cases[] = {{"is_tip", 0},     {" is_tip .and. .not. is_html ", 0},
               {"", 359},         {"   ", 359},
               {"keywords", 362}, {"nodeid", 362},
               {"nodeidx", 351},  {"keywords = 'a", 351}};
  Eng().errors.SetReportAtOnce(true);  // the check must not report
  for (const auto& c : cases) {
    EXPECT_EQ(CheckCondition(c.text, source_), c.code) << c.text;
    // Neither a code nor a message is left behind, and the report setting turned on above is still
    // on afterwards.
    EXPECT_EQ(Eng().errors.Code(), 0);
    EXPECT_EQ(Eng().errors.TakeMessage(), "");
  }
  EXPECT_TRUE(Eng().errors.ReportAtOnce());
}

// Each function can be written with four or more leading letters of its name. Every form in a row
// must compile and give the same value as the row's first form.
TEST_F(CompileTest, EveryShortFormNamesItsFunction) {
  const struct {
    const char* forms;
    const char* call;  // with the name in front
  } cases[] = {{"CMON CMONT CMONTH", "(faccess)"},
               {"DELE DELET DELETE DELETED", "()"},
               {"LOWE LOWER", "('A')"},
               {"LTRI LTRIM", "(' a')"},
               {"MONT MONTH", "(faccess)"},
               {"RECN RECNO", "()"},
               {"REPL REPLI REPLIC REPLICA REPLICAT REPLICATE", "('a',2)"},
               {"RIGH RIGHT", "('ab',1)"},
               {"ROUN ROUND", "(1.5,0)"},
               {"RTRI RTRIM", "('a ')"},
               {"SOUN SOUND SOUNDE SOUNDEX", "('a')"},
               {"SPAC SPACE", "(2)"},
               {"STUF STUFF", "('ab',1,1,'x')"},
               {"SUBS SUBST SUBSTR", "('ab',2)"},
               {"UPPE UPPER", "('a')"}};
  for (const auto& c : cases) {
    std::istringstream forms(c.forms);
    std::string form, first_value;
    // Reads the space-separated forms one at a time; the first one's value becomes the reference
    // for the rest.
    while (forms >> form) {
      auto e = AssignExpr(form + c.call, source_);
      ASSERT_TRUE(e) << form << ": " << Eng().errors.Detail();
      ExprValue v;
      ASSERT_TRUE(Evaluate(*e, v));
      const std::string shown = Show(v);
      if (first_value.empty()) first_value = shown;
      EXPECT_EQ(shown, first_value) << form;
    }
  }
  // Three letters are not enough, and no other cut is accepted.
  for (const char* text : {"SUB('ab',1)", "UPP('a')", "STRX(1)", "DTO(faccess)", "DAT()", "IIFF(.t.,1,2)"}) {
    EXPECT_FALSE(AssignExpr(text, source_)) << text;
  }
}

// A bare numeric field needs no work bytes. Character fields and text functions add their width
// plus one: KEYWORDS 60+1=61, KEYWORDS+CTIME 61+26=87, chr 1+1=2 and dtos 8+1=9.
TEST_F(CompileTest, WorkBytesCountFieldsAndFunctions) {
  const struct {
    const char* text;
    int bytes;
  } cases[] = {
      {"nodeid", 0},  {"keywords", 61},      {"keywords+ctime", 87}, {"iif(is_tip,'a','b')", 256},
      {"chr(65)", 2}, {"dtoc(faccess)", 11}, {"dtos(faccess)", 9},   {"str(nodeid)+cdow(faccess)", 271}};
  for (const auto& c : cases) {
    auto e = AssignExpr(c.text, source_);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->work_bytes(), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace tv
