// Activation of the table component: creating the file from its field list
// (with corrections and notices), opening failures as exceptions, the
// properties that shape the open, and commands on a closed component.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codepage/codepage.h"
#include "common/le_bytes.h"
#include "component/field_list.h"
#include "component_test_util.h"
#include "errors/errors.h"

namespace tv::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using testkit::Le16;

// tips.dbf is missing, so Open creates it with its memo and index from EntryFieldList; with no
// records both Eof and Bof are set.
TEST_F(ComponentTest, EntryTableIsCreatedFromItsFieldListWithEmptyMemoFile) {
  {
    TTzDbf tips("tips");
    ConfigureEntryTable(tips);
    tips.Open();
    EXPECT_TRUE(tips.Eof());
    EXPECT_TRUE(tips.Bof());
    EXPECT_EQ(tips.RecCount(), 0);
    EXPECT_EQ(tips.Fields().size(), 10u);
    // FieldByName ignores case, and an N field with no decimals is reported as kInteger.
    EXPECT_EQ(tips.FieldByName("INFO").kind, FieldKind::kMemo);
    EXPECT_EQ(tips.FieldByName("faccess").kind, FieldKind::kDate);
    EXPECT_EQ(tips.FieldByName("nodeid").kind, FieldKind::kInteger);
  }
  auto dbf = Bytes("tips.dbf");
  // The file is the header and one end byte: 353 + 1 = 354.
  ASSERT_EQ(dbf.size(), 354u);
  EXPECT_EQ(dbf[0], 0x8B);
  // Header length 353 = 32 + 10 field descriptors × 32 + 1 terminator; record length 128 = 1
  // deletion flag + widths 10+10+60+1+1+1+1+25+10+8.
  EXPECT_EQ(Le16(dbf, 8), 353);
  EXPECT_EQ(Le16(dbf, 10), 128);
  EXPECT_EQ(dbf[28], 1) << "production-index flag";
  EXPECT_EQ(dbf[352], 0x0D);
  EXPECT_EQ(dbf[353], 0x1A);

  auto dbt = Bytes("tips.dbt");
  const std::vector<unsigned char> header = {1, 0, 0, 0, 0, 0, 0, 0, 't', 'i', 'p', 's',
                                             0, 0, 0, 0, 0, 0, 2, 1, 0,   2,   0,   0};
  // A new memo file is only this header: no memo block exists before a memo is written.
  EXPECT_EQ(dbt, header);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(ComponentTest, EntryRecordIsWrittenByteExactly) {
  TTzDbf tips("tips");
  ConfigureEntryTable(tips);
  tips.Open();
  ASSERT_TRUE(tips.AppendBlank());
  tips.ReplaceInt("parentid", 0);
  tips.ReplaceInt("nodeid", 1);
  tips.ReplaceStr("keywords", "Caf\xE9 notes");
  tips.ReplaceBool("is_tip", true);
  tips.ReplaceBool("is_folder", false);
  tips.ReplaceBool("is_html", false);
  tips.ReplaceStr("favourite", "N");
  tips.ReplaceStr("ctime", "09/12/26");
  tips.ReplaceStr("info", "text of the tip");
  // An empty date is written as 8 blanks, the last part of the expected record.
  tips.ReplaceDate("faccess", "  /  /  ");
  ASSERT_TRUE(tips.ReplaceRec()) << Message();
  tips.Post();
  ASSERT_TRUE(tips.FlushDbf());
  tips.Close();

  auto b = Bytes("tips.dbf");
  ASSERT_EQ(b.size(), 353u + 128 + 1);
  std::string record(b.begin() + 353, b.begin() + 353 + 128);
  std::string keywords = "Caf\x82 notes";  // OEM code page
  // Blank deletion flag, parentid and nodeid right-aligned in 10, keywords translated and padded
  // to 60, T F F for the logicals, N, ctime padded to 25, memo block number 1 right-aligned in 10,
  // then the blank date.
  const std::string expected = " " + std::string(9, ' ') + "0" + std::string(9, ' ') + "1" + keywords +
                               std::string(60 - keywords.size(), ' ') + "TFF" + "N" + "09/12/26" +
                               std::string(17, ' ') + std::string(9, ' ') + "1" + std::string(8, ' ');
  EXPECT_EQ(record, expected);
  EXPECT_EQ(b.back(), 0x1A);
  auto dbt = Bytes("tips.dbt");
  // The text starts at byte 520, 512 + 8, and its 15 bytes run to the end of the file.
  ASSERT_EQ(dbt.size(), 512u + 8 + 15);
  EXPECT_EQ(std::string(dbt.begin() + 520, dbt.end()), "text of the tip");
}

TEST_F(ComponentTest, ExistingTableIsOpenedNotRecreated) {
  {
    TTzDbf t("small");
    OpenSmall(t, {"a", "b"});
  }
  TTzDbf t("small");
  t.SetDbfFileName(Path("small"));  // ".DBF"/".dbf" added
  EXPECT_EQ(t.DbfFileName(), Path("small.dbf"));
  // An existing file wins over DbfFields: this list is not applied, and the records and their name
  // field are read as they were created.
  t.DbfFields = {"other,C,5,0"};
  t.Open();
  EXPECT_EQ(t.RecCount(), 2);
  EXPECT_EQ(Name(t), "a");
}

struct Correction {
  std::string line;
  std::string stored;  // name,type,length,decimals after correction
  std::string notice;  // "" when the line needs none
};

// Names the case by its line, so test names stay readable and stable.
void PrintTo(const Correction& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class FieldListCorrections : public ::testing::TestWithParam<Correction> {};

// Each line is parsed alone under the table name "tips", which the notice names; a line that needs
// correction yields exactly one notice, and a clean line none.
TEST_P(FieldListCorrections, CorrectsWithNotice) {
  const Correction& c = GetParam();
  std::vector<std::string> notices;
  std::vector<FieldSpec> fields;
  ASSERT_TRUE(ParseFieldList(
      {c.line}, "tips", [&](const std::string& t) { notices.push_back(t); }, fields));
  ASSERT_EQ(fields.size(), 1u);
  const FieldSpec& f = fields[0];
  EXPECT_EQ(f.name + "," + f.type + "," + std::to_string(f.length) + "," + std::to_string(f.decimals),
            c.stored);
  if (c.notice.empty()) {
    EXPECT_TRUE(notices.empty());
  } else {
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], c.notice);
  }
}

