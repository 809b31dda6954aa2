// Work areas: Use/Select/close, records, navigation, pack, locate, peek.
#include <gmock/gmock.h>

#include "codepage/codepage.h"
#include "common/io_fault.h"
#include "common/le_bytes.h"
#include "dbf_test_util.h"
#include "io/file.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using testkit::IoFault;
using testkit::Le32;
using testkit::ScopedIoFault;

// The .dbf extension is added when missing, options match in any case, and the alias is
// upper-cased; without ALIAS it comes from the file name.
TEST_F(DbfTest, UseParsesOptionsInAnyCaseAndOrder) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  ASSERT_TRUE(Use(Path("t") + " alias Fred Exclusive")) << Message();
  EXPECT_EQ(CurrentTable()->alias, "FRED");
  EXPECT_TRUE(CurrentTable()->exclusive);
  ASSERT_TRUE(Use(Path("t.dbf") + " EXCLUSIVE"));
  EXPECT_EQ(CurrentTable()->alias, "T");
  EXPECT_EQ(CurrentTable()->path, Path("t.dbf"));
  // Another area may not take the same alias.
  ASSERT_TRUE(Select(2));
  MakeSmall("u.dbf", {});
  CloseArea();
  // The alias clash gives code 220, and area 2 is left without a table.
  EXPECT_FALSE(Use(Path("u.dbf") + " ALIAS t"));
  EXPECT_EQ(Code(), 220);
  EXPECT_THAT(Message(), HasSubstr("Alias name \"T\" already in use. [USE]"));
  EXPECT_EQ(CurrentTable(), nullptr);
}

// UseTable does no parsing: the option words are part of the file name and of the alias, and
// exclusive stays off.
TEST_F(DbfTest, UseTableTakesThePathAsGiven) {
  const std::string name = "t EXCLUSIVE ALIAS x";  // option words of the command text
  MakeSmall(name + ".dbf", {"a"});
  CloseArea();
  UseRequest request;
  request.path = Path(name);  // extension added
  ASSERT_TRUE(UseTable(request)) << Message();
  EXPECT_EQ(CurrentTable()->path, Path(name + ".dbf"));
  EXPECT_EQ(CurrentTable()->alias, "T EXCLUSIVE ALIAS X");
  EXPECT_FALSE(CurrentTable()->exclusive);
  EXPECT_EQ(RecCount(), 1);

  request.exclusive = true;
  request.alias = "small";
  ASSERT_TRUE(UseTable(request)) << Message();
  EXPECT_EQ(CurrentTable()->alias, "SMALL");
  EXPECT_TRUE(CurrentTable()->exclusive);

  // An empty path is refused with 220 without touching the table already open in the area.
  EXPECT_FALSE(UseTable(UseRequest{}));
  EXPECT_EQ(Code(), 220);
  EXPECT_THAT(Message(), HasSubstr("No table file named [USE]"));
  EXPECT_NE(CurrentTable(), nullptr) << "a refused request leaves the area as it was";
}

TEST_F(DbfTest, ExclusiveTableCannotBeOpenedTwice) {
  MakeSmall("t.dbf", {"a"});
  ASSERT_TRUE(Select(2));
  EXPECT_FALSE(Use(Path("t.dbf") + " EXCLUSIVE ALIAS other"));
  EXPECT_EQ(Code(), 32);
  EXPECT_THAT(Message(), HasSubstr("File sharing violation"));
}

// Skip with no table gives 215. Select(0) takes the next free area, here 1, 2 and so on up to 33,
// so a 34th Select(0) and Select(34) both fail.
TEST_F(DbfTest, SelectAndAreaErrors) {
  EXPECT_FALSE(Skip(1));
  EXPECT_EQ(Code(), 215);
  EXPECT_THAT(Message(), HasSubstr("No database in use [SKIP]  WorkArea = 1"));
  MakeSmall("t.dbf", {});
  CloseArea();
  for (int i = 1; i <= 33; ++i) {
    ASSERT_TRUE(Select(0));
    ASSERT_EQ(CurrentArea(), i);
    ASSERT_TRUE(Use(Path("t.dbf") + " ALIAS A" + std::to_string(i))) << Message();
  }
  EXPECT_FALSE(Select(0));
  EXPECT_THAT(Message(), HasSubstr("No free workarea available [Select(0)]"));
  EXPECT_FALSE(Select(34));
  EXPECT_THAT(Message(), HasSubstr("Invalid workarea selected = [Select(34)]"));
}

