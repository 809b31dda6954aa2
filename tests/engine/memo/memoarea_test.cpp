// Memo fields of open tables: streams on the current record, PackMemoFile
// (including failures at its rename and flush), Locate on memo text and the
// tables of other programs.
#include "memo/memoarea.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "common/fixtures.h"
#include "common/io_fault.h"
#include "common/temp_dir.h"
#include "dbf/dbf_file.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "io/file.h"
#include "memo_testutil.h"

namespace tv {
namespace {

using memotest::Fixture;
using memotest::ReadAll;
using testkit::IoFault;
using testkit::ScopedIoFault;
using testkit::TempDir;

constexpr int kText = 2;  // the memo field of the test table

class MemoAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Errors are kept instead of reported at once, so each test can read Code and Detail after a
    // failing call.
    Eng().errors.SetReportAtOnce(false);
    table_ = dir_ / "tips.dbf";
    ASSERT_TRUE(CreateDbf(table_, 2, {{"NAME", 'C', 10, 0}, {"TEXT", 'M', 10, 0}})) << Eng().errors.Detail();
    // Whichever case of the memo file's extension CreateDbf produced, access picks the name that
    // exists, so memo_ points at the real file on a case-sensitive file system.
    memo_ = dir_ / (access((dir_ / "tips.dbt").c_str(), F_OK) == 0 ? "tips.dbt" : "tips.DBT");
    ASSERT_TRUE(Use(table_ + " EXCLUSIVE")) << Eng().errors.Detail();
  }
  // TearDown runs before the members are destroyed, so every table and memo file is closed before
  // the scratch directory and the engine go.
  void TearDown() override { CloseAllAreas(); }

  // Appends a record whose memo is `text`.
  void Add(const std::string& text, bool oem = false) {
    ASSERT_TRUE(ClearRecord());
    ASSERT_TRUE(Append());
    ASSERT_TRUE(WriteMemoText(kText, oem, text)) << Eng().errors.Detail();
    ASSERT_TRUE(Replace()) << Eng().errors.Detail();
  }
  // EXPECT rather than ASSERT, since ASSERT can only return from a function that returns void.
  std::string Text(std::int32_t rec, bool oem = false) {
    EXPECT_TRUE(Go(rec));
    std::string text;
    EXPECT_TRUE(ReadMemoText(kText, oem, text)) << Eng().errors.Detail();
    return text;
  }
  // Peek gives the raw ten-character field: the memo's block number, right-aligned, or 0 for no
  // memo.
  std::string Ref(std::int32_t rec) { return Peek(kText, rec); }

  ScopedEngine engine_;
  TempDir dir_;
  std::string table_, memo_;
};

TEST_F(MemoAreaTest, NewTableHasAnEmptyMemoFile) {
  const unsigned char header[24] = {1, 0, 0, 0, 0, 0, 0, 0, 't', 'i', 'p', 's',
                                    0, 0, 0, 0, 0, 0, 2, 1, 0,   2,   0,   0};
  // Comparing the whole file checks that a new memo file holds these 24 header bytes and nothing
  // after them.
  EXPECT_EQ(ReadAll(memo_), std::string(reinterpret_cast<const char*>(header), 24));
}

TEST_F(MemoAreaTest, WritesReadsAndEmptiesMemoFields) {
  Add("first");
  // 504 text bytes plus the 8-byte block header fill one 512-byte block exactly; 505 spill one
  // byte into the next block.
  Add(std::string(504, 'x'));
  Add(std::string(505, 'y'));
  EXPECT_EQ(Ref(1), "         1");
  EXPECT_EQ(Ref(2), "         2");
  EXPECT_EQ(Ref(3), "         3");
  // Block 0 is the header and blocks 1 and 2 hold the first two memos; the third memo's 513 bytes
  // start at block 3 and end one byte into block 4, giving 4 × 512 + 1.
  EXPECT_EQ(ReadAll(memo_).size(), 4u * 512 + 1);  // the 505-byte memo takes two blocks
  EXPECT_EQ(Text(3), std::string(505, 'y'));

  ASSERT_TRUE(Go(1));
  ASSERT_TRUE(WriteMemoText(kText, false, ""));  // an empty text empties the field
  ASSERT_TRUE(Replace());
  EXPECT_EQ(Ref(1), "         0");
  EXPECT_EQ(Text(1), "");
}

