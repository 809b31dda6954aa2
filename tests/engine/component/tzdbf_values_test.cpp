// Field values of the table component, both ways: FieldGet and its short
// form, FieldGetBool/FieldGetInt, the four Replace commands with their
// exception texts, dates in the current style, and memo fields.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "common/io_fault.h"
#include "component_test_util.h"
#include "io/file.h"
#include "util/dates.h"

namespace tv::testing {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

using ::testing::StartsWith;

class ValuesTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    t_.SetDbfFileName(Path("values.dbf"));
    t_.DbfFields = {"name,C,60,0", "title,C,25,0", "qty,N,10,0", "price,N,8,2",
                    "ok,L,1,0",    "day,D,8,0",    "info,M,10,0"};
    t_.SetExclusive(true);
    t_.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
    t_.Open();
    ASSERT_TRUE(t_.AppendBlank());
  }
  // Writes the record and reads it back from the file.
  void Commit() {
    ASSERT_TRUE(t_.ReplaceRec()) << Message();
    ASSERT_TRUE(t_.Go(t_.RecNo()));
  }
  std::string Stored(const char* field) { return t_.Peek(t_.FieldIndex(field) + 1, t_.RecNo()); }

  TTzDbf t_{"values"};
};

// A freshly appended record reads back as blanks: numbers come back as 0 right-aligned in the
// field width, but the stored price keeps its two decimals ("0.00") while FieldGet does not. The
// date is stored as eight spaces and shown in the current style without century. The memo stores a
// block number of 0 and reads as "".
TEST_F(ValuesTest, BlankRecordReadsAsEmptyValues) {
  EXPECT_EQ(t_.FieldGet("name"), std::string(60, ' '));
  EXPECT_EQ(t_.FieldGet("qty"), std::string(9, ' ') + "0");
  EXPECT_EQ(t_.FieldGet("price"), std::string(7, ' ') + "0");
  EXPECT_EQ(t_.FieldGet("ok"), "F");
  EXPECT_EQ(t_.FieldGet("day"), "  /  /  ");
  EXPECT_EQ(t_.FieldGet("info"), "");
  EXPECT_EQ(Stored("qty"), "         0");
  EXPECT_EQ(Stored("price"), "    0.00");
  EXPECT_EQ(Stored("day"), "        ");
  EXPECT_EQ(Stored("info"), "         0");
}

// Price "-12.5" is stored with the field's two decimals as "  -12.50". FieldGet drops the trailing
// zero and pads to the width of 8. FieldGetShort keeps only the first 10 characters, and field
// names match in any case ("OK").
TEST_F(ValuesTest, TextNumbersAndLogicalsRoundTrip) {
  t_.ReplaceStr("name", "abc");
  t_.ReplaceStr("title", "twenty-five characters!!");
  t_.ReplaceInt("qty", 7);
  t_.ReplaceStr("price", "-12.5");
  t_.ReplaceBool("ok", true);
  Commit();
  EXPECT_EQ(t_.FieldGet("name"), "abc" + std::string(57, ' '));
  EXPECT_EQ(t_.FieldGetShort("title"), "twenty-fiv");
  EXPECT_EQ(t_.FieldGet("qty"), "         7");
  EXPECT_EQ(t_.FieldGetInt("qty"), 7);
  EXPECT_EQ(t_.FieldGet("price"), "   -12.5");
  EXPECT_EQ(Stored("price"), "  -12.50");
  EXPECT_EQ(t_.FieldGet("ok"), "T");
  EXPECT_TRUE(t_.FieldGetBool("OK"));

  // Spaces around a number typed as text are ignored, and text longer than a character field is
  // cut rather than refused.
  t_.ReplaceStr("qty", " -42 ");
  t_.ReplaceStr("name", std::string(70, 'x'));  // cut to the field length
  Commit();
  EXPECT_EQ(t_.FieldGetInt("qty"), -42);
  EXPECT_EQ(t_.FieldGet("qty"), "       -42");
  EXPECT_EQ(t_.FieldGet("name"), std::string(60, 'x'));
}

// Each case first sets the opposite value, so the expectation proves the text itself changed the
// field. An empty text reads as false. Texts that are not a leading part of TRUE or FALSE throw.
TEST_F(ValuesTest, LogicalFromAnyLeadingPartOfTrueOrFalse) {
  const std::pair<const char*, bool> cases[] = {{"T", true},  {"tr", true},    {"TRUE", true},
                                                {"f", false}, {"fAlS", false}, {"False", false},
                                                {"", false}};
  for (const auto& [text, value] : cases) {
    t_.ReplaceBool("ok", !value);
    t_.ReplaceStr("ok", text);
    EXPECT_EQ(t_.FieldGetBool("ok"), value) << text;
  }
  for (const char* bad : {"yes", "Trueish", "0"}) {
    EXPECT_THROW(t_.ReplaceStr("ok", bad), DatasetError) << bad;
  }
}

