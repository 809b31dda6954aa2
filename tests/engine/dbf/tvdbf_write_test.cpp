// tvdbf append and replace: records written through the table component keep
// the production index and the memo file current; refused input leaves every
// file as it was.
#include <gmock/gmock.h>

#include "common/tool_run.h"
#include "dbf_test_util.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using testkit::RunTvdbf;
using testkit::ToolRun;

class TvdbfWriteTest : public DbfTest {
 protected:
  // An entry-like table with a memo, a date and the three tags of the entry
  // table, holding records 1 "Caf\u00e9" (node 1) and 2 "beta" (node 2).
  std::string MakeIndexedTips() {
    const std::string t = Path("tips.dbf");
    EXPECT_EQ(
        RunTvdbf("create " + t + " parentid,N,10 nodeid,N,10 keywords,C,60 is_tip,L info,M,10 faccess,D,8")
            .status,
        0);
    ToolRun a = RunTvdbf("append " + t,
                         "{\"parentid\":0,\"nodeid\":1,\"keywords\":\"Caf\\u00e9\",\"info\":\"first\"}\n"
                         "{\"parentid\":1,\"nodeid\":2,\"keywords\":\"beta\",\"is_tip\":true}\n");
    EXPECT_EQ(a.status, 0) << a.out;
    ToolRun i = RunTvdbf("index " + t + " NODEID,F,F,nodeid PARENTID,F,F,parentid LIST,F,F,keywords");
    EXPECT_EQ(i.status, 0) << i.out;
    return t;
  }
};

TEST_F(TvdbfWriteTest, AppendAndReplaceKeepTheIndexCurrent) {
  const std::string t = MakeIndexedTips();
  ToolRun a =
      RunTvdbf("append " + t,
               "{\"ParentId\":2,\"NODEID\":3,\"keywords\":\"alpha\",\"faccess\":\"20261209\"}\n"
               "\n"
               "{\"parentid\":2,\"nodeid\":4,\"keywords\":\"delta\",\"info\":\"x\",\"is_tip\":\"T\"}\n");
  ASSERT_EQ(a.status, 0) << a.out;
  // The new records' keys went into every tag (compared byte-wise: "C" < "a").
  EXPECT_EQ(RunTvdbf("keys " + t + " LIST").out, "1\tCaf\xC3\xA9\n3\talpha\n2\tbeta\n4\tdelta\n");

  // Record 2 gets a new name, node id and parent: each key moves in its tag.
  // Fields left out or null keep their values.
  ToolRun r = RunTvdbf("replace " + t + " 2",
                       "{\"KEYWORDS\":\"zulu\",\n \"nodeid\":9, \"parentid\":0, \"is_tip\":null,\n"
                       " \"info\":\"new text\"}\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(RunTvdbf("keys " + t + " LIST").out, "1\tCaf\xC3\xA9\n3\talpha\n4\tdelta\n2\tzulu\n");
  EXPECT_EQ(RunTvdbf("keys " + t + " NODEID").out, "1\t1\n3\t3\n4\t4\n2\t9\n");
  // A key placed later goes in front of the keys equal to it.
  EXPECT_EQ(RunTvdbf("keys " + t + " PARENTID").out, "2\t0\n1\t0\n4\t2\n3\t2\n");
  // An empty text removes a memo, an empty date blanks the date.
  ASSERT_EQ(RunTvdbf("replace " + t + " 3", "{\"faccess\":\"\",\"is_tip\":\"false\"}").status, 0);
  ASSERT_EQ(RunTvdbf("replace " + t + " 1", "{\"info\":\"\"}").status, 0);
  ASSERT_EQ(RunTvdbf("replace " + t + " 4", "{}").status, 0);  // nothing to change

  EXPECT_EQ(RunTvdbf("dump " + t).out,
            "{\"_recno\":1,\"_deleted\":false,\"PARENTID\":0,\"NODEID\":1,\"KEYWORDS\":\"Caf\xC3\xA9\","
            "\"IS_TIP\":false,\"INFO\":null,\"FACCESS\":\"\"}\n"
            "{\"_recno\":2,\"_deleted\":false,\"PARENTID\":0,\"NODEID\":9,\"KEYWORDS\":\"zulu\","
            "\"IS_TIP\":true,\"INFO\":\"new text\",\"FACCESS\":\"\"}\n"
            "{\"_recno\":3,\"_deleted\":false,\"PARENTID\":2,\"NODEID\":3,\"KEYWORDS\":\"alpha\","
            "\"IS_TIP\":false,\"INFO\":null,\"FACCESS\":\"\"}\n"
            "{\"_recno\":4,\"_deleted\":false,\"PARENTID\":2,\"NODEID\":4,\"KEYWORDS\":\"delta\","
            "\"IS_TIP\":true,\"INFO\":\"x\",\"FACCESS\":\"\"}\n");
  ToolRun c = RunTvdbf("check " + t);
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, "index ok: 3 tags, 4 records\n");

  // A deleted record can be replaced and stays deleted.
  ASSERT_EQ(RunTvdbf("delete " + t + " 3").status, 0);
  ASSERT_EQ(RunTvdbf("replace " + t + " 3", "{\"keywords\":\"omega\"}").status, 0);
  EXPECT_THAT(
      RunTvdbf("dump " + t).out,
      HasSubstr("{\"_recno\":3,\"_deleted\":true,\"PARENTID\":2,\"NODEID\":3,\"KEYWORDS\":\"omega\""));
  EXPECT_EQ(RunTvdbf("check " + t).status, 0);
}

