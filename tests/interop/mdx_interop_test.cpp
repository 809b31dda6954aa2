// Multiple-index files against Perl XBase (libdbd-xbase-perl), which reads
// dBASE IV .mdx files: it must list the entry table's tags with their layout,
// walk every tag in our order (the key bytes and record number of each
// entry), after a build and after key upkeep has split and changed nodes, and
// seek a key the way we do.
//
// What Perl XBase 1.05 (XBase::mdx) does not do, so the checks below stay
// within what it reads:
//   - it never decodes a key: numeric keys come back as their 12 stored bytes
//     and a seek takes raw key bytes, so the checks compare raw keys;
//   - its seek compares those bytes as text (XBase::mdx never sets a key
//     type), which is the tag's order for character keys and for the entry
//     table's non-negative whole ids, but not for negative numbers, dates
//     or descending tags; the entry table has none, so no seek here uses them;
//   - it reads no descending, unique or FOR flags and just walks what is
//     stored, which is why the walks compare entry by entry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "common/temp_dir.h"
#include "common/tool_run.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "index/index_ops.h"
#include "index/keys.h"

namespace tv {
namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;  // hex key, recno

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

class MdxInterop : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }
  void TearDown() override { CloseAllAreas(); }
  std::string Path(const std::string& name) const { return dir_ / name; }

  // Runs the Perl walker; a failing run fails the test.
  std::string Perl(const std::string& args) {
    const testkit::ToolRun run = testkit::RunShell("perl " TV_XBASE_MDX_WALK " " + args + " 2>&1");
    EXPECT_EQ(run.status, 0) << args << "\n" << run.out;
    return run.out;
  }
  Entries PerlEntries(const std::string& args) {
    Entries out;
    std::istringstream lines(Perl(args));
    std::string tag, hex;
    std::uint32_t recno = 0;
    while (lines >> tag >> hex >> recno) out.emplace_back(hex, recno);
    return out;
  }
  // Our own walk of a tag from its first entry, or from the first entry >= key.
  static Entries OurEntries(const std::string& name, const std::string* from = nullptr,
                            std::size_t count = SIZE_MAX) {
    Entries out;
    MdxIndex* index = OpenIndex();
    Tag* tag = index ? index->FindTag(name) : nullptr;
    if (!tag) return ADD_FAILURE() << "no tag " << name, out;
    bool found = false;
    Step s = from ? index->Seek(*tag, *from, found) : index->First(*tag);
    for (; s == Step::kEntry && out.size() < count; s = index->Next(*tag))
      out.emplace_back(Hex(tag->current_key), tag->current_recno);
    EXPECT_NE(s, Step::kError) << Eng().errors.TakeMessage();
    return out;
  }

  // The entry table: parentid N(10), nodeid N(10), keywords C(60), its
  // production index with NODEID, PARENTID and LIST.
  void CreateEntryTable() {
    ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 3,
                          {{"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}}))
        << Eng().errors.TakeMessage();
    UseOptions options;
    options.oem = true;
    ASSERT_TRUE(Use(Path("tips.dbf") + " EXCLUSIVE", nullptr, 0, options)) << Eng().errors.TakeMessage();
    SetIgnoreDel(true);
  }
  static void SetEntry(long parent, long node, const std::string& name) {
    SetFieldNumber(1, static_cast<double>(parent));
    SetFieldNumber(2, static_cast<double>(node));
    SetFieldText(3, name);
  }
  static std::string Keyword(int i) {
    static const char* words[] = {"qt",  "Makefile", "cmake", "caf\xE9 notes",
                                  "zsh", "Qt",       "alpha", "grep -r"};
    return std::string(words[i % 8]) + (i % 3 ? " " + std::to_string(i % 5) : "");
  }
  void BuildEntryTable(int records) {
    CreateEntryTable();
    for (int i = 1; i <= records; ++i) {
      ClearRecord();
      SetEntry(i % 7, (i * 37) % 211 + 1, Keyword(i));
      ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
    }
    ASSERT_TRUE(MakeIndex(
        ParseIndexList({"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", ""}), ""))
        << Eng().errors.TakeMessage();
    ASSERT_TRUE(SetIndexTo("")) << Eng().errors.TakeMessage();
  }
  // Appends, key changes and deletions through the record commands, so the
  // tags are changed by insertions, splits and removals rather than a build.
  void ChangeEntryTable(int appends) {
    const std::int32_t old = RecCount();
    for (int i = 0; i < appends; ++i) {
      ClearRecord();
      SetEntry(i % 4, 300 + i, Keyword(i * 5 + 1));
      ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
    }
    for (std::int32_t rec = 2; rec <= old; rec += 3) {
      ASSERT_TRUE(Go(rec));
      SetEntry(rec % 3 + 10, 500 + rec, rec % 2 ? Keyword(rec + 1) : "moved " + std::to_string(rec));
      ASSERT_TRUE(Replace()) << Eng().errors.TakeMessage();
    }
    for (std::int32_t rec : {1, 5, old + 2}) {
      ASSERT_TRUE(Go(rec));
      ASSERT_TRUE(DeleteRec());
    }
    ASSERT_TRUE(FlushDbf());
  }
  void ExpectPerlWalksOurOrder(const char* when) {
    for (const char* tag : {"NODEID", "PARENTID", "LIST"}) {
      Entries ours = OurEntries(tag);
      EXPECT_EQ(PerlEntries("walk " + Path("tips.mdx") + " " + tag), ours) << tag << " " << when;
    }
  }

  testkit::TempDir dir_{"tvmdxinterop"};  // goes after the engine has closed its tables
  ScopedEngine engine_;
};

TEST_F(MdxInterop, ListsTheEntryTablesTagsWithTheirLayout) {
  BuildEntryTable(0);
  CloseAllAreas();
  // Names sorted by Perl; key length, entry length, keys per node, unique.
  EXPECT_EQ(Perl("tags " + Path("tips.mdx")),
            "TAG LIST 60 64 15 0\n"
            "TAG NODEID 12 16 63 0\n"
            "TAG PARENTID 12 16 63 0\n");
  // Every tag of an index over no records is an empty root leaf.
  for (const char* tag : {"NODEID", "PARENTID", "LIST"})
    EXPECT_EQ(Perl(std::string("walk ") + Path("tips.mdx") + " " + tag), "") << tag;
}

TEST_F(MdxInterop, WalksEveryTagInOurOrderAfterBuildAndUpkeep) {
  // 70 records: NODEID and PARENTID get two leaves under an interior root,
  // LIST (15 keys a node) five leaves; equal parent ids and keywords abound.
  BuildEntryTable(70);
  ASSERT_EQ(OurEntries("NODEID").size(), 70u);
  ExpectPerlWalksOurOrder("after the build");

  // Key upkeep splits leaves and the root, moves keys and leaves deleted
  // records' entries in place.
  ChangeEntryTable(90);
  std::vector<std::string> problems;
  ASSERT_TRUE(CheckIndex(problems));
  ASSERT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(OurEntries("LIST").size(), 160u);
  ExpectPerlWalksOurOrder("after upkeep");

  // And once more after a pack, which rebuilds every tag.
  ASSERT_TRUE(Pack()) << Eng().errors.TakeMessage();
  ASSERT_EQ(OurEntries("PARENTID").size(), 157u);
  ExpectPerlWalksOurOrder("after a pack");
}

// A batch of appends writes the keys of empty tags bottom-up, and those of
// filled tags one by one: both read the same to Perl as to us.
TEST_F(MdxInterop, WalksEveryTagInOurOrderAfterBatches) {
  BuildEntryTable(0);
  for (int batch = 0; batch < 2; ++batch) {
    ASSERT_TRUE(BeginBatch()) << Eng().errors.TakeMessage();
    for (int i = 1; i <= 80; ++i) {
      ClearRecord();
      SetEntry(i % 7, (i * 37) % 211 + 1 + 300 * batch, Keyword(i + batch));
      ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
    }
    ASSERT_TRUE(CommitBatch()) << Eng().errors.TakeMessage();
    ASSERT_EQ(OurEntries("LIST").size(), 80u * (batch + 1));
    ExpectPerlWalksOurOrder(batch == 0 ? "after a batch into empty tags" : "after a batch into filled tags");
  }
}

TEST_F(MdxInterop, SeeksAndReadsRecordsThroughTheIndexAsWeDo) {
  BuildEntryTable(70);
  ChangeEntryTable(40);
  ASSERT_TRUE(FlushDbf());
  const std::string mdx = Path("tips.mdx");

  // Raw seeks: the first entries at or after a key, existing or not. Perl
  // compares raw key bytes as text, which is our order for character keys
  // and for the non-negative whole numbers of node and parent ids.
  const std::vector<std::tuple<const char*, std::string>> seeks = {
      {"LIST", "Qt"},
      {"LIST", "cmake 2" + std::string(53, ' ')},
      {"LIST", "m"},
      {"LIST", "caf\x82"},  // the OEM key of "caf\xE9 notes"
      {"LIST", "~"},        // past every key
      {"NODEID", NumericKey("75", 0)},
      {"NODEID", NumericKey("76", 0)},
      {"NODEID", NumericKey("300", 0)},
      {"PARENTID", NumericKey("3", 0)},
      {"PARENTID", NumericKey("11", 0)},
  };
  for (const auto& [tag, key] : seeks) {
    Entries ours = OurEntries(tag, &key, 6);
    ASSERT_EQ(ours.empty(), key == "~") << tag << " " << Hex(key);
    EXPECT_EQ(PerlEntries("seek " + mdx + " " + tag + " " + Hex(key) + " 6"), ours) << tag << " " << Hex(key);
  }

  // Its table cursor over PARENTID from parent id 2 on (deleted records
  // skipped) gives the records our Find and Skip give with deleted records
  // hidden. Perl returns the stored (OEM) bytes of the keywords.
  ASSERT_TRUE(SetOrderToTag("PARENTID"));
  ASSERT_TRUE(Find("2"));
  std::ostringstream ours;
  for (; !dEOF(); Skip(1)) {
    std::string keywords = GetFieldText(3);
    while (!keywords.empty() && keywords.back() == ' ') keywords.pop_back();
    ours << "R " << RecNo() << " " << AnsiToOem(keywords) << "\n";
  }
  CloseAllAreas();
  EXPECT_EQ(Perl("cursor " + Path("tips.dbf") + " " + mdx + " PARENTID keywords " + Hex(NumericKey("2", 0))),
            ours.str());
}

}  // namespace
}  // namespace tv