// Each case is refused for a different reason: a trailing letter, a fraction in a field with no
// decimals, 11 digits in a 10-wide field, a comma separator, and "nan". Every message starts with
// the quoted text, and the earlier 5 and 1.25 survive. Typed getters and setters also throw on a
// field of the wrong type.
TEST_F(ValuesTest, TextsThatAreNoNumbersThrowAndLeaveTheValue) {
  t_.ReplaceInt("qty", 5);
  t_.ReplaceStr("price", "1.25");
  const std::pair<const char*, const char*> cases[] = {{"qty", "12abc"},       {"qty", "1.5"},
                                                       {"qty", "99999999999"}, {"price", "1,5"},
                                                       {"price", "12x"},       {"price", "nan"}};
  for (const auto& [field, text] : cases) {
    try {
      t_.ReplaceStr(field, text);
      ADD_FAILURE() << field << " " << text;
    } catch (const DatasetError& e) {
      EXPECT_THAT(e.what(), StartsWith(std::string("'") + text + "' is not a valid"));
    }
  }
  EXPECT_EQ(t_.FieldGetInt("qty"), 5);
  EXPECT_EQ(t_.FieldGet("price"), "    1.25");
  EXPECT_THROW(t_.FieldGetInt("ok"), DatasetError);
  EXPECT_THROW(t_.FieldGetBool("qty"), DatasetError);
  EXPECT_THROW(t_.ReplaceInt("day", 3), DatasetError);
  EXPECT_THROW(t_.ReplaceBool("qty", true), DatasetError);
}

// Dates are stored as YYYYMMDD. In the day-first style, "09/12/26" is 9 December 2026, stored as
// "20261209". Turning the century on widens the year. Style 0 puts the month first, so the same
// date shows as "12/09/2026".
TEST_F(ValuesTest, DatesInTheCurrentStyleAndTheEmptyDate) {
  t_.ReplaceDate("day", "09/12/26");
  Commit();
  EXPECT_EQ(Stored("day"), "20261209");
  EXPECT_EQ(t_.FieldGet("day"), "09/12/26");
  SetCenturyOn();
  EXPECT_EQ(t_.FieldGet("day"), "09/12/2026");
  SetDateStyle(0);
  EXPECT_EQ(t_.FieldGet("day"), "12/09/2026");
  // Reading the first ten characters in the month-first style gives 29 February 2024.
  t_.ReplaceDate("day", "02/29/2024 and more");  // only 10 characters are used
  Commit();
  EXPECT_EQ(Stored("day"), "20240229");

  t_.ReplaceDate("day", "  /  /    ");
  Commit();
  EXPECT_EQ(Stored("day"), "        ");
  EXPECT_EQ(t_.FieldGet("day"), "  /  /    ");
}

// A two-digit year is completed by the window around the clock's year: 60 becomes 1960. A
// four-digit year outside the window is kept as typed, and survives a later rewrite of the record.
TEST_F(ValuesTest, DateYearsCompletedByTheWindowAndCenturiesOutsideItKept) {
  t_.ReplaceDate("day", "01/01/60");  // in 2026: 1960
  Commit();
  EXPECT_EQ(Stored("day"), "19600101");
  // Four digits typed with the century flag off: 1900 is no year of the window.
  t_.ReplaceDate("day", "01/01/1900");
  Commit();
  EXPECT_EQ(Stored("day"), "19000101");
  EXPECT_EQ(t_.FieldGet("day"), "01/01/00");
  t_.ReplaceStr("name", "other field");  // rewriting the record keeps the date
  Commit();
  EXPECT_EQ(Stored("day"), "19000101");
  t_.ReplaceDate("day", "9/3");  // day and month only: the desktop's conversion, this year
  Commit();
  EXPECT_EQ(Stored("day"), "20260309");
}

