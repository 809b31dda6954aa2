// Building an index: a failed or killed build leaves the previous file, the
// production index opened with the table by mode, and another program's
// index opened and navigated.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/fixtures.h"
#include "common/io_fault.h"
#include "entry_table_util.h"
#include "io/file.h"

namespace tv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testkit::IoFault;
using testkit::ScopedIoFault;

class BuildTest : public EntryTableTest {
 protected:
  // 200 entries (LIST needs 14 leaves), table open with its index.
  void MakeBigTable() {
    std::vector<std::tuple<long, long, std::string>> rows;
    for (long i = 1; i <= 200; ++i) rows.emplace_back(i % 9, i, "entry " + std::to_string(1000 - i));
    MakeEntryTable(rows);
  }
};

TEST_F(BuildTest, AFailedBuildLeavesTheOldIndex) {
  MakeBigTable();
  const auto before = ReadAll(Path("tips.mdx"));
  const std::size_t files = FilesIn();
  struct Fault {
    IoOp op;
    int nth;  // 0: every one
  } faults[] = {{IoOp::kWrite, 1}, {IoOp::kWrite, 3}, {IoOp::kSync, 0}, {IoOp::kRename, 0}};
  for (const Fault& f : faults) {
    ASSERT_TRUE(SetOrderToTag("LIST"));
    {
      ScopedIoFault fault(IoFault::Of(f.op).In("tips.mdx.build-").Nth(f.nth).Error(ENOSPC));
      EXPECT_FALSE(Reindex());
    }
    EXPECT_NE(Eng().errors.Code(), 0);
    EXPECT_EQ(ReadAll(Path("tips.mdx")), before) << "fault " << static_cast<int>(f.op) << " " << f.nth;
    EXPECT_EQ(FilesIn(), files) << "the temporary file is removed";
    // The old index is open again, in the same order.
    EXPECT_EQ(CurrentTag(), "LIST");
    EXPECT_TRUE(Find("entry 999"));
    EXPECT_EQ(RecNo(), 1);
  }
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(BuildTest, AddIndexTagRebuildsWithTheNewTagOrNotAtAll) {
  MakeEntryTable({{0, 1, "b"}, {1, 2, "A"}, {1, 3, "c"}});
  ASSERT_TRUE(SetOrderToTag("PARENTID"));
  ASSERT_TRUE(AddIndexTag({"upname", "UPPER(keywords)", "parentid = 1", true, false}))
      << Eng().errors.TakeMessage();
  EXPECT_EQ(CurrentTag(), "PARENTID");
  ASSERT_TRUE(SetOrderToTag("UPNAME"));
  EXPECT_EQ(Forward(), (std::vector<std::int32_t>{3, 2}));
  EXPECT_TRUE(Find("A"));
  EXPECT_EQ(RecNo(), 2);
  // A tag that cannot be built leaves the file as it was.
  const auto before = ReadAll(Path("tips.mdx"));
  EXPECT_FALSE(AddIndexTag({"BAD", "nosuchfield", "", false, false}));
  EXPECT_NE(Eng().errors.Code(), 0);
  EXPECT_EQ(ReadAll(Path("tips.mdx")), before);
  EXPECT_EQ(OpenIndex()->TagCount(), 4);
  EXPECT_EQ(CurrentTag(), "UPNAME");
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(BuildTest, AFailedFirstBuildLeavesNoIndex) {
  CreateTable();
  OpenTable();
  ASSERT_TRUE(AddEntry(0, 1, "a"));
  {
    ScopedIoFault fault(IoFault::Of(IoOp::kSync));
    EXPECT_FALSE(MakeIndex(ParseIndexList(EntryList()), ""));
  }
  EXPECT_EQ(FilesIn(), 1u) << "neither tips.mdx nor a temporary file";
  EXPECT_EQ(RecNo(), 1) << "the table stays on its record";
}

// A process killed in the middle of a build: the old index survives whole.
TEST_F(BuildTest, AKilledBuildLeavesTheOldIndex) {
  MakeBigTable();
  const auto before = ReadAll(Path("tips.mdx"));
  int kills = 0;
  for (int kill_at = 1;; ++kill_at) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int calls = 0;
      ScopedIoFault kill([&](IoOp, const std::string&) {
        if (++calls == kill_at) _exit(9);
        return 0;
      });
      Reindex();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;  // the build wrote less than kill_at times
    EXPECT_EQ(WEXITSTATUS(status), 9) << "killed at write " << kill_at;
    EXPECT_EQ(ReadAll(Path("tips.mdx")), before);
    ++kills;
  }
  EXPECT_GE(kills, 3);
  // The build that finished removed what the killed ones left; its index checks clean.
  EXPECT_EQ(FilesIn(), 2u) << "tips.dbf and tips.mdx";
  ASSERT_TRUE(SetIndexTo(""));
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(BuildTest, ProductionIndexByModeWithTheTable) {
  CreateTable();
  OpenTable();
  for (long i = 1; i <= 3; ++i) ASSERT_TRUE(AddEntry(0, i, "n" + std::to_string(i)));
  IndexActivationOptions a;
  a.index_list = EntryList();
  std::vector<std::string> events;
  std::vector<int> steps;
  a.before_make = [&](const std::string& path, bool&) { events.push_back("before " + path); };
  a.after_make = [&](const std::string& path) { events.push_back("after " + path); };
  a.progress = [&](const std::string& title, int percent) {
    EXPECT_EQ(title, "Indexing " + Path("tips.mdx") + "...");
    steps.push_back(percent);
  };
  const std::string mdx = Path("tips.mdx");

  // ciNotFound: a missing file is built, then opened.
  ASSERT_TRUE(ActivateTableIndex(a)) << Eng().errors.TakeMessage();
  EXPECT_THAT(events, ElementsAre("before " + mdx, "after " + mdx));
  EXPECT_EQ(steps.back(), 100);
  EXPECT_EQ(CurrentTag(), "NODEID");
  EXPECT_EQ(CurrentTable()->info.header[28], 1);

  // ciNotFound and ciNever with the file present: opened as it is.
  events.clear();
  for (IndexOpenMode mode : {IndexOpenMode::kNotFound, IndexOpenMode::kNever}) {
    a.mode = mode;
    ASSERT_TRUE(ActivateTableIndex(a));
  }
  EXPECT_THAT(events, IsEmpty());

  // ciVerifyHeader: the same list (in any letter case) opens, another rebuilds.
  a.mode = IndexOpenMode::kVerifyHeader;
  a.index_list[0] = "nodeid,f,f,NODEID";
  ASSERT_TRUE(ActivateTableIndex(a));
  EXPECT_THAT(events, IsEmpty());
  a.index_list[4] = "LIST,F,F,upper(keywords)";
  ASSERT_TRUE(ActivateTableIndex(a));
  EXPECT_THAT(events, ElementsAre("before " + mdx, "after " + mdx));
  EXPECT_EQ(OpenIndex()->TagDefs()[2].key_expr, "upper(keywords)");

  // ciAlways rebuilds every time.
  events.clear();
  a.mode = IndexOpenMode::kAlways;
  ASSERT_TRUE(ActivateTableIndex(a));
  EXPECT_EQ(events.size(), 2u);

  // A cancelled build leaves the table without an index and clears the flag.
  a.before_make = [&](const std::string&, bool& cancel) { cancel = true; };
  ASSERT_TRUE(ActivateTableIndex(a));
  EXPECT_FALSE(IndexIsOpen());
  EXPECT_EQ(CurrentTable()->info.header[28], 0);

  // An empty list opens the index only when the header says so.
  IndexActivationOptions plain;
  ASSERT_TRUE(ActivateTableIndex(plain));
  EXPECT_FALSE(IndexIsOpen());
  ASSERT_TRUE(SetProductionIndexFlag(true));
  ASSERT_TRUE(ActivateTableIndex(plain));
  EXPECT_TRUE(IndexIsOpen());
  // The flag without the file: recorded, and the table opens without index.
  ASSERT_TRUE(CloseIndex());
  ASSERT_EQ(std::remove(mdx.c_str()), 0);
  EXPECT_TRUE(ActivateTableIndex(plain));
  EXPECT_EQ(Eng().errors.Code(), 2);
  EXPECT_FALSE(IndexIsOpen());
}

TEST_F(BuildTest, ADamagedIndexIsRefusedNotRebuilt) {
  CreateTable();
  OpenTable();
  ASSERT_TRUE(AddEntry(0, 1, "a"));
  WriteAll(Path("tips.mdx"), std::vector<unsigned char>(3000, 0));
  IndexActivationOptions a;
  a.index_list = EntryList();
  EXPECT_FALSE(ActivateTableIndex(a));
  EXPECT_EQ(Eng().errors.Code(), 222);
  EXPECT_EQ(Eng().errors.Detail(), "Unable to open index: " + Path("tips.mdx") + " [OpenIndex/Set_Index_To]");
  EXPECT_EQ(ReadAll(Path("tips.mdx")).size(), 3000u);
  // SetIndexTo of a file that does not exist records error 2.
  EXPECT_FALSE(SetIndexTo("other"));
  EXPECT_EQ(Eng().errors.Code(), 2);
  EXPECT_EQ(Eng().errors.Detail(), "SetIndexTo(" + Path("other.MDX") + ")");
}

TEST_F(BuildTest, AnotherProgramsIndexOpensAndNavigates) {
  TV_SKIP_WITHOUT_FIXTURES();
  for (const char* name : {"TEST.DBF", "TEST.MDX"})
    WriteAll(Path(name), ReadAll(std::string(TV_FIXTURES_DIR) + "/jdbfdriver/" + name));
  ASSERT_TRUE(Select(1) && Use(Path("TEST.DBF") + " EXCLUSIVE"));
  ASSERT_TRUE(SetIndexTo("")) << Eng().errors.TakeMessage();
  EXPECT_EQ(CurrentTag(), "TEST1");
  EXPECT_EQ(RecNo(), 3);
  EXPECT_EQ(Forward(), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(Backward(), (std::vector<std::int32_t>{3, 1, 2}));
  ASSERT_TRUE(SetOrderToTag("test2"));
  EXPECT_EQ(Forward(), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_TRUE(Find("15"));
  EXPECT_EQ(RecNo(), 3);
  ASSERT_TRUE(SetOrderToTag("TEST1"));
  EXPECT_TRUE(Find("test"));
  EXPECT_EQ(RecNo(), 1);
  EXPECT_THAT(Problems(), IsEmpty());
  // Upkeep on it: a new record and a changed key.
  ClearRecord();
  SetFieldText(1, "a first");
  SetFieldNumber(2, 12);
  ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
  ASSERT_TRUE(Go(2));
  SetFieldNumber(2, 5);
  ASSERT_TRUE(Replace()) << Eng().errors.TakeMessage();
  EXPECT_THAT(Problems(), IsEmpty());
  EXPECT_EQ(Forward(), (std::vector<std::int32_t>{3, 4, 1, 2}));
  ASSERT_TRUE(SetOrderToTag("TEST2"));
  EXPECT_EQ(Forward(), (std::vector<std::int32_t>{2, 1, 4, 3}));
}

}  // namespace
}  // namespace tv::testing