// The caller's buffer must be exactly 21 bytes; 20 gives 266 and a null pointer 220. Once open,
// byte 1 holds NAME's length, 10, and bytes 2-11 its padded text.
TEST_F(DbfTest, CallerFieldBufferMustHaveExactSize) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  // 1 + C(10): 11 + N(6,2): 8 + L: 1
  std::vector<unsigned char> buf(21);
  EXPECT_FALSE(Use(Path("t.dbf"), buf.data(), 20));
  EXPECT_EQ(Code(), 266);
  EXPECT_THAT(Message(), HasSubstr("Record Size=21, Buffer Size=20"));
  EXPECT_FALSE(Use(Path("t.dbf"), nullptr, 21));
  EXPECT_EQ(Code(), 220);
  ASSERT_TRUE(Use(Path("t.dbf"), buf.data(), 21));
  EXPECT_EQ(buf[1], 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&buf[2]), 10), "a         ");
}

// A blank record holds right-aligned zeros in numbers, F in logicals, a zero memo block number and
// spaces in the date, at the offsets of EntryFields. The file is the 353-byte header, one 128-byte
// record and the 0x1A end mark.
TEST_F(DbfTest, BlankAppendEncodesEveryType) {
  ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 10, EntryFields()));
  ASSERT_TRUE(Use(Path("tips.dbf") + " EXCLUSIVE"));
  ClearRecord();
  ASSERT_TRUE(Append());
  EXPECT_EQ(RecNo(), 1);
  std::string rec(CurrentTable()->record.begin(), CurrentTable()->record.end());
  EXPECT_EQ(rec.substr(0, 21), "          0         0");
  EXPECT_EQ(rec.substr(81, 3), "FFF");
  EXPECT_EQ(rec.substr(110, 10), "         0");
  EXPECT_EQ(rec.substr(120, 8), "        ");
  // Peek shows the stored bytes: the date as YYYYMMDD, the number right-aligned in its ten
  // columns.
  SetFieldText(10, DateFromDToS("20261209"));
  SetFieldNumber(2, 77);
  ASSERT_TRUE(Replace());
  EXPECT_EQ(Peek(10, 1), "20261209");
  EXPECT_EQ(Peek(2, 1), "        77");
  CloseArea();
  auto b = Bytes("tips.dbf");
  EXPECT_EQ(b.size(), 353u + 128 + 1);
  EXPECT_EQ(b.back(), 0x1A);
}

// Date fields are read in the date style of the moment, however many
// records hold the same date.
TEST_F(DbfTest, DateFieldsFollowTheDateStyle) {
  ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 10, EntryFields()));
  ASSERT_TRUE(Use(Path("tips.dbf") + " EXCLUSIVE"));
  for (const char* date : {"20261209", "20261209", ""}) {
    ClearRecord();
    if (*date) SetFieldText(10, DateFromDToS(date));
    ASSERT_TRUE(Append());
  }
  auto text = [](std::int32_t rec) {
    EXPECT_TRUE(Go(rec));
    return GetFieldText(10);
  };
  // The stored date is formatted on every read: an empty date shows only separators, the default
  // is MM/DD/YY, century on widens the year, and style 1 gives YYYY.MM.DD.
  EXPECT_EQ(text(3), "  /  /  ");
  EXPECT_EQ(text(1), "12/09/26");
  EXPECT_EQ(text(2), "12/09/26");
  SetCenturyOn();
  EXPECT_EQ(text(2), "12/09/2026");
  EXPECT_EQ(text(3), "  /  /    ");
  SetDateStyle(1);
  EXPECT_EQ(text(3), "    .  .  ");
  EXPECT_EQ(text(1), "2026.12.09");
}

