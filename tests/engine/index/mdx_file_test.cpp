// The file layout: the entry table's index byte for byte, the tag table, and
// a multiple-index file written by another program.
#include <cstring>

#include "common/fixtures.h"
#include "common/le_bytes.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using namespace mdx;

// Uses IndexTest's helpers (Path, ReadAll, Build, EntryTags, Num, Walk) with no state of its own.
class MdxFileTest : public IndexTest {};

using testkit::Le16;
using testkit::Le32;

// Takes n raw bytes from offset at, with embedded NULs kept, so fixed-width name fields can be
// compared whole.
std::string Text(const std::vector<unsigned char>& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(&b[at]), n);
}

TEST_F(MdxFileTest, EntryTableIndexBytes) {
  MemKeySource src;
  EntryFields(src);
  src.Append({"         0", "         1", "Folder"});
  src.Append({"         1", "         2", "Tip b"});
  src.Append({"         1", "         3", "Alpha"});
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "tips.mdx", EntryTags()));
  auto b = ReadAll(Path("tips.mdx"));
  // 8192 bytes are 16 pages of 512: pages 0-3 hold the header and tag table, and each tag then
  // takes two pages of leaf followed by two pages of anchor (leaves at pages 4, 8 and 12, anchors
  // at 6, 10 and 14).
  ASSERT_EQ(b.size(), 8192u);  // header, then leaf + anchor for each tag

  // Header.
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 126);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 14);
  EXPECT_EQ(Text(b, 4, 5), std::string("tips\0", 5));
  EXPECT_EQ(Le16(b, 20), 2);
  EXPECT_EQ(Le16(b, 22), 1024);
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(b[25], 48);
  EXPECT_EQ(Le16(b, 26), 32);
  EXPECT_EQ(b[28], 3);
  EXPECT_EQ(Le32(b, 32), 14u);  // the last anchor's page
  // Bytes 44..46 must repeat bytes 1..3 of the header.
  EXPECT_EQ(Text(b, 44, 3), Text(b, 1, 3));
  for (std::size_t i = 47; i < 512; ++i) ASSERT_EQ(b[i], 0) << i;

  // Tag table: slot 0 holds only the greater thread; NODEID is the root of
  // the name tree with PARENTID greater and LIST less.
  for (std::size_t i = 512; i < 544; ++i) EXPECT_EQ(b[i], i == 529 ? 1 : 0) << i;
  struct Entry {
    const char* name;
    std::uint32_t anchor;
    int less, greater, parent;
    char type;
  } entries[] = {{"NODEID", 6, 3, 2, 0, 'N'}, {"PARENTID", 10, 0, 0, 1, 'N'}, {"LIST", 14, 0, 0, 1, 'C'}};
  for (int i = 0; i < 3; ++i) {
    // Tag entries are 32 bytes each, starting at 544 with slot 0 at 512 skipped; each holds the
    // anchor page, an 11-byte NUL-padded name, and the less, greater and parent links as tag
    // numbers.
    std::size_t e = 512 + 32 * static_cast<std::size_t>(i + 1);
    const Entry& want = entries[i];
    EXPECT_EQ(Le32(b, e), want.anchor);
    std::string name(11, '\0');
    std::memcpy(name.data(), want.name, std::strlen(want.name));
    EXPECT_EQ(Text(b, e + 4, 11), name);
    EXPECT_EQ(b[e + 15], 0);
    EXPECT_EQ(b[e + 16], want.less) << want.name;
    EXPECT_EQ(b[e + 17], want.greater) << want.name;
    EXPECT_EQ(b[e + 18], want.parent) << want.name;
    EXPECT_EQ(b[e + 19], 2);
    EXPECT_EQ(b[e + 20], want.type);
    for (std::size_t k = 21; k < 32; ++k) EXPECT_EQ(b[e + k], 0);
  }
  // After the three entries, the tag table area must be zero up to byte 2048, where the first leaf
  // begins.
  for (std::size_t i = 512 + 32 * 4; i < 2048; ++i) ASSERT_EQ(b[i], 0) << i;

  // Anchors.
  struct Anchor {
    std::size_t at;
    std::uint32_t root;
    char type;
    int key_length, max_keys, entry_length;
    const char* expr;
  } anchors[] = {{6 * 512, 4, 'N', 12, 63, 16, "nodeid"},
                 {10 * 512, 8, 'N', 12, 63, 16, "parentid"},
                 {14 * 512, 12, 'C', 60, 15, 64, "keywords"}};
  for (const Anchor& a : anchors) {
    EXPECT_EQ(Le32(b, a.at), a.root);
    EXPECT_EQ(Le32(b, a.at + 4), 0u);
    EXPECT_EQ(b[a.at + 8], 0x10);
    EXPECT_EQ(b[a.at + 9], a.type);
    EXPECT_EQ(Le16(b, a.at + 12), a.key_length);
    EXPECT_EQ(Le16(b, a.at + 14), a.max_keys);
    EXPECT_EQ(Le16(b, a.at + 16), 0);
    // An entry is a 4-byte record number followed by the key, so numeric entries are 4 + 12 = 16
    // bytes and character entries are 4 + 60 = 64.
    EXPECT_EQ(Le16(b, a.at + 18), a.entry_length);
    EXPECT_EQ(b[a.at + 23], 0);
    // The key expression text is stored with its terminating NUL from offset 24.
    EXPECT_EQ(Text(b, a.at + 24, std::strlen(a.expr) + 1), std::string(a.expr, std::strlen(a.expr) + 1));
    EXPECT_EQ(b[a.at + 245], 0);
    EXPECT_EQ(b[a.at + 246], 0);
    EXPECT_EQ(b[a.at + 762], 0);
    for (std::size_t k = 983; k < 1024; ++k) EXPECT_EQ(b[a.at + k], 0);
  }

  // Leaves: entries in key order, equal keys by record number, final pointer 0.
  auto leaf = [&](std::size_t at, int entry_length, std::vector<std::pair<std::uint32_t, std::string>> want) {
    // A leaf begins with its entry count and a zero word; entries start at offset 8, and a zero
    // word follows the last entry.
    EXPECT_EQ(Le32(b, at), want.size());
    EXPECT_EQ(Le32(b, at + 4), 0u);
    for (std::size_t i = 0; i < want.size(); ++i) {
      std::size_t e = at + 8 + i * static_cast<std::size_t>(entry_length);
      EXPECT_EQ(Le32(b, e), want[i].first);
      EXPECT_EQ(Text(b, e + 4, want[i].second.size()), want[i].second);
    }
    EXPECT_EQ(Le32(b, at + 8 + want.size() * static_cast<std::size_t>(entry_length)), 0u);
  };
  leaf(4 * 512, 16, {{1, Num(1)}, {2, Num(2)}, {3, Num(3)}});
  // Records 2 and 3 share the key 1 and appear in record order.
  leaf(8 * 512, 16, {{1, Num(0)}, {2, Num(1)}, {3, Num(1)}});
  // The character keys are blank-padded to 60 and sorted bytewise, so "Alpha" < "Folder" < "Tip
  // b".
  leaf(12 * 512, 64,
       {{3, "Alpha" + std::string(55, ' ')},
        {1, "Folder" + std::string(54, ' ')},
        {2, "Tip b" + std::string(55, ' ')}});
  // Checks the raw 12 key bytes of record 1 in the NODEID leaf against a fixed byte string, not
  // only against Num.
  EXPECT_EQ(Text(b, 4 * 512 + 8 + 4, 12), "\x35\x29\x10" + std::string(9, '\0'));
}