// Blanks around parts and lower-case types pass silently, names are cut to 10 characters silently,
// G becomes M and unknown types become C, numeric length is capped at 20, decimals are at most
// length − 2 and never below 0 (5,4 → 5,3; 1,1 → 1,0), and C fields are capped at 254 with no
// decimals.
INSTANTIATE_TEST_SUITE_P(
    Lines, FieldListCorrections,
    ::testing::Values(
        Correction{" info , M , 10 , 0 ", "info,M,10,0", ""},
        Correction{"averyveryverylongname,C,5,0", "averyveryv,C,5,0", ""},
        Correction{
            "pic,G,10,0", "pic,M,10,0",
            "Invalid field definition for tips: pic,G,10,0. Will use corrected definition: pic,M,10,0"},
        Correction{
            "odd,Q,12,0", "odd,C,12,0",
            "Invalid field definition for tips: odd,Q,12,0. Will use corrected definition: odd,C,12,0"},
        Correction{
            "big,N,30,20", "big,N,20,18",
            "Invalid field definition for tips: big,N,30,20. Will use corrected definition: big,N,20,18"},
        Correction{
            "tight,N,5,4", "tight,N,5,3",
            "Invalid field definition for tips: tight,N,5,4. Will use corrected definition: tight,N,5,3"},
        // Too short for any decimals: none rather than a negative count.
        Correction{
            "tiny,N,1,1", "tiny,N,1,0",
            "Invalid field definition for tips: tiny,N,1,1. Will use corrected definition: tiny,N,1,0"},
        Correction{
            "wide,C,255,3", "wide,C,254,0",
            "Invalid field definition for tips: wide,C,255,3. Will use corrected definition: wide,C,254,0"},
        Correction{"lower,m,10,0", "lower,M,10,0", ""}));

TEST_F(ComponentTest, FieldListRefusals) {
  std::vector<std::string> notices;
  auto note = [&](const std::string& t) { notices.push_back(t); };
  std::vector<FieldSpec> fields;
  EXPECT_FALSE(ParseFieldList({}, "t", note, fields));
  EXPECT_EQ(notices, std::vector<std::string>{"FieldList.Count is <= 0 trying to create a database"});
  // A wrong part count or a non-numeric length fails the whole list, even when its other lines are
  // valid.
  EXPECT_FALSE(ParseFieldList({"a,C,10,0", "b,C,10"}, "t", note, fields));
  EXPECT_FALSE(ParseFieldList({"a,C,10,0,1"}, "t", note, fields));
  EXPECT_FALSE(ParseFieldList({"a,C,ten,0"}, "t", note, fields));
  // An X line is dropped rather than corrected, and the rest of the list is kept.
  ASSERT_TRUE(ParseFieldList({"skip,X,1,0", "keep,L,1,0"}, "t", note, fields));
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "keep");
}

