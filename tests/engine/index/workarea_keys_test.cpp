// Tags over a real table: keys computed by the expression unit on its records.
#include "index/workarea_keys.h"

#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

class WorkAreaKeysTest : public IndexTest {
 protected:
  // Creates the four-field table, opens it exclusively with OEM translation on or off, and appends
  // three rows; record 2 has a blank date and the byte 0xE9 in its name.
  void MakeTable(bool oem) {
    ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 4,
                          {{"parentid", 'N', 10, 0},
                           {"nodeid", 'N', 10, 0},
                           {"keywords", 'C', 60, 0},
                           {"faccess", 'D', 8, 0}}));
    UseOptions options;
    options.oem = oem;
    ASSERT_TRUE(Use(Path("tips.dbf") + " EXCLUSIVE", nullptr, 0, options)) << Eng().errors.TakeMessage();
    struct Row {
      double parent, node;
      const char* name;
      const char* date;
    } rows[] = {{0, 1, "Folder", "03/14/26"}, {1, 2, "caf\xE9", "  /  /  "}, {1, 3, "Alpha", "01/02/25"}};
    for (const Row& r : rows) {
      // Each row starts from a cleared record buffer, so no field value carries over from the row
      // before.
      ClearRecord();
      SetFieldNumber(1, r.parent);
      SetFieldNumber(2, r.node);
      SetFieldText(3, r.name);
      SetFieldText(4, r.date);
      ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
    }
  }
};

TEST_F(WorkAreaKeysTest, BuildsTagsFromExpressionsOverTheTable) {
  MakeTable(true);
  WorkAreaKeySource src(CurrentArea());
  MdxIndex index(src, CurrentArea());
  std::vector<TagDef> tags = EntryTags();
  tags.push_back({"UPNAME", "UPPER(keywords)", "", false, false});
  tags.push_back({"SEEN", "faccess", "nodeid > 1", false, false});
  ASSERT_TRUE(Build(index, "tips.mdx", tags)) << Eng().errors.TakeMessage();
  ASSERT_TRUE(index.Open(Path("tips.mdx"))) << Eng().errors.TakeMessage();
  ASSERT_EQ(index.TagCount(), 5);

  auto records = [&](Tag& tag) {
    std::vector<std::uint32_t> out;
    for (auto& e : Walk(index, tag)) out.push_back(e.second);
    return out;
  };
  EXPECT_EQ(records(*index.FindTag("nodeid")), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(records(*index.FindTag("parentid")), (std::vector<std::uint32_t>{1, 2, 3}));
  // Bytewise order puts the capitals first: "Alpha" (3) < "Folder" (1) < the lowercase "caf..."
  // (2).
  EXPECT_EQ(records(*index.FindTag("list")), (std::vector<std::uint32_t>{3, 1, 2}));
  // The key is translated to OEM: e-acute is 0x82 in code page 437.
  auto list = Walk(index, *index.FindTag("list"));
  EXPECT_EQ(list[2].first.substr(0, 4), "caf\x82");
  Tag& up = *index.FindTag("UPNAME");
  EXPECT_EQ(up.key_length, 60);  // measured on the blank record
  EXPECT_EQ(Walk(index, up)[0].first.substr(0, 5), "ALPHA");
  Tag& seen = *index.FindTag("SEEN");
  EXPECT_EQ(seen.type, KeyType::kDate);
  // The FOR condition keeps records 2 and 3, and record 3's real date sorts before record 2's
  // empty one.
  EXPECT_EQ(records(seen), (std::vector<std::uint32_t>{3, 2}));  // the empty date last; record 1 fails FOR
  EXPECT_EQ(DateKeyValue(reinterpret_cast<const unsigned char*>(Walk(index, seen)[0].first.data())),
            Julian(2025, 1, 2));
  CloseArea();
}

TEST_F(WorkAreaKeysTest, BadExpressionsFailTheBuildOfTheirTagOnly) {
  MakeTable(false);
  WorkAreaKeySource src(CurrentArea());
  MdxIndex index(src);
  ASSERT_TRUE(index.Create(Path("tips.mdx"), "tips"));
  // Each failing AddTag leaves an error code behind; later checks read the code that the last call
  // set.
  EXPECT_FALSE(index.AddTag({"BAD", "nosuchfield +", "", false, false}));
  EXPECT_NE(Eng().errors.Code(), 0);
  EXPECT_FALSE(index.AddTag({"BADFOR", "nodeid", "nodeid +", false, false}));
  EXPECT_NE(Eng().errors.TakeMessage().find("Invalid FOR expression for BADFOR"), std::string::npos);
  EXPECT_FALSE(index.AddTag({"LOGIC", "nodeid > 1", "", false, false}));
  EXPECT_EQ(Eng().errors.Code(), 254);
  // Joining the 60-character field to itself gives a 120-character key, and the tag is refused
  // with code 266.
  EXPECT_FALSE(index.AddTag({"LONG", "keywords+keywords", "", false, false}));
  EXPECT_EQ(Eng().errors.Code(), 266);
  EXPECT_FALSE(index.AddTag({"TOOLONG", std::string(221, 'x'), "", false, false}));
  EXPECT_EQ(Eng().errors.Code(), 300);
  // The code is cleared so that the good tag below starts with no error pending.
  Eng().errors.ResetCode();
  EXPECT_TRUE(index.AddTag({"NODEID", "nodeid", "", false, false}));
  ASSERT_TRUE(index.Close());
  ASSERT_TRUE(index.Open(Path("tips.mdx")));
  // The refused tags left nothing behind: only NODEID exists after reopening.
  EXPECT_EQ(index.TagCount(), 1);
  CloseArea();
}

}  // namespace
}  // namespace tv::testing