TEST_F(MdxFileTest, EmptyTableGivesEmptyRootLeaves) {
  MemKeySource src;
  EntryFields(src);
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "tips.mdx", EntryTags()));
  auto b = ReadAll(Path("tips.mdx"));
  ASSERT_EQ(b.size(), 8192u);
  for (std::uint32_t page : {4u, 8u, 12u}) {
    // With no records, each root leaf keeps a zero count and no entries, so its two pages stay all
    // zero.
    for (std::size_t k = 0; k < 1024; ++k) ASSERT_EQ(b[page * 512 + k], 0);
  }
  ASSERT_TRUE(index.Open(Path("tips.mdx")));
  ASSERT_EQ(index.TagCount(), 3);
  for (int t = 1; t <= 3; ++t) {
    Tag& tag = *index.GetTag(t);
    EXPECT_EQ(index.First(tag), Step::kEnd);
    EXPECT_TRUE(tag.before_first && tag.after_last);
    // found starts true so that the test can see Seek clear it on an empty tag.
    bool found = true;
    EXPECT_EQ(index.Seek(tag, Num(1), found), Step::kEnd);
    EXPECT_FALSE(found);
  }
}

TEST_F(MdxFileTest, TagEntriesAreReplacedByTheirWholeName) {
  MemKeySource src;
  EntryFields(src);
  src.Append({"0", "1", "x"});
  MdxIndex index(src);
  ASSERT_TRUE(index.Create(Path("t.mdx"), "averyveryverylongtablename"));
  ASSERT_TRUE(index.AddTag({"LIST", "keywords", ""}));
  ASSERT_TRUE(index.AddTag({"LISTX", "nodeid", ""}));
  // Matching ignores letter case, so "list" replaces LIST instead of adding a fourth tag.
  ASSERT_TRUE(index.AddTag({"list", "parentid", ""}));  // replaces LIST, count stays 2
  ASSERT_TRUE(index.AddTag({"ABCDEFGHIJ", "nodeid", ""}));
  ASSERT_TRUE(index.Close());
  auto b = ReadAll(Path("t.mdx"));
  EXPECT_EQ(Text(b, 4, 16), "averyveryverylon");  // 16 characters, no terminator
  // Byte 28 is the same count of entries that the first test checked as 3.
  EXPECT_EQ(b[28], 3);
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  ASSERT_EQ(index.TagCount(), 3);
  // The replaced slot took the last entry; the new LIST went last.
  EXPECT_EQ(index.GetTag(1)->name, "LISTX");
  EXPECT_EQ(index.GetTag(2)->name, "LIST");
  EXPECT_EQ(index.GetTag(2)->key_expr_text, "parentid");
  EXPECT_EQ(index.GetTag(3)->name, "ABCDEFGHIJ");
  EXPECT_EQ(Text(b, 512 + 3 * 32 + 4, 11), std::string("ABCDEFGHIJ\0", 11));
  // FindTag ignores surrounding blanks and letter case, but a longer name such as "LISTXY" does
  // not match as a prefix.
  EXPECT_EQ(index.FindTag(" listx "), index.GetTag(1));
  EXPECT_EQ(index.FindTag("LISTXY"), nullptr);
  // The old LIST blocks stay in the file unreferenced: 4 builds of 2 blocks.
  EXPECT_EQ(b.size(), 2048u + 8 * 1024u);
}

