// The tvdbf tool: exit codes and messages for good and bad input.
#include <gmock/gmock.h>

#include "common/tool_run.h"
#include "dbf_test_util.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using testkit::RunTvdbf;
using testkit::ToolRun;

class TvdbfTest : public DbfTest {};

TEST_F(TvdbfTest, CreateAppendDumpDeletePack) {
  std::string t = Path("t.dbf");
  // L and D fields take no length in the spec; the record is 1 + 8 + 6 + 1 + 8 = 24 bytes.
  ASSERT_EQ(RunTvdbf("create " + t + " name,C,8 qty,N,6,2 ok,L day,D").status, 0);
  // Input names match fields in any case, the blank line between the two objects is skipped, and
  // the second record's missing fields come out as 0.00, false and an empty date.
  ToolRun a = RunTvdbf(
      "append " + t,
      "{\"NAME\":\"caf\\u00e9\",\"qty\":1.5,\"ok\":true,\"day\":\"20261209\"}\n\n{\"name\":\"b\"}\n");
  ASSERT_EQ(a.status, 0) << a.out;
  ASSERT_EQ(RunTvdbf("delete " + t + " 1").status, 0);
  ToolRun d = RunTvdbf("dump " + t);
  EXPECT_EQ(d.out,
            "{\"_recno\":1,\"_deleted\":true,\"NAME\":\"caf\xC3\xA9\",\"QTY\":1.50,\"OK\":true,\"DAY\":"
            "\"20261209\"}\n"
            "{\"_recno\":2,\"_deleted\":false,\"NAME\":\"b\",\"QTY\":0.00,\"OK\":false,\"DAY\":\"\"}\n");
  // Stored as OEM 437: e acute is 0x82.
  EXPECT_EQ(Bytes("t.dbf")[161 + 1 + 3], 0x82);
  // The byte checked above: a header of 32 + 4 * 32 + 1 = 161 bytes, one deletion flag byte, then
  // the three bytes of "caf". Pack then drops the deleted record 1, leaving one.
  ASSERT_EQ(RunTvdbf("pack " + t).status, 0);
  ToolRun i = RunTvdbf("info " + t);
  EXPECT_THAT(i.out, HasSubstr("version: 0x03\n"));
  EXPECT_THAT(i.out, HasSubstr("records: 1\n"));
  // The last column is the field's offset in the record: the deletion flag and the eight bytes of
  // NAME put QTY at 9.
  EXPECT_THAT(i.out, HasSubstr("QTY         N   6   2     9\n"));
}

TEST_F(TvdbfTest, FailuresAndUsage) {
  std::string t = Path("t.dbf");
  ASSERT_EQ(RunTvdbf("create " + t + " name,C,4 n,N,3").status, 0);
  struct Case {
    std::string args, input;
    int status;
    const char* text;
  };
  // Status 2 marks a malformed command line, 1 a command that ran and failed.
  const std::vector<Case> cases = {
      {"", "", 2, "usage"},
      {"frobnicate " + t, "", 2, "unknown command"},
      {"create " + Path("u.dbf") + " name,C", "", 1, "Invalid dBASE field definition"},
      {"create " + Path("u.dbf") + " name,C,x", "", 2, "bad field"},
      {"dump " + Path("missing.dbf"), "", 1, "File not found"},
      {"append " + t, "{\"name\":\"toolong\"}\n", 1, "longer than the field"},
      {"append " + t, "{\"n\":1000}\n", 1, "too wide"},
      {"append " + t, "{\"zz\":1}\n", 1, "Field 'ZZ' not found"},
      {"append " + t, "[1,2]\n", 1, "expected '{'"},
      {"append " + t, "{\"name\":\"\\ud800\"}\n", 1, "line 1"},
      {"append " + t, "{\"name\":\"\xff\"}\n", 1, "Windows-1252"},
      {"delete " + t + " 7", "", 1, "no record 7"},
      {"delete " + t + " seven", "", 2, "usage"},
  };
  for (const Case& c : cases) {
    ToolRun r = RunTvdbf(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.text)) << c.args;
  }
  // Each refused append above left the table with no records.
  EXPECT_EQ(RunTvdbf("dump " + t).out, "");  // nothing half-appended
}

TEST_F(TvdbfTest, TableInADirectoryNamedWithOptionWords) {
  std::filesystem::create_directory(Path("Old alias Exclusive notes"));
  // The single quotes keep the path one argument, and its option words must not be taken as USE
  // options.
  const std::string t = "'" + Path("Old alias Exclusive notes/t.dbf") + "'";
  ASSERT_EQ(RunTvdbf("create " + t + " name,C,8").status, 0);
  ToolRun a = RunTvdbf("append " + t, "{\"name\":\"a\"}\n");
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(RunTvdbf("dump " + t).out, "{\"_recno\":1,\"_deleted\":false,\"NAME\":\"a\"}\n");
}

}  // namespace
}  // namespace tv::testing