TEST_F(DbfTest, UnchangedFieldsKeepTheirStoredBytes) {
  MakeSmall("t.dbf", {"a"});
  // Poke writes raw bytes the field's own encoding would not produce; Replace must rewrite only
  // the changed NAME for both to survive.
  ASSERT_TRUE(Poke(2, 1, " 1.234"));  // more decimals than the field declares
  ASSERT_TRUE(Poke(3, 1, "?"));
  ASSERT_TRUE(Go(1));
  SetFieldText(1, "b");
  ASSERT_TRUE(Replace());
  EXPECT_EQ(Peek(1, 1), "b         ");
  EXPECT_EQ(Peek(2, 1), " 1.234");
  EXPECT_EQ(Peek(3, 1), "?");
}

// Skip past the last record lands on RecCount + 1 = 4 with EOF set and a blank buffer; a further
// Skip fails with 212.
TEST_F(DbfTest, SkipRunsOffTheEnds) {
  MakeSmall("t.dbf", {"a", "b", "c"});
  ASSERT_TRUE(GoBottom());
  EXPECT_EQ(RecNo(), 3);
  ASSERT_TRUE(Skip(1));
  EXPECT_EQ(RecNo(), 4);
  EXPECT_TRUE(dEOF());
  EXPECT_EQ(CurrentTable()->record[1], ' ');
  EXPECT_FALSE(Skip(1));
  EXPECT_EQ(Code(), 212);
  EXPECT_THAT(Message(), HasSubstr("Database \"T\" is past EOF. [SKIP]"));
  ASSERT_TRUE(Skip(-1));
  EXPECT_EQ(RecNo(), 3);
  // Skip(-5) from record 3 stops at record 1 with BOF set instead of failing.
  ASSERT_TRUE(Skip(-5));
  EXPECT_EQ(RecNo(), 1);
  EXPECT_TRUE(dBOF());
  ASSERT_TRUE(Skip(-1));  // at the beginning: nothing
  EXPECT_EQ(RecNo(), 1);
  ASSERT_TRUE(Skip(2));
  EXPECT_EQ(RTrim(GetFieldText(1)), "c");
}

// An empty table sits at record 0 with both EOF and BOF set. DeleteRec and Pack succeed, while
// RecallRec fails with 1103.
TEST_F(DbfTest, EmptyTablePositionAndErrors) {
  MakeSmall("t.dbf", {});
  EXPECT_EQ(RecNo(), 0);
  EXPECT_TRUE(dEOF() && dBOF());
  EXPECT_FALSE(Skip(1));
  EXPECT_THAT(Message(), HasSubstr("Database \"T\" is empty. [SKIP]"));
  EXPECT_FALSE(Go(1));
  EXPECT_THAT(Message(), HasSubstr("Invalid record number = 1 Database \"T\" [GO]"));
  EXPECT_FALSE(Replace());
  EXPECT_THAT(Message(), HasSubstr("Database \"T\" is empty. [REPLACE]"));
  EXPECT_TRUE(DeleteRec());
  EXPECT_FALSE(RecallRec());
  EXPECT_EQ(Code(), 1103);
  EXPECT_TRUE(Pack());
}

TEST_F(DbfTest, HiddenDeletedRecords) {
  MakeSmall("t.dbf", {"a", "b", "c", "d"});
  for (int r : {1, 3}) {
    ASSERT_TRUE(Go(r));
    ASSERT_TRUE(DeleteRec());
  }
  // SetIgnoreDel returns the previous setting: false here, true when switched back below.
  EXPECT_FALSE(SetIgnoreDel(true));
  ASSERT_TRUE(GoTop());
  EXPECT_EQ(RecNo(), 2);
  ASSERT_TRUE(Skip(1));
  EXPECT_EQ(RecNo(), 4);
  ASSERT_TRUE(Skip(-1));
  EXPECT_EQ(RecNo(), 2);
  ASSERT_TRUE(Go(3));  // GO ignores visibility
  EXPECT_TRUE(Deleted());
  // After-change: a hidden record gives way to its successor, or predecessor.
  ASSERT_TRUE(Go(2));
  ASSERT_TRUE(DeleteRec());
  // Record 2 is now hidden, so AfterChange moves to the next visible record, 4; once 4 is deleted
  // too, no visible record follows or precedes it and the area goes to EOF.
  AfterChange();
  EXPECT_EQ(RecNo(), 4);
  ASSERT_TRUE(DeleteRec());
  AfterChange();
  EXPECT_TRUE(dEOF());
  ASSERT_TRUE(GoTop());
  EXPECT_TRUE(dEOF());
  // With every record hidden, GoTop lands at EOF on RecNo = RecCount + 1 = 5.
  EXPECT_EQ(RecNo(), 5);
  EXPECT_TRUE(SetIgnoreDel(false));
  ASSERT_TRUE(GoTop());
  EXPECT_EQ(RecNo(), 1);
}

