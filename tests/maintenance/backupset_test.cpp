// Backup sets as the maintenance run writes them: checked before they count,
// kept out of the good sets when damaged, and removed by age without ever
// losing the newest good set.
#include "maintenance/backupset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "backup_fixture.h"
#include "common/temp_dir.h"
#include "common/tool_run.h"
#include "engine.h"
#include "maintenance/setcheck.h"

namespace tv::backup {
namespace {

using tvtest::Bytes;
using tvtest::FlipByte;
using tvtest::ReadBytes;
using tvtest::SetAge;
using tvtest::TruncateTo;
using tvtest::WriteSet;

// A fixed "today" for every test: SetAge counts file ages back from it, and sets written for it
// carry the suffix "2026.12.13".
constexpr Day kToday{2026, 12, 13};
// The number of tips MakeDataFiles writes into tips.dbf, which is also the record count the writer
// is told to expect unless a case changes it.
constexpr int kTips = 40;

// Each test starts with a fresh temporary directory holding tips.dbf, its memo and index, and
// sysvar.dbf, made by SetUp.
class BackupSets : public ::testing::Test {
 protected:
  void SetUp() override { tvtest::MakeDataFiles(dir_.path(), kTips); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  // The path of a member's copy in the set of `day`, named from the member stem and that day's
  // date suffix.
  std::string Copy(const char* stem, const Day& day = kToday) const {
    return Path(CopyName(stem, DateSuffix(day)));
  }

  ScopedEngine engine_;
  // Members are built in declaration order, so this is built after engine_ and destroyed before
  // it.
  ReportAtOnceScope quiet_{Eng().errors, false};
  testkit::TempDir dir_{"tvbackup"};
};

TEST_F(BackupSets, ACheckedSetIsGoodAndHoldsWholeCopiesOfEveryFile) {
  ASSERT_EQ(WriteSet(dir_.path(), kToday, kTips), SetState::Good);
  // Every copy must match its source byte for byte.
  for (const Member& m : kMembers) EXPECT_EQ(ReadBytes(Copy(m.stem)), ReadBytes(Path(m.source))) << m.source;

  const std::optional<SetInfo> newest = NewestGoodBackupSet(dir_.path());
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->suffix, "2026.12.13");
  EXPECT_EQ(newest->day, kToday);
  EXPECT_EQ(newest->files.size(), std::size(kMembers));
  // Nothing of the staging is left beside the set.
  EXPECT_NE(::access(Path(".backup.staging").c_str(), F_OK), 0);
  // Restored under their own names, the copies pass tvdbf's index check.
  const std::string restored = Path("restored");
  // The index is copied under the stem tips.dbi, but the table opens its production index as
  // tips.mdx, so the copy is linked back under that name.
  ASSERT_EQ(::mkdir(restored.c_str(), 0700), 0);
  for (const auto& [copy, name] :
       {std::pair{"tips.dbf", "tips.dbf"}, {"tips.dbt", "tips.dbt"}, {"tips.dbi", "tips.mdx"}})
    ASSERT_EQ(::link(Copy(copy).c_str(), (restored + "/" + name).c_str()), 0);
  // tvdbf check prints one line per problem and fails when any is found, so the output is shown if
  // the status is not 0.
  const testkit::ToolRun check = testkit::RunTvdbf("check " + testkit::Quoted(restored + "/tips.dbf"));
  EXPECT_EQ(check.status, 0) << check.out;
}

// Damage in the data being backed up is found by the checks, and the set is
// recorded as failed, never good.
struct Damage {
  const char* name;
  void (*apply)(const std::string& dir);
  // The record count the writer is told to expect; RecordCountWrong passes kTips + 1, so the check
  // sees 40 records where 41 were expected.
  int expected_records;
  const char* problem;  // a part of the first problem reported
};

class DamagedSource : public BackupSets, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSource, GivesAFailedSet) {
  // The damage is done to the source files before the set is written.
  GetParam().apply(dir_.path());
  std::vector<std::string> problems;
  EXPECT_EQ(WriteSet(dir_.path(), kToday, GetParam().expected_records, &problems), SetState::Failed);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find(GetParam().problem), std::string::npos) << problems.front();
  const std::vector<SetInfo> sets = ListSets(dir_.path());
  // Even a failed run leaves exactly one set listed, in the Failed state.
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].state, SetState::Failed);
  EXPECT_FALSE(NewestGoodBackupSet(dir_.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSource,
    ::testing::Values(
        Damage{"FlippedMemoBlockHeader",
               [](const std::string& dir) {
                 // FirstMemoBlockOffset is where block 1 starts; flipping the byte one past it
                 // spoils that block's header.
                 FlipByte(dir + "/tips.dbt", tvtest::FirstMemoBlockOffset(dir + "/tips.dbt") + 1);
               },
               kTips, "has no block header"},
        Damage{"TruncatedMemo",
               [](const std::string& dir) {
                 // The memo file is cut to three block lengths, so memos stored further on are
                 // lost.
                 TruncateTo(dir + "/tips.dbt", tvtest::FirstMemoBlockOffset(dir + "/tips.dbt") * 3);
               },
               kTips, "memo"},
        Damage{"RecordCountWrong", [](const std::string&) {}, kTips + 1, "holds 40 records instead of 41"},
        Damage{"MissingIndex", [](const std::string& dir) { ::unlink((dir + "/tips.mdx").c_str()); }, kTips,
               "Error reading"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(BackupSets, ACopyDamagedAfterwardsNoLongerCounts) {
  struct Case {
    const char* what;
    void (*damage)(const std::string& dbt);
  } cases[] = {
      {"truncated memo copy", [](const std::string& dbt) { TruncateTo(dbt, 700); }},
      {"flipped byte in a memo block header",
       [](const std::string& dbt) { FlipByte(dbt, tvtest::FirstMemoBlockOffset(dbt)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes a good set again for the same day, which replaces the copy damaged by the
    // case before.
    ASSERT_EQ(WriteSet(dir_.path(), kToday, kTips), SetState::Good);
    c.damage(Copy("tips.dbt"));
    // The damage comes after the set was checked, so ListSets must find it when listing, and the
    // set then counts as Failed.
    const std::vector<SetInfo> sets = ListSets(dir_.path());
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].state, SetState::Failed);
    EXPECT_FALSE(NewestGoodBackupSet(dir_.path()));
  }
}

TEST_F(BackupSets, AFailedRunKeepsTheGoodSetOfTheSameDay) {
  ASSERT_EQ(WriteSet(dir_.path(), kToday, kTips), SetState::Good);
  const Bytes good_memo = ReadBytes(Copy("tips.dbt"));
  FlipByte(Path("tips.dbt"), tvtest::FirstMemoBlockOffset(Path("tips.dbt")));
  EXPECT_EQ(WriteSet(dir_.path(), kToday, kTips), SetState::Failed);
  // The failed run must leave the earlier good copies of the same day untouched.
  EXPECT_EQ(ReadBytes(Copy("tips.dbt")), good_memo);
  ASSERT_TRUE(NewestGoodBackupSet(dir_.path()));
}

TEST_F(BackupSets, ASecondGoodRunOnTheSameDayReplacesTheSet) {
  ASSERT_EQ(WriteSet(dir_.path(), kToday, kTips), SetState::Good);
  tvtest::MakeDataFiles(dir_.path(), 3);  // three more tips
  // MakeDataFiles appends to the existing table, so it now holds kTips + 3 = 43 records.
  ASSERT_EQ(WriteSet(dir_.path(), kToday, kTips + 3), SetState::Good);
  const std::vector<SetInfo> sets = ListSets(dir_.path());
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].state, SetState::Good);
  EXPECT_EQ(ReadBytes(Copy("tips.dbf")), ReadBytes(Path("tips.dbf")));
}

TEST_F(BackupSets, CopiesWithoutACheckFileAreNeverGood) {
  for (const Member& m : kMembers) ASSERT_EQ(::link(Path(m.source).c_str(), Copy(m.stem).c_str()), 0);
  const std::vector<SetInfo> sets = ListSets(dir_.path());
  ASSERT_EQ(sets.size(), 1u);
  // The copies are whole, but with no check file the set stays Unchecked and is never good.
  EXPECT_EQ(sets[0].state, SetState::Unchecked);
  EXPECT_FALSE(NewestGoodBackupSet(dir_.path()));
}

// ---- Removal by age ----------------------------------------------------------

class Removal : public BackupSets {
 protected:
  // A good set of `day`, its files `age` days old.
  void GoodSet(const Day& day, int age) {
    // The set is written first and its files aged afterwards, since writing gives them the current
    // time.
    ASSERT_EQ(WriteSet(dir_.path(), day, kTips), SetState::Good);
    for (const Member& m : kMembers) SetAge(Copy(m.stem, day), kToday, age);
  }
  bool Exists(const std::string& path) const { return ::access(path.c_str(), F_OK) == 0; }
};

TEST_F(Removal, ByAgeAgainstTheDaysToHold) {
  // A newest good set must exist, or nothing is removed at all, as WithoutAGoodSetNothingIsRemoved
  // shows.
  GoodSet({2026, 12, 12}, 1);  // the newest good set
  struct Case {
    int age, hold;
    bool removed;
  } cases[] = {{29, 30, false}, {30, 30, true}, {31, 30, true}, {6, 7, false}, {7, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("age " + std::to_string(c.age) + " hold " + std::to_string(c.hold));
    // A single file with a copy name for 2026.10.01 is enough to be handled as an old backup.
    const std::string old = Path("tips.dbf.2026.10.01");
    tvtest::WriteBytes(old, {1, 2, 3});
    SetAge(old, kToday, c.age);
    const std::vector<std::string> removed = RemoveOldBackups(dir_.path(), kToday, c.hold);
    EXPECT_EQ(!Exists(old), c.removed);
    // RemoveOldBackups returns what it removed: here one entry for the one file.
    EXPECT_EQ(removed.size(), c.removed ? 1u : 0u);
    ::unlink(old.c_str());
  }
  EXPECT_TRUE(NewestGoodBackupSet(dir_.path()));
}

TEST_F(Removal, NeverRemovesTheNewestGoodSetHoweverOld) {
  GoodSet({2026, 10, 1}, 73);
  GoodSet({2026, 11, 1}, 42);  // newest good
  // A newer set that failed does not take its place.
  FlipByte(Path("tips.dbt"), tvtest::FirstMemoBlockOffset(Path("tips.dbt")));
  // The set of 2026.12.01 is the newest by date but failed, because the source memo was damaged
  // before it was written.
  ASSERT_EQ(WriteSet(dir_.path(), {2026, 12, 1}, kTips), SetState::Failed);
  for (const Member& m : kMembers) SetAge(Copy(m.stem, {2026, 12, 1}), kToday, 40);

  // With 30 days to hold, the copies 73 and 40 days old go, while those 42 days old stay because
  // they form the newest good set.
  RemoveOldBackups(dir_.path(), kToday, 30);
  for (const Member& m : kMembers) {
    EXPECT_FALSE(Exists(Copy(m.stem, {2026, 10, 1})));
    EXPECT_TRUE(Exists(Copy(m.stem, {2026, 11, 1})));
    EXPECT_FALSE(Exists(Copy(m.stem, {2026, 12, 1})));
  }
  // Removing a set also removes its check file.
  EXPECT_FALSE(Exists(Path(CheckFileName("2026.10.01"))));
  const std::optional<SetInfo> newest = NewestGoodBackupSet(dir_.path());
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->suffix, "2026.11.01");
}

TEST_F(Removal, WithoutAGoodSetNothingIsRemoved) {
  const std::string only = Path("tips.dbf.2026.01.01");
  tvtest::WriteBytes(only, {1, 2, 3});
  SetAge(only, kToday, 300);
  // The file is 300 days old, but no good set exists, so nothing may be removed.
  EXPECT_TRUE(RemoveOldBackups(dir_.path(), kToday, 30).empty());
  EXPECT_TRUE(Exists(only));
}

}  // namespace
}  // namespace tv::backup
