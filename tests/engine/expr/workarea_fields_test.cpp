// Expressions over real tables in the work areas.
#include "expr/workarea_fields.h"

#include <gtest/gtest.h>

#include "common/tool_run.h"
#include "dbf/dbf_test_util.h"

namespace tv {
namespace {

using testing::DbfTest;

// Runs expressions against tables opened in work areas through the DbfTest helpers. AssignExpr
// with no source binds to whichever area is selected.
class WorkAreaExprTest : public DbfTest {
 protected:
  // The entry table, opened as OEM text like the program opens it.
  void OpenEntries(bool with_record) {
    // Creates tips.dbf with the entry fields and opens it exclusive. When asked, it appends one
    // record: folder 7, node 42, keywords café, a tip, and access date 12/09/26.
    ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 10, testing::EntryFields()));
    UseOptions oem;
    oem.oem = true;
    ASSERT_TRUE(Use(Path("tips.dbf") + " EXCLUSIVE", nullptr, 0, oem)) << Message();
    if (!with_record) return;
    ClearRecord();
    SetFieldNumber(1, 7);
    SetFieldNumber(2, 42);
    SetFieldText(3, "caf\xE9");  // Windows-1252 e acute, stored as OEM
    SetFieldBool(4, true);
    SetFieldText(10, "12/09/26");
    ASSERT_TRUE(Append()) << Message();
  }

  // Compiles and evaluates in one step, recording failures as non-fatal expectations. If compiling
  // fails it returns an empty value so the caller's checks still run.
  ExprValue Eval(const char* text) {
    ExprValue v;
    auto e = AssignExpr(text);
    EXPECT_TRUE(e) << text << ": " << Message();
    if (e) {
      EXPECT_TRUE(Evaluate(*e, v)) << text;
    }
    return v;
  }
};

TEST_F(WorkAreaExprTest, FieldsOfTheCurrentRecord) {
  OpenEntries(true);
  auto e = AssignExpr("NodeId");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type(), 'N');
  EXPECT_EQ(e->length(), 10);
  EXPECT_EQ(e->decimals(), 0);
  EXPECT_EQ(Eval("nodeid").number, 42);
  EXPECT_EQ(Eval("parentid").number, 7);
  // The byte stored as OEM reads back in the program's code page, and the 60-wide field is padded
  // with 56 blanks.
  EXPECT_EQ(Eval("keywords").text, "caf\xE9" + std::string(56, ' '));  // program code page
  EXPECT_TRUE(Eval("is_tip").logical);
  EXPECT_FALSE(Eval("is_html").logical);
  // The date written as 12/09/26 gives the same day number as the memory source's stored 20261209.
  EXPECT_EQ(Eval("faccess").number, 2461384);
  EXPECT_EQ(Eval("recno()").number, 1);
  EXPECT_FALSE(Eval("deleted()").logical);
  EXPECT_FALSE(AssignExpr("nodeidx"));
  EXPECT_EQ(Code(), 351);
  EXPECT_EQ(CheckCondition("is_tip .and. nodeid > 1"), 0);
  EXPECT_EQ(CheckCondition("keywords"), 362);
  EXPECT_EQ(CheckCondition(" "), 359);
}

TEST_F(WorkAreaExprTest, EmptyTableAndPastTheEndGiveBlanks) {
  OpenEntries(false);
  auto keywords = AssignExpr("keywords");
  auto nodeid = AssignExpr("nodeid");
  auto faccess = AssignExpr("faccess");
  ASSERT_TRUE(keywords && nodeid && faccess);
  // The first pass runs on the empty table. One record is then appended and skipped past, and the
  // second pass expects the same blanks at end of file.
  for (int pass = 0; pass < 2; ++pass) {
    ExprValue v;
    ASSERT_TRUE(Evaluate(*keywords, v));
    EXPECT_EQ(v.text, std::string(60, ' '));
    ASSERT_TRUE(Evaluate(*nodeid, v));
    EXPECT_EQ(v.number, 0);
    ASSERT_TRUE(Evaluate(*faccess, v));
    EXPECT_EQ(v.number, kBlankDate);
    // Second pass: one record, standing past it.
    ClearRecord();
    SetFieldNumber(2, 5);
    SetFieldText(3, "x");
    SetFieldText(10, "12/09/26");
    ASSERT_TRUE(Append());
    ASSERT_TRUE(Skip(1));
    ASSERT_TRUE(dEOF());
  }
}

// SMALL in area 1 has its second record deleted. While area 2 is selected, deleted() and recno()
// follow the tips table. After selecting area 1 they follow SMALL, so tips->nodeid + recno() gives
// 42 + 2 = 44.
TEST_F(WorkAreaExprTest, DeletedRecordAndAliasedTable) {
  MakeSmall("small.dbf", {"one", "two"});  // area 1, alias SMALL
  ASSERT_TRUE(Go(2));
  ASSERT_TRUE(DeleteRec());
  ASSERT_TRUE(Select(2));
  OpenEntries(true);
  EXPECT_EQ(Eval("small->name").text, "two       ");
  EXPECT_EQ(Eval("small->qty * 2").number, 3);
  EXPECT_FALSE(Eval("deleted()").logical);  // of the own table
  ASSERT_TRUE(Select(1));
  EXPECT_TRUE(Eval("deleted()").logical);
  EXPECT_EQ(Eval("recno()").number, 2);
  EXPECT_EQ(Eval("tips->nodeid + recno()").number, 44);
  EXPECT_FALSE(AssignExpr("nosuch->name"));
}

// Runs the tool's eval command on small.dbf. Output is the type, length and decimals on one line,
// then the value. An unknown field, or record 3 of a two-record table, gives status 1 and no
// output.
TEST_F(WorkAreaExprTest, ToolEvaluatesOnARecord) {
  MakeSmall("small.dbf", {"one", "two"});
  CloseAllAreas();
  const struct {
    const char* args;
    const char* out;
    int status;
  } cases[] = {{"name", "C 10 0\none       \n", 0},
               {"'<'+trim(name)+'>' 2", "C 0 0\n<two>\n", 0},
               {"qty*2 2", "N 13 2\n3.00\n", 0},
               {"flag", "L 1 0\n.T.\n", 0},
               {"nameq", "", 1},
               {"name 3", "", 1}};
  testkit::ToolOptions stdout_only;
  stdout_only.with_stderr = false;
  for (const auto& c : cases) {
    const std::string args = c.args;
    // A case is split at its last blank only when it ends in a digit, which is then passed as the
    // record number after the quoted expression; a case like name stays whole.
    const std::size_t blank = args.rfind(' ');
    const bool recno = blank != std::string::npos && std::isdigit(static_cast<unsigned char>(args.back()));
    const std::string expr = recno ? args.substr(0, blank) : args;
    const std::string cmd =
        "--ansi eval " + Path("small.dbf") + " \"" + expr + "\"" + (recno ? args.substr(blank) : "");
    const testkit::ToolRun run = testkit::RunTvdbf(cmd, "", stdout_only);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.status, c.status) << c.args;
  }
}

}  // namespace
}  // namespace tv