TEST_F(DbfTest, DeleteWritesOneByte) {
  MakeSmall("t.dbf", {"a", "b"});
  ASSERT_TRUE(FlushDbf());
  auto before = Bytes("t.dbf");
  ASSERT_TRUE(Go(2));
  ASSERT_TRUE(DeleteRec());
  auto after = Bytes("t.dbf");
  ASSERT_EQ(before.size(), after.size());
  // Record 2's deletion flag sits after the 129-byte header and one 18-byte record; no other byte
  // may change.
  std::size_t at = 129 + 18;
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], i == at ? '*' : before[i]) << i;
  ASSERT_TRUE(RecallRec());
  // Field 0 is the deletion flag; Recall writes it back as a space.
  EXPECT_EQ(Peek(0, 2), " ");
}

TEST_F(DbfTest, PackKeepsLiveRecordsInOrder) {
  MakeSmall("t.dbf", {"a", "b", "c", "d", "e"});
  for (int r : {2, 4}) {
    ASSERT_TRUE(Go(r));
    ASSERT_TRUE(DeleteRec());
  }
  EXPECT_EQ(Peek(1, 4), "d         ");  // fills the cache before the pack
  ASSERT_TRUE(Pack()) << Message();
  EXPECT_EQ(RecCount(), 3);
  // Live records 1, 3 and 5 become 1, 2 and 3, the area returns to record 1, and the old record 4
  // is gone even from the cache.
  EXPECT_EQ(RecNo(), 1);
  EXPECT_EQ(RTrim(Peek(1, 2)), "c");
  EXPECT_EQ(RTrim(Peek(1, 3)), "e");
  EXPECT_EQ(Peek(1, 4), "");
  auto b = Bytes("t.dbf");
  // A 129-byte header, three 18-byte records and the 0x1A end mark; the header count at offset 4
  // says 3.
  EXPECT_EQ(b.size(), 129u + 3 * 18 + 1);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(Le32(b, 4), 3u);
}

// Records of an exclusive table are read ahead: a scan must still see every
// change made between two scans, whichever command wrote it.
TEST_F(DbfTest, ScansSeeEveryChangeBeforeThem) {
  std::vector<std::string> names;
  for (int i = 1; i <= 600; ++i) names.push_back("n" + std::to_string(i));
  MakeSmall("t.dbf", names);
  auto scan = [&] {
    std::vector<std::string> seen;
    for (GoTop(); !dEOF(); Skip(1)) seen.push_back((Deleted() ? "*" : "") + RTrim(GetFieldText(1)));
    return seen;
  };
  std::vector<std::string> want = names;
  ASSERT_EQ(scan(), want);
  // Each change goes through a different write: Poke to record 300, Replace to 301, DeleteRec on
  // 302, then an Append. want is 0-based, so want[299] is record 300.
  ASSERT_TRUE(Poke(1, 300, "poked"));
  ASSERT_TRUE(Go(301));
  SetFieldText(1, "replaced");
  ASSERT_TRUE(Replace());
  ASSERT_TRUE(Go(302));
  ASSERT_TRUE(DeleteRec());
  ClearRecord();
  SetFieldText(1, "appended");
  ASSERT_TRUE(Append());
  want[299] = "poked";
  want[300] = "replaced";
  want[301] = "*n302";
  want.push_back("appended");
  EXPECT_EQ(scan(), want);
  ASSERT_TRUE(Pack()) << Message();  // a new file under the same name
  // The pack drops deleted record 302, index 301 of want.
  want.erase(want.begin() + 301);
  EXPECT_EQ(scan(), want);
}

