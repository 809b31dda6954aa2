// The index commands of the table component on the entry table: the index
// built at open, order by tag, Find and FindExact with their Eof rule,
// Reindex and Pack keeping the order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "component_test_util.h"

namespace tv::testing {
namespace {

// Each test uses tips_ on the default tips.dbf from ConfigureEntryTable, which hides deleted
// records and keeps the tags NODEID, PARENTID and LIST.
class IndexTest : public ComponentTest {
 protected:
  // Opens the entry table and adds entries (node id, parent id, keywords).
  void OpenWith(const std::vector<std::tuple<int, int, std::string>>& entries) {
    ConfigureEntryTable(tips_);
    tips_.Open();
    // Records are written in the order given, so record numbers follow the vector: with {3,1,2} as
    // node ids, node 2 is record 3.
    for (const auto& [node, parent, name] : entries) {
      ASSERT_TRUE(tips_.AppendBlank()) << Message();
      tips_.ReplaceInt("nodeid", node);
      tips_.ReplaceInt("parentid", parent);
      tips_.ReplaceStr("keywords", name);
      ASSERT_TRUE(tips_.ReplaceRec()) << Message();
      ASSERT_TRUE(tips_.FlushDbf());
    }
  }
  int NodeId() { return tips_.FieldGetInt("nodeid"); }

