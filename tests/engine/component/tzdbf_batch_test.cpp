// Batches of appends through the table component: the files they leave are
// those of the same entries saved one by one, every command sees the batch's
// records before the commit, and a failed commit or a close without one
// leaves the committed entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/io_fault.h"
#include "common/tool_run.h"
#include "component_test_util.h"
#include "io/file.h"

namespace tv::testing {
namespace {

using testkit::IoFault;
using testkit::RunTvdbf;
using testkit::ScopedIoFault;

struct Entry {
  int parent = 0, node = 0;
  std::string keywords, text;
  bool tip = false;
};

// Memo lengths around the block and chunk boundaries, one longer than a
// chunk, none, an explicit empty text; letters of both code pages and a
// control byte (never translated); parents and names that repeat.
std::vector<Entry> Entries(int count) {
  static const std::size_t kLengths[] = {0, 7, 503, 504, 1016, 32767, 40000, 1};
  std::vector<Entry> out;
  for (int i = 1; i <= count; ++i) {
    Entry e;
    e.parent = i % 4;
    e.node = i;
    e.keywords = i % 5 == 0 ? "same" : "caf\xE9 " + std::to_string(i * 7919 % 101);
    e.tip = i % 2 == 0;
    const std::size_t length = kLengths[static_cast<std::size_t>(i) % 8];
    for (std::size_t k = 0; k < length; ++k) e.text += "ab\xFC\r\nxyz"[(k + static_cast<std::size_t>(i)) % 8];
    if (i % 11 == 0 && !e.text.empty()) e.text[0] = '\x01';
    out.push_back(e);
  }
  return out;
}

class BatchTest : public ComponentTest {
 protected:
  void Configure(TTzDbf& t, const std::string& dir) {
    std::filesystem::create_directories(Path(dir));
    ConfigureEntryTable(t, dir + "/tips.dbf");
  }
  static void Fields(TTzDbf& t, const Entry& e) {
    t.ReplaceInt("parentid", e.parent);
    t.ReplaceInt("nodeid", e.node);
    t.ReplaceStr("keywords", e.keywords);
    t.ReplaceBool("is_tip", e.tip);
    t.ReplaceDate("faccess", "09/12/26");
    if (!e.text.empty() || e.node % 8 == 7) t.ReplaceStr("info", e.text);
  }
  // The program's own save of a new entry.
  void Save(TTzDbf& t, const Entry& e) {
    ASSERT_TRUE(t.AppendBlank()) << Message();
    Fields(t, e);
    ASSERT_TRUE(t.ReplaceRec()) << Message();
    ASSERT_TRUE(t.FlushDbf()) << Message();
  }
  void Load(TTzDbf& t, const Entry& e) {
    t.Insert();
    Fields(t, e);
    ASSERT_TRUE(t.AppendRec()) << Message();
  }
  // Record numbers in a tag's order.
  std::vector<std::int32_t> Order(TTzDbf& t, const char* tag) {
    EXPECT_TRUE(t.SetOrderToTag(tag)) << Message();
    std::vector<std::int32_t> recnos;
    for (t.GoTop(); !t.Eof();) {
      recnos.push_back(t.RecNo());
      if (!t.Skip(1)) break;
    }
    return recnos;
  }
  // Each of `entries` is found by its node id with its keywords and text.
  void ExpectEntries(TTzDbf& t, const std::vector<Entry>& entries) {
    ASSERT_TRUE(t.SetOrderToTag("NODEID")) << Message();
    for (const Entry& e : entries) {
      ASSERT_TRUE(t.Find(std::to_string(e.node))) << "node " << e.node;
      EXPECT_EQ(RTrim(t.FieldGet("keywords")), e.keywords) << "node " << e.node;
      EXPECT_EQ(t.FieldGet("info"), e.text) << "node " << e.node;
    }
  }
  void ExpectIndexChecks(const std::string& dir) {
    const testkit::ToolRun check = RunTvdbf("check " + testkit::Quoted(Path(dir + "/tips.dbf")));
    EXPECT_EQ(check.status, 0) << check.out;
  }
};

TEST_F(BatchTest, LeavesTheFilesOfSavesOneByOne) {
  const std::vector<Entry> entries = Entries(60);
  TTzDbf one{"one"}, many{"many"};
  Configure(one, "one");
  Configure(many, "many");
  one.Open();
  many.Open();
  for (const Entry& e : entries) Save(one, e);

  // The first batch goes into the empty index, the second into the filled one.
  ASSERT_TRUE(many.BeginBatch()) << Message();
  for (int i = 0; i < 35; ++i) Load(many, entries[static_cast<std::size_t>(i)]);
  // Before the commit every command sees the batch's records and memos.
  EXPECT_EQ(many.RecCount(), 35);
  ExpectEntries(many, {entries[6], entries[33], entries[0]});
  ASSERT_TRUE(many.CommitBatch()) << Message();
  EXPECT_FALSE(many.InBatch());
  ASSERT_TRUE(many.BeginBatch()) << Message();
  for (std::size_t i = 35; i < entries.size(); ++i) Load(many, entries[i]);
  many.Close();  // commits the batch
  EXPECT_EQ(Bytes("one/tips.dbf"), Bytes("many/tips.dbf"));
  EXPECT_EQ(Bytes("one/tips.dbt"), Bytes("many/tips.dbt"));

  // Every tag lists the records as the saves one by one left them (equal
  // keys too), and the index checks.
  many.Open();
  for (const char* tag : {"NODEID", "PARENTID", "LIST"}) EXPECT_EQ(Order(one, tag), Order(many, tag)) << tag;
  ExpectEntries(many, entries);
  many.Close();
  ExpectIndexChecks("many");
}

// An append writes the inserted record from the engine's buffers, unless a
// command in between moved the engine (a failed Go keeps the insert).
TEST_F(BatchTest, AppendWritesTheInsertAfterTheEngineMoved) {
  TTzDbf tips{"tips"};
  Configure(tips, "tips");
  tips.Open();
  Load(tips, Entries(1)[0]);
  tips.Insert();
  tips.ReplaceStr("keywords", "kept");
  EXPECT_FALSE(tips.Go(99));
  ASSERT_TRUE(tips.AppendRec()) << Message();
  ASSERT_TRUE(tips.Go(2));
  EXPECT_EQ(RTrim(tips.FieldGet("keywords")), "kept");
}

TEST_F(BatchTest, RefusesWhatItCannotDo) {
  TTzDbf shared{"shared"};
  Configure(shared, "shared");
  shared.SetExclusive(false);
  shared.Open();
  EXPECT_FALSE(shared.BeginBatch());
  EXPECT_EQ(Code(), 225) << "a batch needs the table to itself";
  EXPECT_FALSE(shared.CommitBatch());
  EXPECT_EQ(Code(), 1103) << "no batch to commit";
  EXPECT_FALSE(shared.AppendRec());
  EXPECT_EQ(Code(), 1103) << "nothing inserted";
  EXPECT_EQ(shared.RecCount(), 0);
}

struct FaultCase {
  const char* name;
  IoOp op;
  const char* file;
};

class BatchFaultTest : public BatchTest, public ::testing::WithParamInterface<FaultCase> {};

// A commit that fails keeps the batch, so that a second try can complete
// it; a close that cannot commit leaves what the last commit left.
TEST_P(BatchFaultTest, FailedCommitKeepsTheCommittedEntries) {
  const FaultCase& c = GetParam();
  const std::vector<Entry> entries = Entries(12);
  TTzDbf tips{"tips"};
  Configure(tips, "tips");
  tips.Open();
  auto load = [&](std::size_t from, std::size_t to) {
    ASSERT_TRUE(tips.BeginBatch()) << Message();
    for (std::size_t i = from; i < to; ++i) Load(tips, entries[i]);
  };
  const IoFault fault = IoFault::Of(c.op).In(c.file);

  load(0, 3);
  ASSERT_TRUE(tips.CommitBatch()) << Message();
  load(3, 6);
  {
    ScopedIoFault failing(fault);
    EXPECT_FALSE(tips.CommitBatch());
    EXPECT_TRUE(failing.hit());
    EXPECT_NE(Code(), 0);
    EXPECT_NE(Message(), "");
    EXPECT_TRUE(tips.InBatch());
  }
  ASSERT_TRUE(tips.CommitBatch()) << Message();
  ExpectEntries(tips, {entries.begin(), entries.begin() + 6});

  load(6, 12);
  {
    ScopedIoFault failing(fault);
    tips.Close();
  }
  // The start-up recovery: open and pack.
  tips.Open();
  EXPECT_GE(tips.RecCount(), 6);
  ASSERT_TRUE(tips.Pack()) << Message();
  ExpectEntries(tips, {entries.begin(), entries.begin() + 6});
  tips.Close();
  ExpectIndexChecks("tips");
}

INSTANTIATE_TEST_SUITE_P(Faults, BatchFaultTest,
                         ::testing::Values(FaultCase{"TableWrite", IoOp::kWrite, "tips.dbf"},
                                           FaultCase{"TableFlush", IoOp::kSync, "tips.dbf"},
                                           FaultCase{"MemoWrite", IoOp::kWrite, "tips.dbt"},
                                           FaultCase{"MemoFlush", IoOp::kSync, "tips.dbt"},
                                           FaultCase{"IndexWrite", IoOp::kWrite, "tips.mdx"},
                                           FaultCase{"IndexFlush", IoOp::kSync, "tips.mdx"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::testing
