// Pack and PackMemoFile stopped at any step: the table on disk is the old one
// or the packed one, the memo texts stay with their records, and the next
// open (and pack) puts everything right.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/io_fault.h"
#include "common/le_bytes.h"
#include "component/component_test_util.h"
#include "index/index_ops.h"
#include "memo/memoarea.h"

namespace tv::testing {
namespace {

using ByteVec = std::vector<unsigned char>;
using testkit::IoFault;
using testkit::Le16;
using testkit::Le32;
using testkit::ScopedIoFault;
using testkit::SetLe32;

class PackAtomicTest : public ComponentTest {
 protected:
  // The bytes an in-place pack leaves: the header with count and date, the
  // live records, 0x1A.
  static ByteVec Compacted(const ByteVec& b) {
    const std::size_t hl = Le16(b, 8), rl = Le16(b, 10);
    const std::size_t count = Le32(b, 4);
    ByteVec out(b.begin(), b.begin() + static_cast<long>(hl));
    std::uint32_t kept = 0;
    for (std::size_t r = 0; r < count; ++r) {
      const auto* rec = &b[hl + r * rl];
      if (rec[0] == '*') continue;
      out.insert(out.end(), rec, rec + rl);
      ++kept;
    }
    out[1] = 126, out[2] = 12, out[3] = 9;  // the fixed clock: 2026-12-09
    SetLe32(out, 4, kept);
    out.push_back(0x1A);
    return out;
  }

  // small.dbf with six records, those in `deleted` (1-based) marked.
  ByteVec SmallWithDeleted(const std::vector<int>& deleted) {
    MakeSmall("small.dbf", {"a", "b", "c", "d", "e", "f"});
    for (int r : deleted) {
      EXPECT_TRUE(Go(r));
      EXPECT_TRUE(DeleteRec());
    }
    EXPECT_TRUE(FlushDbf());
    return Bytes("small.dbf");
  }

  bool LeftOver() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().extension() == ".pack") return true;
    return false;
  }
};

TEST_F(PackAtomicTest, PackedFileHoldsExactlyTheCompactedBytes) {
  const std::vector<std::vector<int>> patterns = {{}, {1}, {3, 4}, {6}, {1, 3, 5}, {1, 2, 3, 4, 5, 6}};
  for (const auto& deleted : patterns) {
    SCOPED_TRACE(::testing::PrintToString(deleted));
    ByteVec before = SmallWithDeleted(deleted);
    ASSERT_TRUE(Pack()) << Message();
    EXPECT_EQ(RecCount(), 6 - static_cast<int>(deleted.size()));
    CloseAllAreas();
    EXPECT_EQ(Bytes("small.dbf"), Compacted(before));
    EXPECT_FALSE(LeftOver());
  }
}

TEST_F(PackAtomicTest, PackedTableKeepsItsLockPermissionsAndLink) {
  MakeSmall("real.dbf", {"a", "b", "c"});
  CloseAllAreas();
  std::filesystem::create_symlink(Path("real.dbf"), Path("small.dbf"));
  ::chmod(Path("real.dbf").c_str(), 0600);
  ASSERT_TRUE(Use(Path("small.dbf") + " EXCLUSIVE"));
  ASSERT_TRUE(Go(2) && DeleteRec());
  ASSERT_TRUE(Pack()) << Message();

  File other;
  ASSERT_TRUE(other.Open(Path("real.dbf"), File::Mode::kRead));
  EXPECT_FALSE(other.LockExclusive()) << "another program could take the packed table";
  struct stat st;
  ASSERT_EQ(::stat(Path("real.dbf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("small.dbf")));
  // The area goes on with the packed file: writes land in it.
  ASSERT_TRUE(Go(2));
  SetFieldText(1, "changed");
  ASSERT_TRUE(Replace() && FlushDbf());
  CloseAllAreas();
  ASSERT_TRUE(Use(Path("real.dbf")));
  EXPECT_EQ(RecCount(), 2);
  ASSERT_TRUE(Go(2));
  EXPECT_EQ(RTrim(GetFieldText(1)), "changed");
}

TEST_F(PackAtomicTest, PackStoppedAtAnyStepLeavesTheOldOrThePackedTable) {
  const ByteVec original = SmallWithDeleted({2, 5});
  const ByteVec packed = Compacted(original);
  CloseAllAreas();
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing I/O call " + std::to_string(n));
    WriteBytes("small.dbf", original);
    ASSERT_TRUE(Use(Path("small.dbf") + " EXCLUSIVE"));
    bool ok, hit;
    {
      ScopedIoFault fault(IoFault::Any().Nth(n));  // the n-th write, flush, truncate or rename
      ok = Pack();
      hit = fault.hit();
    }
    ByteVec now = Bytes("small.dbf");
    EXPECT_TRUE(now == original || now == packed);
    EXPECT_FALSE(LeftOver());
    if (!ok) {
      EXPECT_EQ(Code(), 31);  // the injected EIO: "General failure"
      // The area stays usable on whichever file is in place.
      EXPECT_TRUE(GoTop()) << Message();
      EXPECT_EQ(RecCount(), now == original ? 6 : 4);
    }
    CloseAllAreas();
    EXPECT_TRUE(Bytes("small.dbf") == original || Bytes("small.dbf") == packed);
    if (!hit) {
      EXPECT_TRUE(ok);
      break;
    }
  }
}

class MemoPackRepairTest : public PackAtomicTest {
 protected:
  // name C 10, info M; record i holds texts_[i], some written twice so that
  // the pack moves every memo.
  void MakeMemoTable() {
    ASSERT_TRUE(CreateDbf(Path("m.dbf"), 2, {{"name", 'C', 10, 0}, {"info", 'M', 10, 0}}));
    ASSERT_TRUE(Use(Path("m.dbf") + " EXCLUSIVE"));
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      ClearRecord();
      SetFieldText(1, "r" + std::to_string(i + 1));
      ASSERT_TRUE(Append());
      if (i % 2 == 0) {
        ASSERT_TRUE(WriteMemoText(2, false, "first draft of " + std::to_string(i)));
      }
      ASSERT_TRUE(WriteMemoText(2, false, texts_[i])) << Message();
      ASSERT_TRUE(Replace()) << Message();
    }
    ASSERT_TRUE(FlushDbf());
    CloseAllAreas();
  }
  void ExpectTexts() {
    ASSERT_EQ(RecCount(), static_cast<int>(texts_.size()));
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      ASSERT_TRUE(Go(static_cast<int>(i) + 1));
      std::string text;
      ASSERT_TRUE(ReadMemoText(2, false, text)) << Message();
      EXPECT_EQ(text, texts_[i]) << "record " << i + 1;
    }
  }
  ByteVec MarkBytes() {
    ByteVec b = Bytes("m.dbt");
    return ByteVec(b.begin() + 4, b.begin() + 8);
  }

  std::vector<std::string> texts_ = {
      "short", "",    std::string(504, 'x'), std::string(505, 'y'), "caf\xE9 " + std::string(1500, 'z'),
      "",      "last"};
};

