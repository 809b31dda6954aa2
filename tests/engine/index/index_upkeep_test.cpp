// Key upkeep: appends, replaces, deletions and packs against a model of the
// table, also inside batches of appends, and the rollback of a failed append.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <random>

#include "common/io_fault.h"
#include "entry_table_util.h"
#include "index/index_area.h"
#include "io/file.h"

namespace tv::testing {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

using ::testing::IsEmpty;

struct Row {
  long parent = 0, node = 0;
  std::string name;
  bool deleted = false;
};

class UpkeepTest : public EntryTableTest {
 protected:
  // The visible rows' values of one column in the order of `sorted_by`.
  template <typename Key>
  std::vector<Key> Expected(Key (*key)(const Row&)) const {
    std::vector<Key> out;
    for (const Row& r : model_)
      if (!r.deleted) out.push_back(key(r));
    std::sort(out.begin(), out.end());
    return out;
  }
  static long Node(const Row& r) { return r.node; }
  static long Parent(const Row& r) { return r.parent; }
  static std::string Name(const Row& r) { return r.name + std::string(60 - r.name.size(), ' '); }

  // Walks the current order and checks records against the model.
  void ExpectOrder(const char* tag) {
    ASSERT_TRUE(SetOrderToTag(tag));
    std::vector<long> nodes, parents;
    std::vector<std::string> names;
    for (std::int32_t recno : Forward()) {
      const Row& r = model_[static_cast<std::size_t>(recno - 1)];
      EXPECT_FALSE(r.deleted) << "record " << recno;
      nodes.push_back(r.node);
      parents.push_back(r.parent);
      names.push_back(Name(r));
    }
    const std::string name = tag;
    if (name == "NODEID") {
      EXPECT_EQ(nodes, Expected(Node));
    } else if (name == "PARENTID") {
      EXPECT_EQ(parents, Expected(Parent));
    } else {
      EXPECT_EQ(names, Expected(Name));
    }
  }

