// The memo file layer: headers as created, reading other programs' memo files,
// appending memos, the OEM rule and damaged references.
#include "memo/memofile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "common/fixtures.h"
#include "common/io_fault.h"
#include "common/temp_dir.h"
#include "engine.h"
#include "io/file.h"
#include "memo/memorenumber.h"
#include "memo/memostream.h"
#include "memo/memotext.h"
#include "memo_testutil.h"

namespace tv {
namespace {

using memotest::Fixture;
using memotest::ReadAll;
using testkit::IoFault;
using testkit::ScopedIoFault;
using testkit::TempDir;

class MemoFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }

  // Reads a whole memo through a read stream, in pieces of `piece` bytes.
  std::string ReadMemo(MemoFile& file, std::uint64_t block, bool oem = false, std::size_t piece = 1 << 20) {
    MemoStream s;
    EXPECT_TRUE(s.OpenRead(file, block, 1, oem)) << Eng().errors.Detail();
    std::string out, buf(piece, '\0');
    for (;;) {
      std::int64_t got = s.Read(buf.data(), buf.size());
      EXPECT_GE(got, 0) << Eng().errors.Detail();
      if (got <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(got));
    }
    s.Destroy();
    return out;
  }

  // Appends one memo; returns its first block (0 when nothing was kept).
  std::uint64_t WriteMemo(MemoFile& file, const std::string& text, bool oem = false,
                          std::size_t piece = 1 << 20) {
    MemoStream s;
    std::uint64_t block = 0;
    EXPECT_TRUE(s.OpenWrite(file, oem, block)) << Eng().errors.Detail();
    for (std::size_t at = 0; at < text.size(); at += piece) {
      std::size_t n = std::min(piece, text.size() - at);
      EXPECT_EQ(s.Write(text.data() + at, n), static_cast<std::int64_t>(n));
    }
    bool kept = false;
    EXPECT_TRUE(s.Destroy(&kept));
    return kept ? block : 0;
  }

  ScopedEngine engine_;
  TempDir dir_;
};

TEST_F(MemoFileTest, NewFilesHaveTheHeaderOfTheirKind) {
  ASSERT_TRUE(CreateMemoFile(dir_ / "tips", 0x8B, 512, "CreateDbf()"));  // extension added
  const unsigned char dbase4[24] = {1, 0, 0, 0, 0, 0, 0, 0, 't', 'i', 'p', 's',
                                    0, 0, 0, 0, 0, 0, 2, 1, 0,   2,   0,   0};
  EXPECT_EQ(ReadAll(dir_ / "tips.DBT"), std::string(reinterpret_cast<const char*>(dbase4), 24));

  ASSERT_TRUE(CreateMemoFile(dir_ / "averylongname.dbt", 0x8B, 0, "CreateMemofile()"));
  EXPECT_EQ(ReadAll(dir_ / "averylongname.dbt").substr(8, 8), "averylon");

  ASSERT_TRUE(CreateMemoFile(dir_ / "old.dbt", 0x83, 512, "CreateDbf()"));
  std::string d3 = ReadAll(dir_ / "old.dbt");
  EXPECT_EQ(d3, std::string("\x01\0\0\0", 4) + std::string(508, '\0') + "\x1A");

  ASSERT_TRUE(CreateMemoFile(dir_ / "fox", 0xF5, 64, "CreateDbf()"));
  std::string fox = ReadAll(dir_ / "fox.FPT");
  ASSERT_EQ(fox.size(), 512u);
  EXPECT_EQ(fox.substr(0, 8), std::string("\0\0\0\x08\0\0\0\x40", 8));  // 511 / 64 + 1 = 8 blocks

  EXPECT_FALSE(CreateMemoFile(dir_ / "missing/dir/x.dbt", 0x8B, 512, "CreateDbf()"));
  EXPECT_EQ(Eng().errors.Code(), 2);
  EXPECT_EQ(Eng().errors.Detail(),
            "Cannot create memo file " + (dir_ / "missing/dir/x.dbt") + " [CreateDbf()]");
}

