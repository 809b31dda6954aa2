// Table file format: creating, opening and the header write.
#include <gmock/gmock.h>

#include "common/fixtures.h"
#include "common/le_bytes.h"
#include "dbf_test_util.h"
#include "io/file.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using testkit::Le16;
using testkit::Le32;

// The file size is the header length of 353 (32 + 10 descriptors of 32 + the 0x0D terminator) plus
// the 0x1A end byte, with no records. The clock's date lands in bytes 1 to 3, the record count at
// 4, the header length at 8 and the record length at 10. Each descriptor keeps its name at 0, its
// type at 11 and its length at 16.
TEST_F(DbfTest, NewEntryTableHasExactBytes) {
  ASSERT_TRUE(CreateDbf(Path("tips.dbf"), 10, EntryFields())) << Message();
  auto b = Bytes("tips.dbf");
  ASSERT_EQ(b.size(), 354u);
  EXPECT_EQ(b[0], 0x8B);
  EXPECT_EQ(b[1], 126);  // 2026
  EXPECT_EQ(b[2], 12);
  EXPECT_EQ(b[3], 9);
  EXPECT_EQ(Le32(b, 4), 0u);
  EXPECT_EQ(Le16(b, 8), 353);
  EXPECT_EQ(Le16(b, 10), 128);
  for (int i = 12; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[32]), 8), "PARENTID");
  EXPECT_EQ(b[32 + 11], 'N');
  EXPECT_EQ(b[32 + 16], 10);
  EXPECT_EQ(b[32 + 8 * 32 + 11], 'M');  // INFO
  EXPECT_EQ(b[32 + 8 * 32 + 16], 10);
  EXPECT_EQ(b[352], 0x0D);
  EXPECT_EQ(b[353], 0x1A);
  EXPECT_TRUE(std::filesystem::exists(Path("tips.dbt")));
}

// Names are trimmed, upper-cased and cut to 10 characters, and types are upper-cased. Date fields
// become 8 wide with 0 decimals, logicals 1 wide. A path without an extension gets ".DBF", and
// without a memo field no .DBT is made. The record length of 10 is 1 + 8 + 1.
TEST_F(DbfTest, CreateWithoutMemoAndNormalisedFields) {
  ASSERT_TRUE(CreateDbf(Path("plain"), 2, {{"  x\t", 'd', 3, 4}, {"longfieldname", 'l', 9, 0}}));
  EXPECT_FALSE(std::filesystem::exists(Path("plain.DBT")));
  auto b = Bytes("plain.DBF");
  ASSERT_EQ(b.size(), 32u + 64 + 1 + 1);
  EXPECT_EQ(b[0], 0x03);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[32])), "X");
  EXPECT_EQ(b[32 + 11], 'D');
  EXPECT_EQ(b[32 + 16], 8);
  EXPECT_EQ(b[32 + 17], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[64])), "LONGFIELDN");
  EXPECT_EQ(b[64 + 16], 1);
  EXPECT_EQ(Le16(b, 10), 10);
}

// Zero-length character and numeric fields, an unknown type, a blank name and a 300-wide character
// field all fail with 211 before any file exists. So does a count of zero fields.
TEST_F(DbfTest, CreateRefusesBadDefinitionsBeforeTouchingFiles) {
  const std::vector<std::vector<FieldSpec>> bad = {
      {{"a", 'C', 0, 0}}, {{"a", 'N', 0, 0}}, {{"a", 'X', 5, 0}}, {{"   ", 'C', 5, 0}}, {{"a", 'C', 300, 0}}};
  for (const auto& fields : bad) {
    EXPECT_FALSE(CreateDbf(Path("bad.dbf"), 1, fields));
    EXPECT_EQ(Code(), 211);
    EXPECT_THAT(Message(), HasSubstr("Invalid dBASE field definition [CreateDBF]"));
    EXPECT_FALSE(std::filesystem::exists(Path("bad.dbf")));
  }
  EXPECT_FALSE(CreateDbf(Path("bad.dbf"), 0, {}));
  EXPECT_EQ(Code(), 211);
}