TEST_F(ComponentTest, FailedCreationNoticesAndTheOpenFailsWithTheEngineMessage) {
  TTzDbf t("bad");
  t.SetDbfFileName(Path("bad.dbf"));
  // The line has three parts, which ParseFieldList refuses, so the table cannot be created.
  t.DbfFields = {"a,C,10"};
  t.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
  try {
    t.Open();
    FAIL() << "opened";
  } catch (const DatasetError& e) {
    EXPECT_EQ(std::string(e.what()), "Dataset error: Error # 2 (File not found)\r\nFailure to open " +
                                         Path("bad.dbf") + " [USE/OpenDbf]");
  }
  // The creation failure is only a notice; the exception comes from the engine's open of the file
  // that was never made.
  EXPECT_EQ(notices_, std::vector<std::string>{"Could not create \"" + Path("bad.dbf") + "\""});
  EXPECT_FALSE(t.Active());
  // After the failed open the component is inactive and holds no work area.
  EXPECT_EQ(t.Area(), 0);
}

TEST_F(ComponentTest, MissingFileWithoutCreateIfNotFoundAndMissingFileName) {
  TTzDbf t("t");
  try {
    t.Open();
    FAIL();
  } catch (const DatasetError& e) {
    // Without a file name, Open throws its own message rather than an engine error.
    EXPECT_STREQ(e.what(), "The FileName property of the dataset not set");
  }
  t.SetDbfFileName(Path("none.dbf"));
  // With CreateIfNotFound off a missing file is an error, and nothing is created.
  t.CreateIfNotFound = false;
  t.DbfFields = {"a,C,10,0"};
  EXPECT_THROW(t.Open(), DatasetError);
  EXPECT_FALSE(FileExist(Path("none.dbf")));
}

TEST_F(ComponentTest, FileHeldByAnotherOpenIsASharingViolation) {
  TTzDbf first("first");
  OpenSmall(first, {"a"});
  TTzDbf second("second");
  second.SetDbfFileName(Path("small.dbf"));
  // first already holds the file exclusively through OpenSmall, so this exclusive open fails with
  // sharing violation 32, thrown as DatasetError.
  second.SetExclusive(true);
  try {
    second.Open();
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_THAT(e.what(), StartsWith("Dataset error: Error # 32 (File sharing violation)"));
  }
  EXPECT_EQ(Name(first), "a");  // the first table is untouched
}

TEST_F(ComponentTest, ClosedComponentAndFieldsBeforeTheFirstOpen) {
  TTzDbf t("small");
  try {
    // Before the first open, field reads throw a message naming DbfFields.
    t.FieldGet("name");
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_STREQ(e.what(), ".DbfFields undefined. Set Active to TRUE");
  }
  OpenSmall(t, {"a"});
  EXPECT_THROW(t.FieldGet("nosuch"), DatasetError);
  t.Close();
  try {
    t.GoTop();
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Error # 1103"));
    EXPECT_THAT(e.what(), HasSubstr("Database is not open [small.TziSetToBegin]"));
  }
  // On a closed component AppendBlank throws instead of returning false, unlike the read-only
  // refusal below.
  EXPECT_THROW((void)t.AppendBlank(), DatasetError);
  EXPECT_THROW(t.FieldGet("name"), DatasetError);
}

TEST_F(ComponentTest, AutoFixRecCountTakesTheCountFromTheFileSize) {
  {
    TTzDbf t("small");
    OpenSmall(t, {"a", "b", "c"});
  }
  // Byte 4 is the header's record count; the patch makes the header claim one record while three
  // stay in the file.
  SetByte("small.dbf", 4, 1);  // header says one record
  TTzDbf t("small");
  t.SetDbfFileName(Path("small.dbf"));
  t.Open();
  // The first open trusts the header's count.
  EXPECT_EQ(t.RecCount(), 1);
  t.Close();
  // AutoFixRecCount takes the count from the file size: with record length 17 (1 + 10 + 5 + 1) the
  // file holds three records.
  t.AutoFixRecCount = true;
  t.Open();
  EXPECT_EQ(t.RecCount(), 3);
  t.GoBottom();
  EXPECT_EQ(Name(t), "c");
}

