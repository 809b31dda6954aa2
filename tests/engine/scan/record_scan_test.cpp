// RecordScan on the entry table: record numbers in tag order, the few fields
// a search reads, memos handed out in pieces as stored or translated, the
// work area left where it was, and damaged files ending in their error.
#include "scan/record_scan.h"

#include <gtest/gtest.h>

#include <functional>

#include "codepage/codepage.h"
#include "common/le_bytes.h"
#include "component/component_test_util.h"
#include "memo/memofile.h"

namespace tv::testing {
namespace {

// Builds the entry table from rows and opens a RecordScan on the table's own work area, so each
// test can check both the scan and the table it reads.
class RecordScanTest : public ComponentTest {
 protected:
  // One record to append; an empty `info` leaves the memo field unset, which gives record 3 in the
  // memo test an empty memo.
  struct Row {
    int nodeid;
    std::string keywords;
    bool tip;
    std::string info;
  };

  // The table is flushed before the scan opens on its area, so the appended records are written
  // out before the scan reads them.
  void Open(const std::vector<Row>& rows) {
    ConfigureEntryTable(tips_);
    tips_.Open();
    for (const Row& r : rows) {
      ASSERT_TRUE(tips_.AppendBlank()) << Message();
      tips_.ReplaceInt("nodeid", r.nodeid);
      tips_.ReplaceStr("keywords", r.keywords);
      tips_.ReplaceBool("is_tip", r.tip);
      if (!r.info.empty()) tips_.ReplaceStr("info", r.info);
      ASSERT_TRUE(tips_.ReplaceRec()) << Message();
    }
    ASSERT_TRUE(tips_.FlushDbf());
    ASSERT_TRUE(scan_.Open(tips_.Area(), true)) << Message();
  }

  // The memo of record n, read in pieces of `piece` bytes.
  std::string Memo(std::int32_t n, bool as_stored, std::size_t piece = kMemoChunk) {
    // The record is read before its memo is opened. With `as_stored` true the bytes come back as
    // stored, which is the OEM form; with false they come back translated. The loop stops on any
    // return of zero or less, so an error ends it the same way as the end of the memo.
    EXPECT_TRUE(scan_.Read(n)) << Message();
    EXPECT_TRUE(scan_.OpenMemo(scan_.FieldNo("info"), as_stored)) << Message();
    std::string text, buffer(piece, '\0');
    for (std::int64_t got; (got = scan_.ReadMemo(buffer.data(), buffer.size())) > 0;)
      text.append(buffer.data(), static_cast<std::size_t>(got));
    scan_.CloseMemo();
    return text;
  }

