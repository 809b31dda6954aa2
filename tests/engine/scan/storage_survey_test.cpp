// SurveyStorage on the entry table: deleted records counted, memo blocks no
// record refers to, bad memo pointers, and the index checked against the
// records, in one pass that also shows every record to the caller.
#include "scan/storage_survey.h"

#include <gtest/gtest.h>

#include "common/le_bytes.h"
#include "component/component_test_util.h"
#include "scan/record_scan.h"

namespace tv::testing {
namespace {

class StorageSurveyTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    ConfigureEntryTable(tips_);
    tips_.Open();
  }

  void Add(int nodeid, const std::string& info) {
    ASSERT_TRUE(tips_.AppendBlank()) << Message();
    tips_.ReplaceInt("nodeid", nodeid);
    tips_.ReplaceBool("is_tip", true);
    if (!info.empty()) tips_.ReplaceStr("info", info);
    ASSERT_TRUE(tips_.ReplaceRec()) << Message();
    ASSERT_TRUE(tips_.FlushDbf()) << Message();
  }

  StorageHealth Survey(std::vector<std::int32_t>* seen = nullptr) {
    StorageHealth health;
    const auto visit = [seen](RecordScan& scan) {
      if (seen) seen->push_back(scan.RecNo());
      return true;
    };
    EXPECT_TRUE(SurveyStorage(tips_.Area(), true, health, visit)) << Message();
    return health;
  }

  // Overwrites `text` into field bytes of record n of the closed table.
  void Tamper(std::int32_t n, std::size_t field_offset, const std::string& text) {
    tips_.Close();
    auto b = Bytes("tips.dbf");
    const std::size_t at =
        testkit::Le16(b, 8) + static_cast<std::size_t>(n - 1) * testkit::Le16(b, 10) + field_offset;
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    WriteBytes("tips.dbf", b);
    tips_.Open();
  }

  static constexpr std::size_t kNodeIdOffset = 11;  // after the flag and parentid
  static constexpr std::size_t kInfoOffset = 110;
  TTzDbf tips_{"tips"};
};

TEST_F(StorageSurveyTest, CountsDeletedRecordsAndVisitsEachRecordOnceWithoutMovingTheTable) {
  Add(1, "one");
  Add(2, "two");
  Add(3, "");
  ASSERT_TRUE(tips_.Go(2));
  ASSERT_TRUE(tips_.DeleteRec()) << Message();
  ASSERT_TRUE(tips_.FlushDbf());
  ASSERT_TRUE(tips_.SetOrderToTag("NODEID")) << Message();
  ASSERT_TRUE(tips_.Go(3));

  std::vector<std::int32_t> seen;
  const StorageHealth h = Survey(&seen);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));  // the deleted one too
  EXPECT_EQ(h.records, 3);
  EXPECT_EQ(h.deleted, 1);
  EXPECT_TRUE(h.has_memo);
  EXPECT_EQ(h.memo_slack, 0u);  // the deleted record still refers to its memo
  EXPECT_EQ(h.index, StorageHealth::Index::kAgrees);
  EXPECT_EQ(tips_.RecNo(), 3);
  EXPECT_EQ(tips_.FieldGetInt("nodeid"), 3);
  // The index check walked every tag; the table still moves in its order.
  ASSERT_TRUE(tips_.Skip(-1)) << Message();
  EXPECT_EQ(tips_.FieldGetInt("nodeid"), 1);  // node 2 is deleted and hidden
}

TEST_F(StorageSurveyTest, MemoBlocksNoRecordRefersToAreSlackAndBadPointersAreCounted) {
  Add(1, std::string(1500, 'a'));  // 8 + 1500 bytes: three blocks
  Add(2, "short");
  const std::uint64_t size = Bytes("tips.dbt").size();
  ASSERT_EQ(Survey().memo_slack, 0u);

  Tamper(1, kInfoOffset, "          ");  // record 1 lets go of its three blocks
  StorageHealth h = Survey();
  EXPECT_EQ(h.memo_bytes, size);
  EXPECT_EQ(h.memo_slack, 3u * 512u);
  EXPECT_EQ(h.memo_bad_refs, 0);

  Tamper(2, kInfoOffset, "     99999");  // past the end of the file
  h = Survey();
  EXPECT_EQ(h.memo_bad_refs, 1);
  EXPECT_EQ(h.memo_slack, size - 512u);  // everything after the header
}

TEST_F(StorageSurveyTest, IndexThatNoLongerMatchesTheRecordsDisagreesWithItsProblemsListed) {
  Add(1, "one");
  Add(2, "two");
  Tamper(2, kNodeIdOffset, "        77");  // the NODEID tag still holds 2
  const StorageHealth h = Survey();
  EXPECT_EQ(h.index, StorageHealth::Index::kDisagrees);
  ASSERT_FALSE(h.index_problems.empty());
  EXPECT_NE(h.index_problems.front().find("NODEID"), std::string::npos) << h.index_problems.front();
}

}  // namespace
}  // namespace tv::testing