TEST_F(MdxFileTest, ReadsAnIndexWrittenByAnotherProgram) {
  // Skips the test when the fixture directory is not available.
  TV_SKIP_WITHOUT_FIXTURES();
  MemKeySource src;
  src.fields = {{"TEST1", 'C', 50}, {"TEST2", 'N', 10}};
  src.Append({"test1", "10"});
  src.Append({"test2", "20"});
  src.Append({"0test3", "15"});
  auto bytes = ReadAll(std::string(TV_FIXTURES_DIR) + "/jdbfdriver/TEST.MDX");
  ASSERT_EQ(bytes.size(), 6144u);
  WriteAll(Path("TEST.MDX"), bytes);
  MdxIndex index(src);
  // The lower-case path opens the upper-case file, as the trailing comment notes.
  ASSERT_TRUE(index.Open(Path("test.mdx"))) << Eng().errors.TakeMessage();  // found as TEST.MDX
  ASSERT_EQ(index.TagCount(), 2);

  Tag& t1 = *index.GetTag(1);
  EXPECT_EQ(t1.name, "TEST1");
  EXPECT_EQ(t1.key_expr_text, "TEST1");
  EXPECT_EQ(t1.type, KeyType::kChar);
  EXPECT_EQ(t1.key_length, 50);
  EXPECT_EQ(t1.max_keys, 18);
  auto pad = [](std::string s) { return s + std::string(50 - s.size(), ' '); };
  std::vector<std::pair<std::string, std::uint32_t>> want1 = {
      {pad("0test3"), 3}, {pad("test1"), 1}, {pad("test2"), 2}};
  EXPECT_EQ(Walk(index, t1), want1);
  // Walking backward must give exactly the same list as walking forward.
  EXPECT_EQ(WalkBack(index, t1), want1);

  Tag& t2 = *index.GetTag(2);
  EXPECT_EQ(t2.name, "TEST2");
  // The expression text is returned as stored in the file, in lower case, while the tag name is
  // upper case.
  EXPECT_EQ(t2.key_expr_text, "test2");
  EXPECT_EQ(t2.type, KeyType::kNumeric);
  std::vector<std::pair<std::string, std::uint32_t>> want2 = {{Num(10), 1}, {Num(15), 3}, {Num(20), 2}};
  EXPECT_EQ(Walk(index, t2), want2);
  // The foreign file's key for 10 starts with the same three bytes as this engine's encoding of
  // "10" in the key tests.
  EXPECT_EQ(Text(std::vector<unsigned char>(want2[0].first.begin(), want2[0].first.end()), 0, 3),
            "\x36\x29\x10");

  bool found = false;
  EXPECT_EQ(index.Seek(t2, Num(15), found), Step::kEntry);
  EXPECT_TRUE(found);
  // A successful Seek leaves the tag positioned on the found entry, here record 3.
  EXPECT_EQ(t2.current_recno, 3u);
  std::uint64_t entries = 0;
  EXPECT_TRUE(index.CheckTag(t1, entries));
  EXPECT_EQ(entries, 3u);
  ASSERT_TRUE(index.Close());
  // Comparing every byte after Close shows that Open, Walk, Seek and CheckTag wrote nothing to the
  // file.
  EXPECT_EQ(ReadAll(Path("TEST.MDX")), bytes);  // reading changes nothing
}

}  // namespace
}  // namespace tv::testing