TEST_F(MemoFileTest, MemoPathFollowsTableKindAndCase) {
  EXPECT_EQ(MemoPathForTable("/d/tips.dbf", 0x8B), "/d/tips.dbt");
  EXPECT_EQ(MemoPathForTable("/d/TIPS.DBF", 0x83), "/d/TIPS.DBT");
  EXPECT_EQ(MemoPathForTable("/d.x/FOX.DBF", 0xF5), "/d.x/FOX.FPT");
  std::uint64_t b = 9;
  EXPECT_TRUE(ParseMemoRef("          ", b));
  EXPECT_EQ(b, 0u);
  EXPECT_TRUE(ParseMemoRef("       247", b));
  EXPECT_EQ(b, 247u);
  EXPECT_FALSE(ParseMemoRef("   12x    ", b));
  EXPECT_EQ(FormatMemoRef(58), "        58");
}

TEST_F(MemoFileTest, ReadsDbase4MemosOfOtherPrograms) {
  TV_SKIP_WITHOUT_FIXTURES();
  MemoFile small;
  ASSERT_TRUE(small.Open(Fixture("infused-dbf/dbase_8b.dbt"), 0x8B, false));
  EXPECT_EQ(small.block_size(), 512u);
  EXPECT_EQ(ReadMemo(small, 1), "First memo\r\n");  // the bytes after it are not part of it
  EXPECT_EQ(ReadMemo(small, 0), "");

  MemoFile images;
  ASSERT_TRUE(images.Open(Fixture("php-xbase/dBaseIV.dbt"), 0x8B, false));
  std::string raw = ReadAll(Fixture("php-xbase/dBaseIV.dbt"));
  // A PNG of 187811 bytes with 0x1A and 0x1F in it: read by its length, never
  // translated (binary), whatever the piece size.
  for (std::size_t piece : {std::size_t{1} << 20, std::size_t{1000}}) {
    std::string png = ReadMemo(images, 250, true, piece);
    ASSERT_EQ(png.size(), 187811u);
    EXPECT_EQ(png, raw.substr(250 * 512 + 8, 187811));
  }
}

TEST_F(MemoFileTest, ReadsDbase3MemosUpToTheir1A) {
  TV_SKIP_WITHOUT_FIXTURES();
  MemoFile f;
  ASSERT_TRUE(f.Open(Fixture("infused-dbf/dbase_83.dbt"), 0x83, false));
  std::string raw = ReadAll(Fixture("infused-dbf/dbase_83.dbt"));
  std::string first = ReadMemo(f, 1, false, 100);  // spans two blocks
  EXPECT_EQ(first.size(), 524u);
  EXPECT_EQ(first, raw.substr(512, 524));
  EXPECT_EQ(ReadMemo(f, 3).size(), 1268u);

  MemoStream s;
  ASSERT_TRUE(s.OpenRead(f, 1, 1, false));
  EXPECT_EQ(s.length(), -1);
  EXPECT_EQ(s.Seek(-10, MemoSeek::kEnd), 514);  // reads through to the 0x1A first
  char tail[32];
  EXPECT_EQ(s.Read(tail, sizeof tail), 10);
  EXPECT_EQ(std::string(tail, 10), raw.substr(512 + 514, 10));
  s.Destroy();

  // Binary memos of a dBASE III file stop at their first 0x1A.
  MemoFile bin;
  ASSERT_TRUE(bin.Open(Fixture("php-xbase/dBaseIII.dbt"), 0x83, false));
  EXPECT_EQ(ReadMemo(bin, 4).size(), 53u);
}

TEST_F(MemoFileTest, AppendsMemosOnBlockBoundaries) {
  ASSERT_TRUE(CreateMemoFile(dir_ / "t.dbt", 0x8B, 512, "CreateDbf()"));
  MemoFile f;
  ASSERT_TRUE(f.Open(dir_ / "t.dbt", 0x8B, true));
  const std::string path = dir_ / "t.dbt";

  EXPECT_EQ(WriteMemo(f, std::string(504, 'a')), 1u);  // 8 + 504 = one block
  EXPECT_EQ(ReadAll(path).size(), 1024u);
  EXPECT_EQ(WriteMemo(f, std::string(505, 'b')), 2u);  // 505 spills into a second block
  EXPECT_EQ(ReadAll(path).size(), 1024u + 513u);
  EXPECT_EQ(WriteMemo(f, "c"), 4u);
  std::string raw = ReadAll(path);
  EXPECT_EQ(raw.substr(0, 4), std::string("\x05\0\0\0", 4));  // blocks covered
  EXPECT_EQ(raw.substr(512, 8), std::string("\xFF\xFF\x08\x00\x00\x02\x00\x00", 8));
  EXPECT_EQ(raw.substr(1024, 8), std::string("\xFF\xFF\x08\x00\x01\x02\x00\x00", 8));
  EXPECT_EQ(raw.substr(2048, 9), std::string("\xFF\xFF\x08\x00\x09\x00\x00\x00"
                                             "c",
                                             9));
  EXPECT_EQ(ReadMemo(f, 2), std::string(505, 'b'));

  // Nothing written: no memo, the placeholder stays and the next write pads past it.
  EXPECT_EQ(WriteMemo(f, ""), 0u);
  EXPECT_EQ(ReadAll(path).substr(2560), "\xFF\xFF\xFF\x7F");
  EXPECT_EQ(WriteMemo(f, "d"), 6u);
}