// The table made here stays open with one record. Creating over it fails with code 32 and leaves
// the open table intact.
TEST_F(DbfTest, CreateRefusesToReplaceATableHeldOpen) {
  MakeSmall("held.dbf", {"a"});
  EXPECT_FALSE(CreateDbf(Path("held.dbf"), 1, {{"a", 'C', 5, 0}}));
  EXPECT_EQ(Code(), 32);
  EXPECT_EQ(RecCount(), 1);
}

// One corruption: a byte to overwrite at offset, or with offset SIZE_MAX the length to cut the
// file to. It also gives the expected code and a message fragment.
struct Tamper {
  const char* what;
  std::size_t offset;  // SIZE_MAX: truncate to `value`
  unsigned value;
  int code;
  const char* text;
};

void PrintTo(const Tamper& t, std::ostream* os) {
  *os << t.what;
}

class DbfTamperTest : public DbfTest, public ::testing::WithParamInterface<Tamper> {};

// A two-record table is closed, damaged, then opened. The open must fail with the case's code and
// text and leave no current table.
TEST_P(DbfTamperTest, OpenFailsCleanly) {
  const Tamper& t = GetParam();
  MakeSmall("t.dbf", {"a", "b"});
  CloseArea();
  if (t.offset == SIZE_MAX)
    Truncate("t.dbf", t.value);
  else
    SetByte("t.dbf", t.offset, static_cast<unsigned char>(t.value));
  EXPECT_FALSE(Use(Path("t.dbf")));
  EXPECT_EQ(Code(), t.code) << t.what;
  EXPECT_THAT(Message(), HasSubstr(t.text)) << t.what;
  EXPECT_EQ(CurrentTable(), nullptr);
}