  std::vector<Row> model_;
};

class RandomUpkeepTest : public UpkeepTest, public ::testing::WithParamInterface<bool> {};

// With a batch open, appends leave their keys pending; every other change
// and every check in between must find them in the tags all the same.
TEST_P(RandomUpkeepTest, RandomChangesKeepEveryTagRight) {
  const bool batched = GetParam();
  MakeEntryTable({});
  if (batched) {
    ASSERT_TRUE(BeginBatch());
  }
  std::mt19937 rng(20261211);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto name = [&] {
    std::string s;
    for (int i = 0, n = 1 + pick(4); i < n; ++i) s += static_cast<char>("abcAB"[pick(5)]);
    return s;
  };
  long next_node = 1;
  for (int op = 0; op < 900; ++op) {
    const int what = model_.empty() ? 0 : pick(10);
    if (what < 4) {
      Row r{pick(30), next_node++ * 7 % 1009, name(), false};
      ASSERT_TRUE(AddEntry(r.parent, r.node, r.name)) << Eng().errors.TakeMessage();
      model_.push_back(r);
    } else if (what < 8) {
      auto n = static_cast<std::size_t>(pick(static_cast<int>(model_.size())));
      Row& r = model_[n];
      ASSERT_TRUE(Go(static_cast<std::int32_t>(n + 1)));
      if (pick(2)) r.parent = pick(30);
      if (pick(3) == 0) r.node = 1009 + next_node++;
      if (pick(2)) r.name = name();
      SetFieldNumber(1, static_cast<double>(r.parent));
      SetFieldNumber(2, static_cast<double>(r.node));
      SetFieldText(3, r.name);
      ASSERT_TRUE(Replace()) << Eng().errors.TakeMessage();
    } else if (what == 8) {
      auto n = static_cast<std::size_t>(pick(static_cast<int>(model_.size())));
      ASSERT_TRUE(Go(static_cast<std::int32_t>(n + 1)));
      model_[n].deleted = !model_[n].deleted;
      ASSERT_TRUE(model_[n].deleted ? DeleteRec() : RecallRec());
    } else if (pick(8) == 0) {
      ASSERT_TRUE(Pack()) << Eng().errors.TakeMessage();
      std::erase_if(model_, [](const Row& r) { return r.deleted; });
    }
    if (op % 150 == 149) {
      ASSERT_THAT(Problems(), IsEmpty()) << "after operation " << op;
      for (const char* tag : {"NODEID", "PARENTID", "LIST"}) ExpectOrder(tag);
      if (batched) {
        ASSERT_TRUE(CommitBatch() && BeginBatch()) << Eng().errors.TakeMessage();
      }
    }
  }
  EXPECT_GT(model_.size(), 150u) << "enough records to split the LIST leaves several times";
  // A closed and reopened index reads the same.
  ASSERT_TRUE(CloseIndex() && SetIndexTo(""));
  EXPECT_THAT(Problems(), IsEmpty());
  ExpectOrder("LIST");
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndBatched, RandomUpkeepTest, ::testing::Bool());

// Pending keys settle into an empty tree bottom-up and into a filled one key
// by key; either way each tag ends as the appends one by one leave it: a
// unique tag with the first record of a key, a FOR tag with the records that
// pass, equal keys latest first, a descending tag backwards.
TEST_F(UpkeepTest, ABatchLeavesEveryTagAsAppendsOneByOne) {
  const std::vector<TagDef> tags = {{"NAME", "keywords", "", false, false},
                                    {"ONCE", "keywords", "", false, true},
                                    {"DOWN", "keywords", "", true, false},
                                    {"SOME", "nodeid", "parentid > 1", false, false},
                                    {"PARENT", "parentid", "", false, false}};
  std::vector<std::tuple<long, long, std::string>> rows;
  for (long i = 1; i <= 400; ++i)
    rows.emplace_back(i % 4, i * 37 % 401, std::string(1 + i % 3, "abc"[i % 7 % 3]));
  auto orders = [&](bool batched) {
    CreateTable();
    OpenTable(false);
    EXPECT_TRUE(MakeIndex(tags, "") && SetIndexTo("")) << Eng().errors.TakeMessage();
    // Into the empty tags, then into filled ones.
    for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, 150}, {150, rows.size()}}) {
      if (batched) {
        EXPECT_TRUE(BeginBatch());
      }
      for (std::size_t i = from; i < to; ++i) {
        const auto& [parent, node, name] = rows[i];
        EXPECT_TRUE(AddEntry(parent, node, name)) << Eng().errors.TakeMessage();
      }
      if (batched) {
        EXPECT_TRUE(CommitBatch()) << Eng().errors.TakeMessage();
      }
    }
    std::vector<std::vector<std::int32_t>> out;
    for (const TagDef& tag : tags) {
      EXPECT_TRUE(SetOrderToTag(tag.name));
      out.push_back(Forward());
    }
    EXPECT_THAT(Problems(), IsEmpty());
    CloseAllAreas();
    std::filesystem::remove(Path("tips.dbf"));
    std::filesystem::remove(Path("tips.mdx"));
    return out;
  };
  EXPECT_EQ(orders(false), orders(true));
}

TEST_F(UpkeepTest, AFailedAppendTakesItsKeysOutAgain) {
  std::vector<std::tuple<long, long, std::string>> rows;
  for (long i = 1; i <= 20; ++i) rows.emplace_back(i % 3, i, "name" + std::to_string(i));
  MakeEntryTable(rows);
  CloseAllAreas();
  const auto dbf = ReadAll(Path("tips.dbf"));
  const auto mdx = ReadAll(Path("tips.mdx"));
  int failures = 0;
  for (int fail_at = 1; fail_at < 40; ++fail_at) {
    WriteAll(Path("tips.dbf"), dbf);
    WriteAll(Path("tips.mdx"), mdx);
    OpenTable();
    ASSERT_TRUE(SetIndexTo(""));
    // A one-block cache writes each changed block back before the next
    // change, so the failures land inside the insertions.
    IndexOf(*CurrentTable())->index.file().cache().SetCapacity(1);
    bool appended;
    {
      ScopedIoFault fault(IoFault::Of(IoOp::kWrite).In(".mdx").Nth(fail_at));
      appended = AddEntry(1, 21, "new");
    }
    if (appended) break;
    ++failures;
    // The record is written, but no tag holds it: its keys went out again.
    EXPECT_NE(Eng().errors.Code(), 254) << "the rollback itself worked, write " << fail_at;
    auto problems = Problems();
    EXPECT_EQ(problems, (std::vector<std::string>{"NODEID: record 21 has no entry (key \"21\")",
                                                  "PARENTID: record 21 has no entry (key \"1\")",
                                                  "LIST: record 21 has no entry (key \"new\")"}))
        << "write " << fail_at;
    CloseAllAreas();
  }
  EXPECT_GE(failures, 3) << "a failure in each tag's insertion was tried";
}

}  // namespace
}  // namespace tv::testing