TEST_F(DbfTest, PackOfAllDeletedLeavesEmptyTable) {
  MakeSmall("t.dbf", {"a", "b"});
  for (int r : {1, 2}) {
    ASSERT_TRUE(Go(r));
    ASSERT_TRUE(DeleteRec());
  }
  ASSERT_TRUE(Pack());
  EXPECT_EQ(RecCount(), 0);
  EXPECT_EQ(RecNo(), 0);
  EXPECT_TRUE(dEOF() && dBOF());
  auto b = Bytes("t.dbf");
  // Only the 129-byte header and the end mark remain.
  ASSERT_EQ(b.size(), 130u);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(Le32(b, 4), 0u);
}

struct LocateCase {
  const char* spec;
  const char* value;
  int found;  // record, 0 = not found
};

// GoogleTest uses this to print a case as its spec and value in failure messages.
void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.spec << " = " << c.value;
}

class LocateTest : public DbfTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FindsInPhysicalOrder) {
  MakeSmall("t.dbf", {"apple", "Applesauce", "grape", "pineapple"});
  // Record 1 is deleted and hidden, yet Locate can still find it, because it scans the file in
  // physical order.
  ASSERT_TRUE(Go(1));
  ASSERT_TRUE(DeleteRec());
  SetIgnoreDel(true);
  const LocateCase& c = GetParam();
  EXPECT_EQ(Locate(c.spec, std::string(c.value)), c.found != 0);
  EXPECT_EQ(Code(), 0) << Message();
  if (c.found) {
    EXPECT_EQ(RecNo(), c.found);
  } else {
    EXPECT_TRUE(dEOF());
    // A miss leaves the area at EOF on record 5, one past the four records, without setting an
    // error code.
    EXPECT_EQ(RecNo(), 5);
  }
}

// A plain spec matches a case-sensitive prefix, EXACT the whole value without its padding, NOCASE
// ignores case, and CONTAINED matches anywhere; QTY 2.5 is record 3 (i = 2) and FLAG T is record 1
// (even i).
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateTest,
    ::testing::Values(LocateCase{"name", "apple", 1},  // deleted, yet found
                      LocateCase{"NAME", "Apples", 2}, LocateCase{"name EXACT", "Apples", 0},
                      LocateCase{"name exact", "grape", 3}, LocateCase{"name", "APPLES", 0},
                      LocateCase{"name nocase", "APPLES", 2}, LocateCase{"name CONTAINED", "eapp", 4},
                      LocateCase{"name", "eapp", 0}, LocateCase{"qty", "2.5", 3}, LocateCase{"flag", "T", 1},
                      LocateCase{"name", "kiwi", 0}));

TEST_F(DbfTest, ContinueAndLocateErrors) {
  MakeSmall("t.dbf", {"ab", "x", "abc"});
  EXPECT_FALSE(Continue());
  EXPECT_THAT(Message(), HasSubstr("Call to CONTINUE not preceeded by call to LOCATE. [Continue]"));
  ASSERT_TRUE(Locate("name", std::string("ab")));
  EXPECT_EQ(RecNo(), 1);
  // CONTINUE resumes after record 1 with the same prefix and finds "abc" at record 3, passing "x";
  // the next call finds nothing and leaves EOF.
  ASSERT_TRUE(Continue());
  EXPECT_EQ(RecNo(), 3);
  EXPECT_FALSE(Continue());
  EXPECT_TRUE(dEOF());
  EXPECT_FALSE(Locate("  ", std::string("x")));
  EXPECT_THAT(Message(), HasSubstr("No field name specified [Locate/Count/Sum]"));
  EXPECT_FALSE(Locate("nope exact", std::string("x")));
  EXPECT_THAT(Message(), HasSubstr("Unrecognized field name [Locate/Count/Sum(nope exact)]"));
}