// Each message begins with a space, repeats the rejected text and names the expected style. Year
// 0000 passes parsing but fails the later validation. After every failure the field still holds
// the date set first.
TEST_F(ValuesTest, InvalidDateTextsThrowWithTheirTexts) {
  t_.ReplaceDate("day", "09/12/26");
  struct Case {
    const char* text;
    const char* prefix;
  } cases[] = {{"31/02/2026", " Invalid date 31/02/2026"},
               {"hello", " Invalid date hello"},
               {"01.01.2026", " Invalid date 01.01.2026"},
               {"01/01/0000", " Invalid (validated) date 01/01/0000"}};
  for (const Case& c : cases) {
    try {
      t_.ReplaceDate("day", c.text);
      ADD_FAILURE() << c.text;
    } catch (const DatasetError& e) {
      EXPECT_THAT(e.what(), StartsWith(c.prefix));
      EXPECT_THAT(e.what(), ::testing::HasSubstr("dd/MM/yy"));
    }
  }
  EXPECT_EQ(t_.FieldGet("day"), "09/12/26");
}

// Memo text is readable from the buffer before ReplaceRec. The field itself stores a right-aligned
// block number: writing new text gives block 2 instead of reusing 1, and empty text stores 0.
TEST_F(ValuesTest, MemoWriteReadReplaceAndEmpty) {
  const std::string text = "line one\r\nline two";
  t_.ReplaceStr("info", text);
  EXPECT_EQ(t_.FieldGet("info"), text) << "readable before the record is written";
  Commit();
  EXPECT_EQ(Stored("info"), "         1");
  EXPECT_EQ(t_.FieldGet("info"), text);

  const std::string big(600, 'z');
  t_.ReplaceStr("info", big);
  Commit();
  EXPECT_EQ(Stored("info"), "         2");
  EXPECT_EQ(t_.FieldGet("info"), big);

  t_.ReplaceStr("info", "");
  Commit();
  EXPECT_EQ(Stored("info"), "         0");
  EXPECT_EQ(t_.FieldGet("info"), "");
}

// While the fault is in scope, every write to a .dbt file fails with ENOSPC. The memo write
// happens inside ReplaceStr, so the exception comes from there, and the field keeps pointing at
// "kept".
TEST_F(ValuesTest, FailedMemoWriteThrowsAndTheFieldKeepsItsMemo) {
  t_.ReplaceStr("info", "kept");
  Commit();
  {
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite).In(".dbt").Error(ENOSPC));
    try {
      t_.ReplaceStr("info", "lost?");
      ADD_FAILURE() << "no exception";
    } catch (const DatasetError& e) {
      EXPECT_THAT(e.what(), StartsWith("Dataset error: Error # "));
    }
  }
  ASSERT_TRUE(t_.ReplaceRec());
  EXPECT_EQ(t_.FieldGet("info"), "kept");
}

// Cutting the memo file to 512 bytes leaves the field's block pointing past its end. FieldGet then
// returns "" and sets code 1003 instead of throwing.
TEST_F(ValuesTest, MemoFieldPointingPastTheMemoFileLeavesAnError) {
  t_.ReplaceStr("info", "text");
  Commit();
  t_.Close();
  Truncate("values.dbt", 512);
  t_.Open();
  EXPECT_EQ(t_.FieldGet("info"), "");
  EXPECT_EQ(Code(), 1003);
}

// Record 1 has written two memos and record 2 one. After packing, the memos are numbered 1 and 2
// in record order, and the cursor is back on record 1.
TEST_F(ValuesTest, PackMemoFileKeepsTheCurrentRecordAndItsMemo) {
  t_.ReplaceStr("info", "first");
  Commit();
  t_.ReplaceStr("info", "second");
  Commit();
  ASSERT_TRUE(t_.AppendBlank());
  t_.ReplaceStr("info", "other");
  Commit();
  ASSERT_TRUE(t_.Go(1));
  ASSERT_TRUE(t_.PackMemoFile()) << Message();
  EXPECT_EQ(t_.RecNo(), 1);
  EXPECT_EQ(t_.FieldGet("info"), "second");
  EXPECT_EQ(Stored("info"), "         1");
  t_.GoBottom();
  EXPECT_EQ(t_.FieldGet("info"), "other");
  EXPECT_EQ(Stored("info"), "         2");
}

// SetFieldInt by index throws outside edit or insert mode, even though ReplaceInt works on the
// same record. A field marked read_only rejects ReplaceInt, and the message gives its name in
// upper case.
TEST_F(ValuesTest, ReadOnlyFieldAndSettingOutsideEditState) {
  const int qty = t_.FieldIndex("qty");
  try {
    t_.SetFieldInt(qty, 1);
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
  }
  t_.FieldByName("qty").read_only = true;
  try {
    t_.ReplaceInt("qty", 1);
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_STREQ(e.what(), "Field 'QTY' cannot be modified");
  }
}

}  // namespace
}  // namespace tv::testing