  TTzDbf tips_{"tips"};
};

TEST_F(IndexTest, MissingIndexIsBuiltAtOpenWithItsEvents) {
  std::vector<std::string> events;
  ConfigureEntryTable(tips_);
  // The bool is a cancel flag that the handler may set; leaving it alone lets the build run.
  tips_.OnBeforeMakeIndex = [&](const std::string& path, bool&) { events.push_back("before " + path); };
  tips_.OnAfterMakeIndex = [&](const std::string& path) { events.push_back("after " + path); };
  std::string title;
  tips_.OnIndexProgress = [&](const std::string& t, int) { title = t; };
  tips_.Open();
  const std::string mdx = Path("tips.mdx");  // the table's name with the extension in the table's letter case
  EXPECT_EQ(events, (std::vector<std::string>{"before " + mdx, "after " + mdx}));
  EXPECT_EQ(title, "Indexing " + mdx + "...");
  EXPECT_TRUE(FileExist(mdx));
  EXPECT_EQ(tips_.CurrentTag(), "NODEID");
  EXPECT_EQ(Bytes("tips.dbf")[28], 1) << "the index flag is on disk while the table is open";
  tips_.Close();

  events.clear();
  tips_.Open();  // present: opened, not rebuilt
  EXPECT_TRUE(events.empty());
}

TEST_F(IndexTest, CancelledBuildLeavesTheTableWithoutIndex) {
  ConfigureEntryTable(tips_);
  tips_.OnBeforeMakeIndex = [](const std::string&, bool& cancel) { cancel = true; };
  tips_.Open();
  EXPECT_FALSE(FileExist(Path("tips.mdx")));
  // With the build cancelled no tag exists, so even the tag named in IndexList is refused, with
  // code 221.
  EXPECT_FALSE(tips_.SetOrderToTag("nodeid"));
  EXPECT_EQ(Code(), 221);
  tips_.Close();
  // The index flag at header byte 28 is off on disk, since no index file was made.
  EXPECT_EQ(Bytes("tips.dbf")[28], 0);
}

TEST_F(IndexTest, OrderByTagAndFindWithItsEofRule) {
  OpenWith({{3, 0, "gamma"}, {1, 0, "alpha"}, {2, 1, "beta"}});
  // Tag names match regardless of case: "nodeid" selects NODEID, and CurrentTag reports it in
  // upper case.
  ASSERT_TRUE(tips_.SetOrderToTag("nodeid"));
  tips_.GoTop();
  EXPECT_EQ(NodeId(), 1);
  tips_.GoBottom();  // the highest node id
  EXPECT_EQ(NodeId(), 3);
  EXPECT_TRUE(tips_.Eof());

  EXPECT_TRUE(tips_.Find("2"));
  EXPECT_FALSE(tips_.Eof());
  EXPECT_EQ(NodeId(), 2);
  EXPECT_EQ(tips_.RecNo(), 3);
  EXPECT_TRUE(tips_.Skip(1));
  EXPECT_EQ(NodeId(), 3);

  EXPECT_FALSE(tips_.Find("9"));  // greater than every key
  EXPECT_TRUE(tips_.Eof());
  // A failed Find leaves the last record in tag order current with Eof set, the same place
  // GoBottom gives.
  EXPECT_EQ(NodeId(), 3);
  EXPECT_TRUE(tips_.Skip(-1));
  EXPECT_EQ(NodeId(), 2);

  ASSERT_TRUE(tips_.SetOrderToTag("PARENTID"));
  EXPECT_EQ(tips_.CurrentTag(), "PARENTID");
  EXPECT_EQ(NodeId(), 2) << "the current record stays";
  // Only a whole tag name is accepted, not a prefix, and the refusal (220) leaves the previous tag
  // in force.
  EXPECT_FALSE(tips_.SetOrderToTag("PARENT"));
  EXPECT_EQ(Code(), 220);
  EXPECT_EQ(tips_.CurrentTag(), "PARENTID");
}

TEST_F(IndexTest, FindMatchesTheBeginningFindExactTheWholeKey) {
  OpenWith({{1, 0, "abcdef"}, {2, 0, "abc"}});
  ASSERT_TRUE(tips_.SetOrderToTag("list"));
  // Find compares only the characters given, so "abcd" hits "abcdef"; FindExact needs the whole
  // key, so "abcd" misses and "abc" hits only node 2.
  EXPECT_TRUE(tips_.Find("abcd"));
  EXPECT_EQ(NodeId(), 1);
  EXPECT_FALSE(tips_.FindExact("abcd"));
  EXPECT_TRUE(tips_.Eof());
  EXPECT_TRUE(tips_.FindExact("abc"));
  EXPECT_EQ(NodeId(), 2);
}

TEST_F(IndexTest, FindRefusedInNaturalOrderAndHiddenRecordsAreNotFound) {
  OpenWith({{1, 0, "a"}, {2, 0, "b"}});
  ASSERT_TRUE(tips_.SetOrderToTag(""));
  EXPECT_EQ(tips_.CurrentTag(), "");
  ASSERT_TRUE(tips_.Go(2));
  // Without a tag Find is refused with code 254.
  EXPECT_FALSE(tips_.Find("1"));
  EXPECT_EQ(Code(), 254);
  EXPECT_EQ(tips_.RecNo(), 2) << "unmoved";

  ASSERT_TRUE(tips_.SetOrderToTag("nodeid"));
  ASSERT_TRUE(tips_.Find("2"));
  ASSERT_TRUE(tips_.DeleteRec());
  // The deleted record is hidden, so its key no longer matches, and the failed Find ends on node
  // 1, now the last visible key.
  EXPECT_FALSE(tips_.Find("2"));
  EXPECT_TRUE(tips_.Eof());
  EXPECT_EQ(NodeId(), 1);
}

TEST_F(IndexTest, FindDropsAPendingEdit) {
  OpenWith({{1, 0, "a"}, {2, 0, "b"}});
  ASSERT_TRUE(tips_.SetOrderToTag("nodeid"));
  ASSERT_TRUE(tips_.Find("1"));
  // The change opens an edit; the failing Find ends it without writing, so both stored keywords
  // keep their values (Peek takes the field number, then the record number).
  tips_.ReplaceStr("keywords", "changed");
  EXPECT_FALSE(tips_.Find("7"));
  EXPECT_EQ(tips_.State(), DatasetState::kBrowse);
  EXPECT_EQ(RTrim(tips_.Peek(3, 1)), "a");
  EXPECT_EQ(RTrim(tips_.Peek(3, 2)), "b");
}

TEST_F(IndexTest, ReplaceMovesKeysAndReindexAndPackKeepTheOrder) {
  OpenWith({{1, 0, "a"}, {2, 0, "b"}, {3, 0, "c"}});
  ASSERT_TRUE(tips_.SetOrderToTag("nodeid"));
  ASSERT_TRUE(tips_.Find("1"));
  tips_.ReplaceInt("nodeid", 10);
  ASSERT_TRUE(tips_.ReplaceRec());
  // ReplaceRec moved the key within NODEID: key 1 is gone, and 10 finds the same record 1.
  EXPECT_FALSE(tips_.Find("1"));
  EXPECT_TRUE(tips_.Find("10"));
  EXPECT_EQ(tips_.RecNo(), 1);

  ASSERT_TRUE(tips_.Find("2"));
  ASSERT_TRUE(tips_.DeleteRec());
  // Pack removes record 2 and renumbers, so node 3 becomes record 2 and the tag follows.
  ASSERT_TRUE(tips_.Pack()) << Message();
  EXPECT_EQ(tips_.RecCount(), 2);
  EXPECT_EQ(tips_.CurrentTag(), "NODEID");
  ASSERT_TRUE(tips_.Reindex()) << Message();
  EXPECT_EQ(tips_.CurrentTag(), "NODEID");
  ASSERT_TRUE(tips_.Find("3"));
  EXPECT_EQ(tips_.RecNo(), 2);
  tips_.GoBottom();
  // Keys of the numeric field sort by value, so 10 comes after 3 rather than before it as text
  // would.
  EXPECT_EQ(NodeId(), 10);
}

}  // namespace
}  // namespace tv::testing