TEST_F(DbfTest, OemTablesStoreTranslatedText) {
  ASSERT_TRUE(CreateDbf(Path("o.dbf"), 1, {{"name", 'C', 6, 0}}));
  UseOptions oem;
  oem.oem = true;
  // With the OEM option, text set and read through fields is Windows-1252 while the bytes on disk
  // are OEM.
  ASSERT_TRUE(Use(Path("o.dbf") + " EXCLUSIVE", nullptr, 0, oem));
  ClearRecord();
  const std::string ansi = "caf\xE9";  // Windows-1252 e acute
  SetFieldText(1, ansi);
  ASSERT_TRUE(Append());
  EXPECT_EQ(Peek(1, 1), AnsiToOem(ansi) + "  ");  // raw bytes are OEM
  EXPECT_EQ(GetFieldText(1), ansi + "  ");        // the buffer stays readable
  // Locate compares against the Windows-1252 value, so it finds the record stored in OEM.
  ASSERT_TRUE(Locate("name", ansi));
  ASSERT_TRUE(Go(1));
  EXPECT_EQ(GetFieldText(1), ansi + "  ");
}

TEST_F(DbfTest, PeekPokeAndFieldQueries) {
  MakeSmall("t.dbf", {"a", "b"});
  // FLAG of record 1 is T because MakeSmall sets it for even indexes. Record 0, a record past the
  // count and field 4 all read as empty, and the bad field also sets 220.
  EXPECT_EQ(Peek(3, 1), "T");
  EXPECT_EQ(Peek(1, 0), "");
  EXPECT_EQ(Peek(1, 3), "");
  EXPECT_EQ(Peek(4, 1), "");
  EXPECT_EQ(Code(), 220);
  ASSERT_TRUE(Poke(1, 2, "zz"));
  EXPECT_EQ(Peek(1, 2), "zz        ");
  ASSERT_TRUE(Go(2));  // Poke went to the file, not to the buffers
  EXPECT_EQ(RTrim(GetFieldText(1)), "zz");
  EXPECT_EQ(FieldType(2), 'N');
  EXPECT_EQ(FieldLen(2), 6);
  EXPECT_EQ(FieldDec(2), 2);
  // FieldType refuses field 0, although Peek accepts it as the deletion flag, and answers a space.
  EXPECT_EQ(FieldType(0), ' ');
  EXPECT_THAT(Message(), HasSubstr("Invalid field number. [FieldType(0)]"));
}

TEST_F(DbfTest, FailedFlushIsReportedAndRetriedAtClose) {
  MakeSmall("t.dbf", {"a"});
  {
    ScopedIoFault fault(IoFault::Of(IoOp::kSync));
    EXPECT_FALSE(FlushDbf());
    EXPECT_THAT(Message(), HasSubstr("Unable to flush file [FlushFile]"));
  }
  // Outside the fault the close flushes again and succeeds; the header count at offset 4 then
  // shows the one record.
  EXPECT_TRUE(CloseArea());
  auto b = Bytes("t.dbf");
  EXPECT_EQ(Le32(b, 4), 1u);
}

TEST_F(DbfTest, LocksOnExclusiveTablesAlwaysSucceed) {
  MakeSmall("t.dbf", {"a"});
  // On an exclusive table a record lock is still recorded, and UnLock clears the list; a second
  // UnLock with nothing held also succeeds.
  EXPECT_TRUE(RLock(1));
  EXPECT_EQ(CurrentTable()->locked_records.size(), 1u);
  EXPECT_TRUE(UnLock());
  EXPECT_TRUE(CurrentTable()->locked_records.empty());
  EXPECT_TRUE(UnLock());
}

TEST_F(DbfTest, SharedTableNeedsALockToChange) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  // Reopened shared, Replace on record 1 fails with 1200 until RLock(1) holds it.
  ASSERT_TRUE(Use(Path("t.dbf")));
  EXPECT_FALSE(Replace());
  EXPECT_EQ(Code(), 1200);
  EXPECT_THAT(Message(), HasSubstr("Record #1 in T [REPLACE]"));
  ASSERT_TRUE(RLock(1));
  EXPECT_TRUE(Replace());
}

}  // namespace
}  // namespace tv::testing