TEST_F(TvdbfWriteTest, DatesRoundTripWhateverTheirCentury) {
  const std::string t = MakeIndexedTips();
  for (const char* date : {"00010101", "19000101", "20000229", "99991231"}) {
    ASSERT_EQ(RunTvdbf("replace " + t + " 2", std::string("{\"faccess\":\"") + date + "\"}").status, 0)
        << date;
    EXPECT_THAT(RunTvdbf("dump " + t).out, HasSubstr(std::string("\"FACCESS\":\"") + date + "\"}\n")) << date;
  }
}

TEST_F(TvdbfWriteTest, RefusedInputExitsOneAndWritesNothing) {
  const std::string t = MakeIndexedTips();
  const std::string append = "append " + t, replace = "replace " + t + " 2";
  struct Case {
    std::string args, input;
    const char* text;
  };
  const std::vector<Case> cases = {
      // Every line is checked before the first is written.
      {append, "{\"nodeid\":5,\"info\":\"memo\"}\n{\"zz\":1}\n", "line 2: Field 'ZZ' not found"},
      {append, "{\"nodeid\":5}\n{\"nodeid\":6\n", "line 2: expected ',' or '}'"},
      {append, "{\"nodeid\":\"abc\"}\n", "line 1: nodeid: 'abc' is not a valid integer value"},
      {append, "{\"nodeid\":12345678901}\n", "is not a valid integer value"},
      {append, "{\"nodeid\":true}\n", "expected a number"},
      {append, "{\"is_tip\":\"maybe\"}\n", "'maybe' is not a valid boolean value"},
      {append, "{\"keywords\":\"" + std::string(61, 'k') + "\"}\n", "text longer than the field"},
      {append, "{\"info\":7}\n", "info: expected text"},
      // A name longer than ten characters is refused, not cut to ten.
      {append, "{\"keywords_xy\":\"a\"}\n", "no field named keywords_xy"},
      {replace, "{\"nodeid\":1.5}", "'1.5' is not a valid integer value"},
      {replace, "{\"faccess\":\"20260231\"}", "expected \"YYYYMMDD\""},
      {replace, "{\"faccess\":\"09/12/26\"}", "expected \"YYYYMMDD\""},
      {replace, "{\"keywords\":\"a\",\"KEYWORDS\":\"b\"}", "KEYWORDS: field given twice"},
      {replace, "{\"zz\":1}", "Field 'ZZ' not found"},
      {replace, "", "expected '{'"},
      {replace, "{\"nodeid\":3} {\"nodeid\":4}", "unexpected text after the object"},
      {"replace " + t + " 3", "{\"nodeid\":3}", "Invalid record number = 3"},
      {"replace " + t + " 0", "{\"nodeid\":3}", "Request beyond range"},
      {"replace " + t + " -1", "{\"nodeid\":3}", "Request beyond range"},
      {"replace " + Path("missing.dbf") + " 1", "{}", "Dataset error: Error # 2 (File not found)"},
      {"append " + Path("missing.dbf"), "{}", "Failure to open"},
  };
  const auto dbf = Bytes("tips.dbf"), dbt = Bytes("tips.dbt"), mdx = Bytes("tips.mdx");
  for (const Case& c : cases) {
    ToolRun r = RunTvdbf(c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args << " " << c.input << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.text)) << c.args << " " << c.input;
    EXPECT_TRUE(Bytes("tips.dbf") == dbf && Bytes("tips.dbt") == dbt && Bytes("tips.mdx") == mdx)
        << "files changed by " << c.args << " " << c.input;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("missing.dbf")));
  for (const char* bad : {" 2 3", " two", " 2x", ""}) {
    ToolRun r = RunTvdbf("replace " + t + bad, "{}");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_THAT(r.out, HasSubstr("usage: tvdbf replace TABLE RECNO")) << bad;
  }
  EXPECT_EQ(RunTvdbf("check " + t).status, 0);
}

}  // namespace
}  // namespace tv::testing
