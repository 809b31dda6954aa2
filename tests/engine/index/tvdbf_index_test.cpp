// The tvdbf index commands: index, keys, find, check and reindex, and the
// index kept current by the other commands.
#include <gmock/gmock.h>

#include "common/le_bytes.h"
#include "common/tool_run.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using testkit::Le16;
using testkit::RunTvdbf;
using testkit::ToolRun;

class TvdbfIndexTest : public IndexTest {
 protected:
  // The entry table with three records and its index.
  std::string MakeTips() {
    const std::string t = Path("tips.dbf");
    EXPECT_EQ(RunTvdbf("create " + t + " parentid,N,10 nodeid,N,10 keywords,C,60").status, 0);
    EXPECT_EQ(RunTvdbf("append " + t,
                       "{\"parentid\":0,\"nodeid\":1,\"keywords\":\"Caf\\u00e9\"}\n"
                       "{\"parentid\":1,\"nodeid\":2,\"keywords\":\"beta\"}\n"
                       "{\"parentid\":1,\"nodeid\":3,\"keywords\":\"Alpha\"}\n")
                  .status,
              0);
    ToolRun r = RunTvdbf("index " + t + " NODEID,F,F,nodeid PARENTID,F,F,parentid LIST,F,F,keywords");
    EXPECT_EQ(r.status, 0) << r.out;
    return t;
  }
};

TEST_F(TvdbfIndexTest, IndexKeysFindAndUpkeepThroughTheTool) {
  const std::string t = MakeTips();
  EXPECT_THAT(RunTvdbf("info " + t).out, HasSubstr("production index: 1\n"));
  EXPECT_EQ(RunTvdbf("keys " + t + " list").out, "3\tAlpha\n1\tCaf\xC3\xA9\n2\tbeta\n");
  // Later commands keep the index current.
  ASSERT_EQ(RunTvdbf("append " + t, "{\"parentid\":3,\"nodeid\":-4,\"keywords\":\"aa\"}\n").status, 0);
  EXPECT_EQ(RunTvdbf("keys " + t + " NODEID").out, "4\t-4\n1\t1\n2\t2\n3\t3\n");
  ASSERT_EQ(RunTvdbf("delete " + t + " 1").status, 0);
  ASSERT_EQ(RunTvdbf("pack " + t).status, 0);
  EXPECT_EQ(RunTvdbf("keys " + t + " LIST").out, "2\tAlpha\n3\taa\n1\tbeta\n");
  ToolRun c = RunTvdbf("check " + t);
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, "index ok: 3 tags, 3 records\n");

  ToolRun f = RunTvdbf("find " + t + " LIST Al");
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, "{\"_recno\":2,\"_deleted\":false,\"PARENTID\":1,\"NODEID\":3,\"KEYWORDS\":\"Alpha\"}\n");
  f = RunTvdbf("find " + t + " LIST Al --exact");
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.out, "not found\n");
  EXPECT_EQ(RunTvdbf("find " + t + " PARENTID 3").out.substr(0, 12), "{\"_recno\":3,");
  f = RunTvdbf("find " + t + " PARENT 3");
  EXPECT_EQ(f.status, 1);
  EXPECT_THAT(f.out, HasSubstr("Invalid Index Order Specified"));
  EXPECT_EQ(RunTvdbf("reindex " + t).status, 0);
  EXPECT_EQ(RunTvdbf("check " + t).status, 0);
}

TEST_F(TvdbfIndexTest, CheckReportsEveryProblem) {
  const std::string t = MakeTips();
  // NODEID's root leaf is the first block: swap its first two entries.
  auto mdx = ReadAll(Path("tips.mdx"));
  std::vector<unsigned char> first(mdx.begin() + 2056, mdx.begin() + 2072);
  std::copy(mdx.begin() + 2072, mdx.begin() + 2088, mdx.begin() + 2056);
  std::copy(first.begin(), first.end(), mdx.begin() + 2072);
  WriteAll(Path("tips.mdx"), mdx);
  // And change record 3's keywords behind the index's back.
  auto dbf = ReadAll(t);
  const std::size_t header = Le16(dbf, 8), length = Le16(dbf, 10);
  dbf[header + 2 * length + 21] = 'Z';
  WriteAll(t, dbf);
  ToolRun c = RunTvdbf("check " + t);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out,
            "NODEID: node at page 4: key of record 1 out of order\n"
            "LIST: record 3 is entered under \"Alpha\", its key is \"Zlpha\"\n");
  // A file that cannot be opened is reported too.
  WriteAll(Path("tips.mdx"), std::vector<unsigned char>(100, 0));
  c = RunTvdbf("check " + t);
  EXPECT_EQ(c.status, 1);
  EXPECT_THAT(c.out, HasSubstr("Unable to open index"));
  // "index" replaces the damaged file.
  EXPECT_EQ(RunTvdbf("index " + t + " NODEID,F,F,nodeid").status, 0);
  EXPECT_EQ(RunTvdbf("check " + t).status, 0);
}

}  // namespace
}  // namespace tv::testing