// A header length of 32 leaves room for (32 - 32) / 32 = 0 descriptors. Cutting the file to 80
// bytes stops the read inside the second descriptor.
INSTANTIATE_TEST_SUITE_P(
    Corruption, DbfTamperTest,
    ::testing::Values(
        Tamper{"31 bytes", SIZE_MAX, 31, 210,
               "is not a dBASE database. (Prolog is less than 32 bytes) [USE/OpenDBF]"},
        Tamper{"version 0x30", 0, 0x30, 210, "is not a dBASE database.(Invalid version byte)+ [USE/OpenDBF]"},
        Tamper{"header length 32", 8, 32, 210,
               "t.dbf is not a dBASE database. (Number of fields is out of range) [Use/OpenDbf]"},
        Tamper{"descriptors cut", SIZE_MAX, 80, 100, "Error reading "},
        Tamper{"first descriptor 0x0D", 32, 0x0D, 222, "Error reading "},
        Tamper{"bad type", 32 + 11, 'X', 211, "Field: NAME [X] in "},
        Tamper{"record length too small", 10, 5, 210, "Record length is out of range"},
        Tamper{"dBASE II too short", 0, 0x02, 210, "(Header is less than 521 bytes) [Use/OpenDBF]"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "31 bytes" becomes
      // "31_bytes".
      std::string n = info.param.what;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The table from MakeSmall has three descriptors. A 0x0D written at the third ends the list there,
// and only two fields are read.
TEST_F(DbfTest, EarlyTerminatorEndsFieldList) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  SetByte("t.dbf", 32 + 64, 0x0D);  // third descriptor
  ASSERT_TRUE(Use(Path("t.dbf"))) << Message();
  EXPECT_EQ(FieldCount(), 2);
}

// A name filling all 11 bytes is read whole. After a NUL the remaining bytes are ignored, and
// names are upper-cased, so FieldNo finds "qty" as field 2.
TEST_F(DbfTest, ElevenCharacterNameWithoutTerminator) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  auto b = Bytes("t.dbf");
  std::memcpy(&b[32], "ABCDEFGHIJK", 11);
  std::memcpy(&b[64], "qty\0XXXXXXX", 11);
  WriteBytes("t.dbf", b);
  ASSERT_TRUE(Use(Path("t.dbf"))) << Message();
  EXPECT_EQ(Field(1), "ABCDEFGHIJK");
  EXPECT_EQ(Field(2), "QTY");
  EXPECT_EQ(FieldNo("qty"), 2);
}

// The header write sets the date and count but keeps bytes 12, 16 to 27 and 29 as found. The file
// holds a header of 4 × 32 + 1, two 18-byte records and the end byte.
TEST_F(DbfTest, HeaderWriteKeepsOtherProgramsBytes) {
  MakeSmall("t.dbf", {"a"});
  CloseArea();
  SetByte("t.dbf", 12, 0x55);
  SetByte("t.dbf", 29, 0x57);
  ASSERT_TRUE(Use(Path("t.dbf") + " EXCLUSIVE"));
  // Another program stores bytes 16..27 while we hold the table.
  {
    File f;
    ASSERT_TRUE(f.Open(Path("t.dbf"), File::Mode::kReadWrite));
    unsigned char mu[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(f.WriteAt(16, mu, 12));
  }
  Eng().clock = [] { return LocalTime{2027, 1, 2, 0, 0, 0}; };
  ClearRecord();
  ASSERT_TRUE(Append());
  ASSERT_TRUE(FlushDbf());
  auto b = Bytes("t.dbf");
  EXPECT_EQ(b[1], 127);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 2);
  EXPECT_EQ(Le32(b, 4), 2u);
  EXPECT_EQ(b[12], 0x55);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(b[16 + i], i + 1);
  EXPECT_EQ(b[29], 0x57);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(b.size(), 32u * 4 + 1 + 2 * 18 + 1);
}

// The count byte claims 10 records, but 43 bytes follow the 129-byte header: 43 / 18 gives 2 whole
// records. Without the option the claimed 10 stays, and reading record 3 fails with 213.
TEST_F(DbfTest, AutoFixRecCountCountsWholeRecords) {
  MakeSmall("t.dbf", {"a", "b", "c"});
  CloseArea();
  SetByte("t.dbf", 4, 10);
  Truncate("t.dbf", 129 + 2 * 18 + 7);  // two records and part of a third
  UseOptions fix;
  fix.auto_fix_rec_count = true;
  ASSERT_TRUE(Use(Path("t.dbf"), nullptr, 0, fix));
  EXPECT_EQ(RecCount(), 2);
  CloseArea();
  ASSERT_TRUE(Use(Path("t.dbf")));
  EXPECT_EQ(RecCount(), 10);
  EXPECT_FALSE(Go(3));  // a short read, not a crash
  EXPECT_EQ(Code(), 213);
}

TEST_F(DbfTest, NumberEncodings) {
  EXPECT_EQ(EncodeNumber(3.14159, 6, 2), "  3.14");
  EXPECT_EQ(EncodeNumber(-2.5, 6, 1), "  -2.5");
  EXPECT_EQ(EncodeNumber(42, 5, 0), "   42");
  EXPECT_EQ(EncodeNumber(123456, 5, 0), "*****");
  EXPECT_EQ(EncodeNumber(999.999, 6, 2), "******");  // rounds to 1000.00
  EXPECT_EQ(DecodeNumber("*****"), 0);
  EXPECT_EQ(DecodeNumber("     "), 0);
  EXPECT_EQ(DecodeNumber("  -7.25"), -7.25);
}

TEST_F(DbfTest, TooWideNumberIsStoredAsStarsAndReadsAsZero) {
  MakeSmall("t.dbf", {"a"});
  SetFieldNumber(2, 123456.0);
  ASSERT_TRUE(Replace());
  EXPECT_EQ(Peek(2, 1), "******");
  EXPECT_EQ(GetFieldNumber(2), 0);
}

// ---- Tables written by other programs ----------------------------------------

TEST_F(DbfTest, ReadsDbase2) {
  // Skipped when the fixture files are absent. The record size matches the header's record length,
  // and names may contain ':'.
  TV_SKIP_WITHOUT_FIXTURES();
  CopyFixture("infused-dbf/dbase_02.dbf", "d2.dbf");
  ASSERT_TRUE(Use(Path("d2.dbf"))) << Message();
  EXPECT_EQ(RecCount(), 9);
  EXPECT_EQ(RecSize(), CurrentTable()->info.record_length);
  EXPECT_EQ(FieldNo("EMP:NMBR"), 1);
  int payrate = FieldNo("PAYRATE");
  ASSERT_GT(payrate, 0);
  EXPECT_EQ(FieldDec(payrate), 3);
  EXPECT_EQ(FieldLen(payrate), 8);
  EXPECT_FALSE(CurrentTable()->info.has_memo);
}

TEST_F(DbfTest, ReadsDbase3WithDuplicateFieldNames) {
  TV_SKIP_WITHOUT_FIXTURES();
  CopyFixture("infused-dbf/dbase_03.dbf", "d3.dbf");
  ASSERT_TRUE(Use(Path("d3.dbf"))) << Message();
  EXPECT_EQ(RecCount(), 14);
  EXPECT_EQ(FieldCount(), 31);
  EXPECT_EQ(Field(1), "POINT_ID");
  // With duplicate names, a lookup in any case returns the lower field number.
  EXPECT_EQ(FieldNo("point_id"), 1);  // the first of the two
}

TEST_F(DbfTest, ReadsDbase4WithMemo) {
  TV_SKIP_WITHOUT_FIXTURES();
  CopyFixture("infused-dbf/dbase_8b.dbf", "d4.dbf");
  CopyFixture("infused-dbf/dbase_8b.dbt", "d4.dbt");
  ASSERT_TRUE(Use(Path("d4.dbf"))) << Message();
  EXPECT_EQ(RecCount(), 10);
  EXPECT_TRUE(CurrentTable()->info.has_memo);
  EXPECT_EQ(FieldType(6), 'M');
  EXPECT_EQ(FieldLen(2), 20);
  EXPECT_EQ(FieldDec(2), 2);
  EXPECT_EQ(FieldType(5), 'F');
}

TEST_F(DbfTest, ReadsJdbfTable) {
  TV_SKIP_WITHOUT_FIXTURES();
  CopyFixture("jdbfdriver/TEST.DBF", "TEST.DBF");
  ASSERT_TRUE(Use(Path("TEST.DBF"))) << Message();
  ASSERT_EQ(RecCount(), 3);
  EXPECT_EQ(RTrim(Peek(1, 3)), "0test3");
  EXPECT_EQ(GetFieldNumber(2), 10);
}

TEST_F(DbfTest, Level7AutoincrementFieldIsRefused) {
  TV_SKIP_WITHOUT_FIXTURES();
  CopyFixture("infused-dbf/dbase_8c.dbf", "d7.dbf");
  EXPECT_FALSE(Use(Path("d7.dbf")));
  EXPECT_EQ(Code(), 211);
  EXPECT_THAT(Message(), HasSubstr("Field: ID [+] in "));
}

// Two fields give a header of 68 + 2 × 48 + 1. A 'G' field is read back as 'M', and a record
// appended and reopened keeps its text.
TEST_F(DbfTest, Level7LayoutReadsAndCreates) {
  Eng().dbf.table_kind = 0x8C;
  ASSERT_TRUE(CreateDbf(Path("l7.dbf"), 2, {{"name", 'C', 12, 0}, {"pic", 'G', 0, 0}})) << Message();
  auto b = Bytes("l7.dbf");
  EXPECT_EQ(b[0], 0x8C);
  EXPECT_EQ(Le16(b, 8), 68 + 96 + 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[32])), "DBWINWE0");
  ASSERT_TRUE(Use(Path("l7.dbf") + " EXCLUSIVE")) << Message();
  EXPECT_EQ(FieldCount(), 2);
  EXPECT_EQ(FieldType(2), 'M');  // G read as memo
  ClearRecord();
  SetFieldText(1, "owl");
  ASSERT_TRUE(Append());
  CloseArea();
  ASSERT_TRUE(Use(Path("l7.dbf")));
  EXPECT_EQ(RTrim(GetFieldText(1)), "owl");
}

}  // namespace
}  // namespace tv::testing