TEST_F(MemoAreaTest, StreamsSeekAndReportTheirBlock) {
  Add("");
  ASSERT_TRUE(CreateBlobStream(kText, MemoMode::kWrite, false));
  EXPECT_EQ(WriteBlobStream("hello world", 11), 11);
  EXPECT_EQ(SeekBlobStream(0, MemoSeek::kEnd), 11);
  std::uint64_t block = 0;
  ASSERT_TRUE(DestroyBlobStream(&block));
  EXPECT_EQ(block, 2u);  // block 1 holds the placeholder of the empty memo
  // The stream's block reaches the record only through Replace; the read stream opened after it
  // finds the 11 bytes.
  ASSERT_TRUE(Replace());
  ASSERT_TRUE(CreateBlobStream(kText, MemoMode::kRead, false));
  // Five bytes back from the end of 11 is position 6, where "world" starts.
  EXPECT_EQ(SeekBlobStream(-5, MemoSeek::kEnd), 6);
  char buf[16];
  EXPECT_EQ(ReadBlobStream(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  // A position before the start is refused: the seek returns -1 and leaves error 220.
  EXPECT_EQ(SeekBlobStream(-1, MemoSeek::kBegin), -1);
  EXPECT_EQ(Eng().errors.Code(), 220);
  EXPECT_TRUE(DestroyBlobStream());
}

TEST_F(MemoAreaTest, OemTableStoresShortTextsInTheOemCodePage) {
  const std::string text =
      "Gr\xFC\xDF"
      "e, caf\xE9";
  Add(text, true);
  // The stored text starts at 512 + 8, after the header block and the first memo's 8-byte block
  // header.
  EXPECT_EQ(ReadAll(memo_).substr(512 + 8, text.size()), AnsiToOem(text));
  EXPECT_EQ(Text(1, true), text);
}

TEST_F(MemoAreaTest, PackKeepsEveryReferencedMemoOnce) {
  Add("one");
  Add("two, first version");
  ASSERT_TRUE(WriteMemoText(kText, false, "two"));  // the record now refers to the second memo
  ASSERT_TRUE(Replace());
  Add(std::string(40000, 'z'));
  Add("deleted but kept");
  ASSERT_TRUE(DeleteRec());
  Add("");
  ASSERT_TRUE(FlushDbf());
  EXPECT_EQ(Ref(2), "         3");

  ASSERT_TRUE(PackMemoFile()) << Eng().errors.Detail();
  // Record 2's superseded first version is not copied, so the memos after it each move up: record
  // 3's memo from block 4 to 3 and record 4's to 82.
  EXPECT_EQ(Ref(1), "         1");
  EXPECT_EQ(Ref(2), "         2");
  EXPECT_EQ(Ref(3), "         3");
  EXPECT_EQ(Ref(4), "        82");  // 40008 bytes take 79 blocks
  // Record 5's empty memo gets no block in the packed file.
  EXPECT_EQ(Ref(5), "         0");
  std::string raw = ReadAll(memo_);
  // The last memo starts at block 82 and ends after its 8 header bytes and 16 text bytes; the file
  // is not padded to a whole block.
  EXPECT_EQ(raw.size(), 82u * 512 + 8 + 16);
  EXPECT_EQ(raw.substr(0, 4), std::string("\x53\0\0\0", 4));  // 83 blocks
  EXPECT_EQ(Text(1), "one");
  EXPECT_EQ(Text(2), "two");
  EXPECT_EQ(Text(3), std::string(40000, 'z'));
  EXPECT_EQ(Text(4), "deleted but kept");
  // tips.$$$, the new file the failure cases below fault, is gone after a successful pack.
  EXPECT_FALSE(access((dir_ / "tips.$$$").c_str(), F_OK) == 0);

  // The table keeps what pack wrote after it is closed and reopened.
  CloseAllAreas();
  ASSERT_TRUE(Use(table_ + " EXCLUSIVE"));
  EXPECT_EQ(Text(4), "deleted but kept");
}

// A dBASE III memo file: the first memo goes over the header's 0x1A, and a
// memo that another program wrote without block header is copied as its
// text up to the 0x1A, then 1A 1A.
TEST_F(MemoAreaTest, PackCopiesDbase3Memos) {
  CloseAllAreas();
  Eng().dbf.table_kind = 0x83;
  const std::string table = dir_ / "old.dbf", memo = dir_ / "old.dbt";
  ASSERT_TRUE(CreateDbf(table, 2, {{"NAME", 'C', 10, 0}, {"TEXT", 'M', 10, 0}})) << Eng().errors.Detail();
  ASSERT_TRUE(Use(table + " EXCLUSIVE")) << Eng().errors.Detail();
  Add("dropped");
  Add("kept");
  Add("");
  ASSERT_TRUE(Go(1));
  ASSERT_TRUE(WriteMemoText(kText, false, "first"));
  ASSERT_TRUE(Replace());
  // Record 3 refers to a memo without block header after the last one.
  CloseAllAreas();
  // Rounding the file's size up to whole blocks gives the first block past its end, so the patched
  // text starts on a block boundary.
  const std::size_t block = (ReadAll(memo).size() + 511) / 512;
  // The 15 bytes are "plain text", its 0x1A and 4 more bytes that a read must not return.
  memotest::Patch(memo, static_cast<long>(block * 512),
                  std::string("plain text\x1A"
                              "rest",
                              15));
  ASSERT_TRUE(Use(table + " EXCLUSIVE"));
  // The reference is written straight into record 3's field, so no block header is ever written
  // for this memo.
  ASSERT_TRUE(Poke(kText, 3, FormatMemoRef(block)));
  EXPECT_EQ(Text(3), "plain text");

  ASSERT_TRUE(PackMemoFile()) << Eng().errors.Detail();
  EXPECT_EQ(Ref(1), "         1");
  EXPECT_EQ(Ref(2), "         2");
  EXPECT_EQ(Ref(3), "         3");
  const std::string raw = ReadAll(memo);
  EXPECT_EQ(raw.substr(0, 4), std::string("\x04\0\0\0", 4));
  // Each copied memo gets an 8-byte header whose length counts header and text: 0x0D is 8 + 5 for
  // "first", 0x0C is 8 + 4 for "kept"; the 499 and 500 zeros fill each to 512.
  EXPECT_EQ(raw.substr(512), std::string("\xFF\xFF\x08\x00\x0D\0\0\0first", 13) + std::string(499, '\0') +
                                 std::string("\xFF\xFF\x08\x00\x0C\0\0\0kept", 12) + std::string(500, '\0') +
                                 "plain text\x1A\x1A");
  EXPECT_EQ(Text(1), "first");
  EXPECT_EQ(Text(2), "kept");
  EXPECT_EQ(Text(3), "plain text");
}

TEST_F(MemoAreaTest, FailedPackLeavesTheOldFilesUsable) {
  Add("alpha");
  Add("beta, replaced");
  ASSERT_TRUE(WriteMemoText(kText, false, "beta"));
  ASSERT_TRUE(Replace());
  ASSERT_TRUE(FlushDbf());
  const std::string memo_before = ReadAll(memo_);
  const std::string table_before = ReadAll(table_);
  struct Case {
    const char* name;
    IoOp op;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"rename of the new file", IoOp::kRename, dir_ / "tips.$$$"},
      {"flush of the new file", IoOp::kSync, dir_ / "tips.$$$"},
      {"write of the new file", IoOp::kWrite, dir_ / "tips.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The fault lasts only for this scope, so the checks below and the final pack run without
      // it.
      ScopedIoFault fault(IoFault::Of(c.op).In(c.path));
      EXPECT_FALSE(PackMemoFile());
    }
    EXPECT_NE(Eng().errors.Code(), 0);
    // A failure at any of the three steps leaves both files byte for byte as they were before the
    // pack.
    EXPECT_EQ(ReadAll(memo_), memo_before);
    EXPECT_EQ(ReadAll(table_), table_before);
    EXPECT_NE(access((dir_ / "tips.$$$").c_str(), F_OK), 0);
    EXPECT_EQ(Text(1), "alpha");
    EXPECT_EQ(Text(2), "beta");
  }
  ASSERT_TRUE(PackMemoFile());  // and a later pack succeeds
  EXPECT_EQ(Text(2), "beta");
  // The pack drops the superseded "beta, replaced", so "beta" moves up to block 2.
  EXPECT_EQ(Ref(2), "         2");
}

TEST_F(MemoAreaTest, DamagedReferencesAreReportedNotRead) {
  Add("good");
  Add("other");
  ASSERT_TRUE(FlushDbf());
  // Block 99 lies far past the end of this three-block memo file.
  ASSERT_TRUE(Poke(kText, 2, "        99"));
  ASSERT_TRUE(Go(2));
  std::string text;
  EXPECT_FALSE(ReadMemoText(kText, false, text));
  EXPECT_EQ(Eng().errors.Code(), 1003);
  EXPECT_EQ(Eng().errors.Detail(), "99 " + memo_ + " Record # 2 [CreateBlobDescriptor]");

  const std::string memo_before = ReadAll(memo_);
  // The pack stops at the bad reference and names its block and record instead of writing a new
  // file.
  EXPECT_FALSE(PackMemoFile());
  EXPECT_EQ(Eng().errors.Code(), 1003);
  EXPECT_EQ(Eng().errors.Detail(), memo_ + " Memo block # 99 Record # 2 [PackMemo]");
  EXPECT_EQ(ReadAll(memo_), memo_before);
  EXPECT_EQ(Text(1), "good");

  // A reference that is not a number is rejected with the same code.
  ASSERT_TRUE(Poke(kText, 2, "  12ab    "));
  ASSERT_TRUE(Go(2));
  EXPECT_FALSE(ReadMemoText(kText, false, text));
  EXPECT_EQ(Eng().errors.Code(), 1003);
}

TEST_F(MemoAreaTest, LocateSearchesMemoLines) {
  Add("nothing here");
  Add("first line\r\nthe needle is here\r\nlast");
  Add("needle too");
  ASSERT_TRUE(Locate("TEXT", "needle"));  // a line that starts with it
  EXPECT_EQ(RecNo(), 2);
  // Continue resumes the same search after the found record.
  ASSERT_TRUE(Continue());
  EXPECT_EQ(RecNo(), 3);
}

TEST_F(MemoAreaTest, TableWithoutMemoFileRefusesMemoOperations) {
  ASSERT_TRUE(CreateDbf(dir_ / "plain.dbf", 1, {{"NAME", 'C', 10, 0}}));
  ASSERT_TRUE(Use(dir_ / "plain.dbf EXCLUSIVE"));
  // Field 1 of this table is a character field, and the table has no memo file.
  EXPECT_FALSE(CreateBlobStream(1, MemoMode::kRead, false));
  EXPECT_EQ(Eng().errors.Code(), 1019);
  EXPECT_EQ(Eng().errors.Detail(), "PLAIN No Memo Field [CreateBlobStream]");
  EXPECT_FALSE(PackMemoFile());
  EXPECT_EQ(Eng().errors.Detail(), "PLAIN No Memo Field [PackMemofile]");
}

TEST_F(MemoAreaTest, TableWhoseMemoFileWouldNotOpenRefusesMemoOperations) {
  Add("alpha");
  CloseAllAreas();
  ASSERT_EQ(unlink(memo_.c_str()), 0);
  EXPECT_FALSE(Use(table_ + " EXCLUSIVE"));
  EXPECT_NE(Eng().errors.Detail().find("Problem opening memo file"), std::string::npos);
  // The table stays open, without its memo file.
  std::string text;
  // Pack's failure carries the same PackMemofile tag as PackMemoFile's.
  const std::vector<std::pair<std::string, std::function<bool()>>> operations = {
      {"CreateBlobStream", [&] { return ReadMemoText(kText, false, text); }},
      {"Locate", [] { return Locate("TEXT", "alpha"); }},
      {"PackMemofile", [] { return PackMemoFile(); }},
      {"PackMemofile", [] { return Pack(); }},
  };
  for (const auto& [operation, run] : operations) {
    SCOPED_TRACE(operation);
    EXPECT_FALSE(run());
    EXPECT_EQ(Eng().errors.Code(), 1019);
    EXPECT_EQ(Eng().errors.Detail(), "TIPS No Memo Field [" + operation + "]");
  }
  // The area still closes normally after the failed open.
  EXPECT_TRUE(CloseArea());
}

TEST(MemoAreaFixtures, ReadsMemoFieldsOfOtherPrograms) {
  TV_SKIP_WITHOUT_FIXTURES();
  ScopedEngine engine;
  Eng().errors.SetReportAtOnce(false);
  UseOptions read_only;
  read_only.read_only = true;
  // The fixtures are opened read-only, so the shared files are never changed.
  ASSERT_TRUE(Use(Fixture("infused-dbf/dbase_8b.dbf"), nullptr, 0, read_only)) << Eng().errors.Detail();
  std::string text;
  ASSERT_TRUE(Go(2));
  ASSERT_TRUE(ReadMemoText(6, false, text));
  EXPECT_EQ(text, "Second memo");
  ASSERT_TRUE(Go(10));  // blank field: no memo
  ASSERT_TRUE(ReadMemoText(6, false, text));
  EXPECT_EQ(text, "");

  ASSERT_TRUE(Use(Fixture("php-xbase/dBaseIV.dbf"), nullptr, 0, read_only)) << Eng().errors.Detail();
  ASSERT_TRUE(Go(3));
  // The image memo is read as stored, 187811 bytes that begin with the PNG signature.
  ASSERT_TRUE(ReadMemoText(FieldNo("IMAGE"), true, text));
  EXPECT_EQ(text.size(), 187811u);
  EXPECT_EQ(text.substr(0, 4), "\x89PNG");

  ASSERT_TRUE(Use(Fixture("infused-dbf/dbase_83.dbf"), nullptr, 0, read_only)) << Eng().errors.Detail();
  ASSERT_TRUE(Go(1));
  ASSERT_TRUE(ReadMemoText(FieldNo("DESC"), false, text));
  // 524 bytes are more than one 512-byte block, so the read goes on past the first block.
  EXPECT_EQ(text.size(), 524u);
  CloseAllAreas();
}

}  // namespace
}  // namespace tv