TEST_F(MemoFileTest, FirstDbase3MemoGoesOverTheHeaders1A) {
  ASSERT_TRUE(CreateMemoFile(dir_ / "t.dbt", 0x83, 512, "CreateDbf()"));
  MemoFile f;
  ASSERT_TRUE(f.Open(dir_ / "t.dbt", 0x83, true));
  EXPECT_EQ(WriteMemo(f,
                      "abc\x1A"
                      "def"),
            1u);
  EXPECT_EQ(ReadMemo(f, 1),
            "abc\x1A"
            "def");  // read by its block header's length
}

TEST_F(MemoFileTest, OemTranslationDependsOnTheFirstChunk) {
  struct Case {
    const char* name;
    std::string text;
    bool first_chunk_translated;
  };
  std::string long_text(40000, 'x');
  long_text[35000] = '\xE9';  // é beyond the first chunk
  long_text[10] = '\xE9';
  const std::vector<Case> cases = {
      {"short accented", "caf\xE9 cr\xE8me\r\n", true},
      {"control byte", "caf\xE9\x01", false},
      {"control byte far in", std::string(200, 'a') + "\xE9\x01" + std::string(100, 'b'), false},
      {"pilcrow and section bytes", "a\x14 b\x15 c\x0F\r\n", true},
      {"plain ASCII", "plain text\r\n\tline two", true},
      {"long accented", long_text, true},
  };
  ASSERT_TRUE(CreateMemoFile(dir_ / "t.dbt", 0x8B, 512, "CreateDbf()"));
  MemoFile f;
  ASSERT_TRUE(f.Open(dir_ / "t.dbt", 0x8B, true));
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + " piece " + std::to_string(piece));
      std::uint64_t block = WriteMemo(f, c.text, true, piece);
      std::string stored = ReadAll(dir_ / "t.dbt").substr(block * 512 + 8, c.text.size());
      std::string head = c.text.substr(0, kMemoChunk);
      EXPECT_EQ(stored.substr(0, kMemoChunk), c.first_chunk_translated ? AnsiToOem(head) : head);
      if (c.text.size() > kMemoChunk) {
        EXPECT_EQ(stored.substr(kMemoChunk), c.text.substr(kMemoChunk));
      }
      EXPECT_EQ(ReadMemo(f, block, true, piece), c.text);
    }
  }
  // A first chunk of plain ASCII settles as translated: a later write into it is translated.
  MemoStream s;
  std::uint64_t block = 0;
  ASSERT_TRUE(s.OpenWrite(f, true, block));
  EXPECT_EQ(s.Write("abc", 3), 3);
  EXPECT_EQ(s.Seek(0, MemoSeek::kBegin), 0);
  EXPECT_EQ(s.Write("\xE9", 1), 1);
  ASSERT_TRUE(s.Destroy());
  EXPECT_EQ(ReadAll(dir_ / "t.dbt").substr(block * 512 + 8), AnsiToOem("\xE9") + "bc");
  EXPECT_EQ(ReadMemo(f, block, true),
            "\xE9"
            "bc");
}