  TTzDbf tips_{"tips"};
  RecordScan scan_;
};

TEST_F(RecordScanTest, ReadsRecordsInTagOrderWithoutMovingTheTable) {
  // Appended in this order, records 1, 2 and 3 hold nodes 3, 1 and 2, and the table is left on
  // record 3, the one deleted next.
  Open({{3, "third", true, "c"}, {1, "caf\xE9", true, "a"}, {2, "folder", false, ""}});
  ASSERT_TRUE(tips_.DeleteRec()) << Message();  // record 3, node 2, the one the table is on
  ASSERT_TRUE(tips_.Go(2));
  std::vector<std::int32_t> order;
  ASSERT_TRUE(scan_.TagOrder("nodeid", order)) << Message();
  // Node order 1, 2, 3 is records 2, 3, 1; the deleted record 3 is still listed. An empty tag name
  // gives the records in their natural order.
  EXPECT_EQ(order, (std::vector<std::int32_t>{2, 3, 1}));
  ASSERT_TRUE(scan_.TagOrder("", order));
  EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(scan_.HidesDeleted());

  ASSERT_TRUE(scan_.Read(2));
  EXPECT_FALSE(scan_.Deleted());
  // The field is found in upper case although it was created as "nodeid".
  EXPECT_EQ(scan_.Integer(scan_.FieldNo("NODEID")), 1);
  EXPECT_TRUE(scan_.Logical(scan_.FieldNo("is_tip")));
  EXPECT_EQ(RTrim(scan_.Text(scan_.FieldNo("keywords"))), "caf\xE9");  // back in the program's code page
  // `Bytes` gives the field as stored, in OEM, while `Text` above translates it back.
  EXPECT_EQ(scan_.Bytes(scan_.FieldNo("keywords")).substr(0, 4), AnsiToOem("caf\xE9"));
  ASSERT_TRUE(scan_.Read(3));
  EXPECT_TRUE(scan_.Deleted());
  EXPECT_FALSE(scan_.Logical(scan_.FieldNo("is_tip")));
  // An unknown name gives field number 0, and an out-of-range number gives empty bytes rather than
  // failing.
  EXPECT_EQ(scan_.FieldNo("nothing"), 0);
  EXPECT_EQ(scan_.Bytes(99), "");

  // The table goes on from its own record, in its own order.
  EXPECT_EQ(tips_.FieldGetInt("nodeid"), 1);
  // The table is still on record 2 (node 1). One step in node order skips the deleted node 2 and
  // reaches node 3.
  ASSERT_TRUE(tips_.Skip(1));
  EXPECT_EQ(tips_.FieldGetInt("nodeid"), 3);
}

TEST_F(RecordScanTest, HandsOutMemosInPiecesAsStoredOrTranslated) {
  const std::string accented =
      "Cr\xE8me br\xFBl\xE9\x65 and more";  // bytes above 127: translated when stored
  // Past three chunks, so reads of 100 bytes and of two chunks plus two cross chunk boundaries in
  // different places.
  std::string longer;
  while (longer.size() < 3 * kMemoChunk) longer += "line of a long memo\r\n";
  Open({{1, "a", true, accented}, {2, "b", true, longer}, {3, "c", true, ""}});
  EXPECT_EQ(Memo(1, false), accented);
  EXPECT_EQ(Memo(1, true), AnsiToOem(accented));
  EXPECT_EQ(Memo(2, false, 100), longer);
  EXPECT_EQ(Memo(2, true, 2 * kMemoChunk + 2), longer);
  EXPECT_EQ(Memo(3, false), "");
}

TEST_F(RecordScanTest, DamagedTablesEndInTheirError) {
  struct Case {
    const char* what;
    std::function<bool(RecordScan&)> run;  // false: the scan refused
    int code;
  };
  const Case cases[] = {
      {"a record past the last", [](RecordScan& scan) { return scan.Read(4); }, 212},
      {"a memo block past the end of the memo file",
       [](RecordScan& scan) {
         // Record 1's memo reference is set to block 90000, far past the end of its small memo
         // file.
         EXPECT_TRUE(Poke(scan.FieldNo("info"), 1, FormatMemoRef(90000)));
         return scan.Read(1) && scan.OpenMemo(scan.FieldNo("info"), true);
       },
       1003},
      {"a memo field that is no number",
       [](RecordScan& scan) {
         // A reference that is not all digits and spaces is refused with the same code as one
         // pointing out of range.
         EXPECT_TRUE(Poke(scan.FieldNo("info"), 1, "    12x456"));
         return scan.Read(1) && scan.OpenMemo(scan.FieldNo("info"), true);
       },
       1003},
      {"a tag the index does not have",
       [](RecordScan& scan) {
         std::vector<std::int32_t> order;
         return scan.TagOrder("NOSUCH", order);
       },
       220},
      {"no table in the area", [](RecordScan& scan) { return scan.Open(30, true); }, 215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh table, and the files are removed at the end of the loop so
    // that the next `Open` builds a new one.
    Open({{1, "a", true, "text"}, {2, "b", true, "more"}, {3, "c", true, "and more"}});
    // The code is cleared here, so the code checked afterwards is the one this case set.
    Eng().errors.ResetCode();
    EXPECT_FALSE(c.run(scan_));
    EXPECT_EQ(Code(), c.code) << Message();
    tips_.Close();
    std::filesystem::remove_all(Path("tips.dbf"));
    std::filesystem::remove_all(Path("tips.dbt"));
    std::filesystem::remove_all(Path("tips.mdx"));
  }
}

TEST_F(RecordScanTest, DamagedOrMissingIndexGivesNoOrder) {
  Open({{1, "a", true, "x"}, {2, "b", true, "y"}});
  tips_.Close();
  // The NODEID tag is small enough to be one leaf: its first entry's record
  // number points past the table.
  testkit::Bytes b = Bytes("tips.mdx");
  // Two block numbers are followed, each multiplied by 512 to give a byte offset. Eight bytes into
  // the block found last, the first entry's record number is set to 9999.
  const std::size_t anchor = testkit::Le32(b, 512 + 32) * 512u;
  testkit::SetLe32(b, testkit::Le32(b, anchor) * 512u + 8, 9999);
  WriteBytes("tips.mdx", b);
  tips_.Open();
  ASSERT_TRUE(scan_.Open(tips_.Area(), true));
  std::vector<std::int32_t> order;
  EXPECT_FALSE(scan_.TagOrder("NODEID", order));
  EXPECT_EQ(Code(), 222) << Message();
  EXPECT_TRUE(order.empty());

  tips_.Close();
  std::filesystem::remove(Path("tips.mdx"));
  // The handler cancels the rebuild of the removed index, so no order can be given and the error
  // is 221 instead of 222.
  tips_.OnBeforeMakeIndex = [](const std::string&, bool& cancel) { cancel = true; };
  tips_.Open();
  ASSERT_TRUE(scan_.Open(tips_.Area(), true));
  EXPECT_FALSE(scan_.TagOrder("NODEID", order));
  EXPECT_EQ(Code(), 221);
}

}  // namespace
}  // namespace tv::testing