TEST_F(MemoPackRepairTest, MemoPackStoppedAtAnyStepIsCompletedAtTheNextOpen) {
  MakeMemoTable();
  const ByteVec dbf = Bytes("m.dbf"), dbt = Bytes("m.dbt");
  int repaired = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing I/O call " + std::to_string(n));
    WriteBytes("m.dbf", dbf);
    WriteBytes("m.dbt", dbt);
    ASSERT_TRUE(Use(Path("m.dbf") + " EXCLUSIVE"));
    bool ok, hit;
    {
      ScopedIoFault fault(IoFault::Any().Nth(n));
      ok = PackMemoFile();
      hit = fault.hit();
    }
    CloseAllAreas();
    if (MarkBytes() != ByteVec(4, 0)) ++repaired;
    ASSERT_TRUE(Use(Path("m.dbf") + " EXCLUSIVE")) << Message();
    ExpectTexts();
    EXPECT_EQ(MarkBytes(), ByteVec(4, 0));
    CloseAllAreas();
    if (!hit) {
      ASSERT_TRUE(ok);
      break;
    }
  }
  EXPECT_GE(repaired, 3) << "stops between the rename and the last number were tried";
  // A repaired table reads the same as one packed without a stop.
  const ByteVec repaired_dbt = Bytes("m.dbt");
  ASSERT_TRUE(Use(Path("m.dbf") + " EXCLUSIVE"));
  ASSERT_TRUE(PackMemoFile());
  CloseAllAreas();
  EXPECT_EQ(Bytes("m.dbt"), repaired_dbt);
}

TEST_F(MemoPackRepairTest, MarkOnAFileItDoesNotDescribeIsRefused) {
  MakeMemoTable();  // not packed: the first drafts lie between the memos
  const ByteVec dbf = Bytes("m.dbf");
  ByteVec dbt = Bytes("m.dbt");
  std::copy_n("TVPK", 4, dbt.begin() + 4);
  WriteBytes("m.dbt", dbt);
  EXPECT_FALSE(Use(Path("m.dbf") + " EXCLUSIVE"));
  EXPECT_EQ(Code(), 1003);
  EXPECT_NE(Message().find("Problem opening memo file"), std::string::npos);
  EXPECT_EQ(Bytes("m.dbf"), dbf);
  // Read-only opens never write: the table opens as it is.
  Eng().errors.ResetCode();
  UseOptions ro;
  ro.read_only = true;
  EXPECT_TRUE(Use(Path("m.dbf"), nullptr, 0, ro)) << Message();
}

TEST_F(PackAtomicTest, IndexLeftBehindByAPackIsRebuiltByTheNextPackEvenWhenEmpty) {
  TTzDbf tips("tips");
  ConfigureEntryTable(tips);
  tips.Open();
  for (int id = 1; id <= 3; ++id) {
    ASSERT_TRUE(tips.AppendBlank());
    tips.ReplaceInt("nodeid", id);
    tips.ReplaceStr("keywords", "k" + std::to_string(id));
    ASSERT_TRUE(tips.ReplaceRec() && tips.FlushDbf());
  }
  for (int id = 1; id <= 3; ++id) {
    tips.GoTop();
    ASSERT_TRUE(tips.DeleteRec() && tips.FlushDbf());
  }
  {
    // The table is packed, the index rebuild fails: the old entries stay.
    ScopedIoFault fault(IoFault::Any().In(".mdx").Nth(1));
    EXPECT_FALSE(tips.Pack());
  }
  tips.Close();
  tips.Open();
  EXPECT_EQ(tips.RecCount(), 0);
  ASSERT_TRUE(tips.Pack()) << Message();
  Select(tips.Area());
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(problems)) << Message();
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace tv::testing