// Reads go through a read-ahead window and the file's size is kept: every
// read must still see what was written before it.
TEST_F(MemoFileTest, ReadsSeeEveryWriteBeforeThem) {
  const std::string path = dir_ / "t.dbt";
  ASSERT_TRUE(CreateMemoFile(path, 0x8B, 512, "CreateDbf()"));
  MemoFile f;
  ASSERT_TRUE(f.Open(path, 0x8B, true));
  const std::string a(700, 'a'), b = "bee";
  ASSERT_EQ(WriteMemo(f, a), 1u);
  EXPECT_EQ(ReadMemo(f, 1), a);  // the window now ends where the file did
  ASSERT_EQ(WriteMemo(f, b), 3u);
  EXPECT_EQ(ReadMemo(f, 3), b);
  EXPECT_EQ(ReadMemo(f, 1), a);

  // Written out of order: the data first, the block header over the placeholder last.
  MemoStream s;
  std::uint64_t block = 0;
  ASSERT_TRUE(s.OpenWrite(f, false, block));
  EXPECT_EQ(s.Write("hello world", 11), 11);
  EXPECT_EQ(s.Seek(0, MemoSeek::kBegin), 0);
  EXPECT_EQ(s.Write("J", 1), 1);
  ASSERT_TRUE(s.Destroy());
  EXPECT_EQ(block, 4u);
  EXPECT_EQ(ReadMemo(f, 4), "Jello world");
  EXPECT_EQ(ReadAll(path).substr(4 * 512), std::string("\xFF\xFF\x08\x00\x13\x00\x00\x00Jello world", 19));

  // A write inside the window: the unfinished-pack mark in the header block.
  EXPECT_FALSE(HasPackMark(f));
  ASSERT_TRUE(SetPackMark(f, true, "test"));
  EXPECT_TRUE(HasPackMark(f));
  ASSERT_TRUE(SetPackMark(f, false, "test"));
  EXPECT_FALSE(HasPackMark(f));
}

TEST_F(MemoFileTest, AFailedWriteLeavesTheFileEndToTheFile) {
  const std::string path = dir_ / "t.dbt";
  ASSERT_TRUE(CreateMemoFile(path, 0x8B, 512, "CreateDbf()"));
  MemoFile f;
  ASSERT_TRUE(f.Open(path, 0x8B, true));
  ASSERT_EQ(WriteMemo(f, "first"), 1u);
  {
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite).Error(ENOSPC));
    MemoStream s;
    std::uint64_t block = 0;
    ASSERT_TRUE(s.OpenWrite(f, false, block));
    EXPECT_EQ(s.Write(std::string(2000, 'x').data(), 2000), 2000);
    bool kept = true;
    EXPECT_FALSE(s.Destroy(&kept));
    EXPECT_FALSE(kept);
  }
  EXPECT_EQ(ReadAll(path).size(), 512u + 13u);
  EXPECT_EQ(WriteMemo(f, "second"), 2u) << "right after the first memo";
  EXPECT_EQ(ReadMemo(f, 2), "second");
}