TEST_F(ComponentTest, ReadOnlyTableRefusesEveryChange) {
  {
    TTzDbf t("small");
    OpenSmall(t, {"a"});
  }
  auto before = Bytes("small.dbf");
  TTzDbf t("small");
  t.SetDbfFileName(Path("small.dbf"));
  t.ReadOnly = true;
  t.Open();
  EXPECT_EQ(Name(t), "a");
  // AppendBlank, DeleteRec, Pack and ReplaceRec return false (AppendBlank with code 5), while
  // ReplaceStr, which would start an edit, throws.
  EXPECT_FALSE(t.AppendBlank());
  EXPECT_EQ(Code(), 5);
  EXPECT_FALSE(t.DeleteRec());
  EXPECT_FALSE(t.Pack());
  EXPECT_FALSE(t.ReplaceRec());
  EXPECT_THROW(t.ReplaceStr("name", "b"), DatasetError);
  t.Close();
  EXPECT_EQ(Bytes("small.dbf"), before);
}

TEST_F(ComponentTest, OemTableStoresTextsInTheOemCodePageAnsiTableAsTyped) {
  const std::string text = "caf\xE9";  // "café" in the program's code page
  for (TTableLanguage lang : {TTableLanguage::tlOem, TTableLanguage::tlAnsi}) {
    const std::string file = lang == TTableLanguage::tlOem ? "oem.dbf" : "ansi.dbf";
    TTzDbf t(lang == TTableLanguage::tlOem ? "oem" : "ansi");
    t.SetDbfFileName(Path(file));
    t.DbfFields = {"name,C,10,0", "info,M,10,0"};
    t.TableLanguage = lang;
    t.SetExclusive(true);
    t.Open();
    ASSERT_TRUE(t.AppendBlank());
    t.ReplaceStr("name", text);
    t.ReplaceStr("info", text);
    ASSERT_TRUE(t.ReplaceRec()) << Message();
    ASSERT_TRUE(t.FlushDbf());
    EXPECT_EQ(RTrim(t.FieldGet("name")), text);
    EXPECT_EQ(t.FieldGet("info"), text);
    // An OEM table stores text through AnsiToOem and reads turn it back, so FieldGet returns the
    // typed text for both kinds.
    const std::string stored = lang == TTableLanguage::tlOem ? AnsiToOem(text) : text;
    EXPECT_EQ(RTrim(t.Peek(1, 1)), stored);
    t.Close();
    auto memo = Bytes(file.substr(0, file.size() - 3) + "dbt");
    ASSERT_GE(memo.size(), 512u + 8 + stored.size());
    // As in the entry table, the memo text starts at byte 520.
    EXPECT_EQ(std::string(memo.begin() + 520, memo.begin() + 520 + static_cast<long>(stored.size())), stored);
  }
}

TEST_F(ComponentTest, ChangingFileNameOrExclusiveReopens) {
  {
    TTzDbf other("other");
    other.SetDbfFileName(Path("other.dbf"));
    other.DbfFields = {"name,C,10,0", "qty,N,5,0", "flag,L,1,0"};
    other.Open();
    ASSERT_TRUE(other.AppendBlank()) << Message();
    other.ReplaceStr("name", "x");
    ASSERT_TRUE(other.ReplaceRec()) << Message();
  }
  TTzDbf t("small");
  OpenSmall(t, {"a", "b"});
  const int area = t.Area();
  // Setting a new file name on an open component reopens it on that file, so the count and the
  // record come from other.dbf.
  t.SetDbfFileName(Path("other.dbf"));
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.RecCount(), 1);
  EXPECT_EQ(Name(t), "x");
  // Changing Exclusive also reopens, but in the same work area.
  t.SetExclusive(false);
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.Area(), area);
}

TEST_F(ComponentTest, TwoComponentsInterleaveOnTheirOwnAreas) {
  TTzDbf a("small");
  OpenSmall(a, {"a1", "a2"});
  TTzDbf b("tips");
  ConfigureEntryTable(b);
  b.Open();
  ASSERT_NE(a.Area(), b.Area());
  // b's AppendBlank and field change leave an edit pending on b; moving a neither posts nor drops
  // it, and b's ReplaceRec then writes to b's own area.
  ASSERT_TRUE(b.AppendBlank());
  b.ReplaceStr("keywords", "folder");
  EXPECT_TRUE(a.Skip(1));
  ASSERT_TRUE(b.ReplaceRec());
  EXPECT_EQ(Name(a), "a2");
  EXPECT_EQ(RTrim(b.FieldGet("keywords")), "folder");
}

}  // namespace
}  // namespace tv::testing