// In a batch the memos are gathered and reach the file in large pieces,
// with no flush to disk and no next-free field until Flush; reads see every
// memo meanwhile. The file ends as the same memos written one by one leave it.
TEST_F(MemoFileTest, ABatchGathersMemosIntoTheSameFile) {
  std::vector<std::string> texts;  // over a megabyte: more than one gathered piece
  for (int i = 0; i < 40; ++i)
    texts.push_back(std::string(static_cast<std::size_t>(i * 2311 % 60000), static_cast<char>('a' + i % 26)));
  std::filesystem::create_directories(dir_ / "one");
  std::filesystem::create_directories(dir_ / "batch");
  const std::string one = dir_ / "one/t.dbt", batch = dir_ / "batch/t.dbt";
  ASSERT_TRUE(CreateMemoFile(one, 0x8B, 512, "CreateDbf()"));
  ASSERT_TRUE(CreateMemoFile(batch, 0x8B, 512, "CreateDbf()"));
  MemoFile a, b;
  ASSERT_TRUE(a.Open(one, 0x8B, true));
  ASSERT_TRUE(b.Open(batch, 0x8B, true));
  b.SetBatch(true);
  std::vector<std::uint64_t> blocks;
  {
    ScopedIoFault syncs(IoFault::Of(IoOp::kSync).In(batch).CountOnly());
    for (const std::string& text : texts) {
      // Long memos go in pieces: placeholder, data, block header last.
      const std::size_t piece = text.size() > kMemoChunk ? 10000 : std::size_t{1} << 20;
      const std::uint64_t block = WriteMemo(b, text, false, piece);
      ASSERT_EQ(block, WriteMemo(a, text, false, piece));
      blocks.push_back(block);
    }
    EXPECT_EQ(syncs.matched(), 0) << "no flush to disk before Flush";
    const std::string written = ReadAll(batch);
    EXPECT_LT(written.size(), ReadAll(one).size()) << "the last memos are still gathered";
    EXPECT_EQ(written.substr(0, 4), std::string("\x01\0\0\0", 4)) << "and the next-free field waits";
    for (std::size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(ReadMemo(b, blocks[i]), texts[i]) << "memo " << i;
    ASSERT_TRUE(b.Flush("test"));
    EXPECT_EQ(syncs.matched(), 1);
  }
  EXPECT_EQ(ReadAll(batch), ReadAll(one));
}

// A file opened without the exclusive lock may change under us: nothing of
// it is kept between calls.
TEST_F(MemoFileTest, ASharedFileSeesMemosOthersAppend) {
  const std::string path = dir_ / "t.dbt";
  ASSERT_TRUE(CreateMemoFile(path, 0x8B, 512, "CreateDbf()"));
  MemoFile shared, other;
  ASSERT_TRUE(shared.Open(path, 0x8B, false));
  ASSERT_TRUE(other.Open(path, 0x8B, false));
  ASSERT_EQ(WriteMemo(shared, "ours"), 1u);
  EXPECT_EQ(ReadMemo(shared, 1), "ours");
  ASSERT_EQ(WriteMemo(other, "theirs"), 2u);
  EXPECT_EQ(ReadMemo(shared, 2), "theirs");
  EXPECT_EQ(WriteMemo(shared, "ours again"), 3u);
}

TEST_F(MemoFileTest, DamagedReferencesAreRefused) {
  const std::string path = dir_ / "t.dbt";
  ASSERT_TRUE(CreateMemoFile(path, 0x8B, 512, "CreateDbf()"));
  {
    MemoFile f;
    ASSERT_TRUE(f.Open(path, 0x8B, true));
    ASSERT_EQ(WriteMemo(f, std::string(600, 'z')), 1u);  // file is 512 + 608 bytes
  }
  struct Case {
    const char* name;
    std::uint64_t block;
    std::string patch;  // written at 512 first, when not empty
    long truncate_to;   // file cut to this size first, when not 0
  };
  const std::vector<Case> cases = {
      {"beyond the end", 3, "", 0},
      {"huge block number", 9999999999ULL, "", 0},
      {"length past the end", 1, std::string("\xFF\xFF\x08\x00\x00\x00\x01\x00", 8), 0},
      {"length below its header", 1, std::string("\xFF\xFF\x08\x00\x04\x00\x00\x00", 8), 0},
      {"truncated file", 1, std::string("\xFF\xFF\x08\x00\x60\x02\x00\x00", 8), 700},
      {"block at the last byte", 1, "", 513},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.patch.empty()) memotest::Patch(path, 512, c.patch);
    if (c.truncate_to) {
      ASSERT_EQ(truncate(path.c_str(), c.truncate_to), 0);
    }
    MemoFile f;
    ASSERT_TRUE(f.Open(path, 0x8B, true));
    MemoStream s;
    Eng().errors.ResetCode();
    EXPECT_FALSE(s.OpenRead(f, c.block, 7, false));
    EXPECT_EQ(Eng().errors.Code(), 1003);
    EXPECT_EQ(Eng().errors.Detail(),
              std::to_string(c.block) + " " + path + " Record # 7 [CreateBlobDescriptor]");
    EXPECT_LT(s.Read(nullptr, 10), 0);
  }
}

TEST_F(MemoFileTest, ShortOrMissingFilesFailToOpen) {
  MemoFile f;
  EXPECT_FALSE(f.Open(dir_ / "none.dbt", 0x8B, true));
  EXPECT_EQ(Eng().errors.Code(), 2);
  EXPECT_EQ(Eng().errors.Detail(), "Memo file not found: " + (dir_ / "none.dbt") + " [USE]");
  memotest::WriteAll(dir_ / "short.dbt", std::string(10, '\0'));
  EXPECT_FALSE(f.Open(dir_ / "short.dbt", 0x8B, true));
  EXPECT_EQ(Eng().errors.Code(), 30);
  // A dBASE III file has no block size to read: any length opens.
  EXPECT_TRUE(f.Open(dir_ / "short.dbt", 0x83, true));
}

TEST(MemoTextLines, SplitsAtLineEndsAndWrapsLongLines) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";  // 300 characters
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one\r\ntwo\rthree\x8D"
       "four\nfive",
       {"one", "two", "three", "four\nfive"}},
      {"a\r\r\nb\r", {"a", "", "b"}},
      {words, {words.substr(0, 250), words.substr(250)}},
      {std::string(300, 'x'), {std::string(254, 'x'), std::string(46, 'x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoTextLines(c.text), c.lines) << c.text.substr(0, 40);
}

}  // namespace
}  // namespace tv
