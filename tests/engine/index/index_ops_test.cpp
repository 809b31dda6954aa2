// Index operations on the entry table: building, order, Find, moves in tag
// order, and the index-list form.
#include <gmock/gmock.h>

#include "entry_table_util.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Recs = std::vector<std::int32_t>;

TEST(IndexListTest, ParsesAndDescribesTagLines) {
  auto tags = ParseIndexList({"NODEID,F,F,nodeid", "", "LONGERNAME12,T,T,upper(keywords)", "nodeid > 3",
                              "SHORT,t", "", "LAST,F,F,parentid"});
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].name, "NODEID");
  EXPECT_EQ(tags[0].key_expr, "nodeid");
  EXPECT_FALSE(tags[0].descending || tags[0].unique);
  EXPECT_EQ(tags[1].name, "LONGERNAME");
  EXPECT_TRUE(tags[1].descending && tags[1].unique);
  EXPECT_EQ(tags[1].key_expr, "upper(keywords)");
  EXPECT_EQ(tags[1].for_expr, "nodeid > 3");
  EXPECT_TRUE(tags[2].descending);  // "t" counts as yes
  EXPECT_EQ(tags[2].key_expr, "");
  EXPECT_EQ(tags[3].for_expr, "");  // the missing last FOR line
  EXPECT_EQ(
      DescribeTags({tags[0], tags[1]}),
      (std::vector<std::string>{"NODEID,F,F,nodeid", "", "LONGERNAME,T,T,upper(keywords)", "nodeid > 3"}));
}

TEST_F(EntryTableTest, EmptyTableGetsThreeEmptyTags) {
  MakeEntryTable({});
  EXPECT_EQ(ReadAll(Path("tips.mdx")).size(), 8192u);
  EXPECT_EQ(CurrentTag(), "NODEID");
  EXPECT_EQ(CurrentOrder(), 1);
  EXPECT_THAT(Forward(), IsEmpty());
  EXPECT_THAT(Backward(), IsEmpty());
  EXPECT_FALSE(Find("1"));
  EXPECT_EQ(Eng().errors.Code(), 0);
  EXPECT_TRUE(dEOF());
  EXPECT_THAT(Problems(), IsEmpty());
  // The first append goes into every tag.
  ASSERT_TRUE(AddEntry(0, 1, "First"));
  EXPECT_THAT(Forward(), ElementsAre(1));
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(EntryTableTest, MovesFollowTheCurrentTagAndHideDeletedRecords) {
  MakeEntryTable({{42, 5, "delta"}, {0, 3, "Alpha"}, {42, 9, "charlie"}, {7, 1, "bravo"}, {0, 2, "Echo"}});
  EXPECT_EQ(RecNo(), 4) << "SetIndexTo stands on the first record in NODEID order";
  EXPECT_EQ(Forward(), (Recs{4, 5, 2, 1, 3}));
  EXPECT_EQ(Backward(), (Recs{4, 5, 2, 1, 3}));
  ASSERT_TRUE(SetOrderToTag("parentid"));
  EXPECT_EQ(Forward(), (Recs{2, 5, 4, 1, 3}));  // equal keys by record number after a build
  ASSERT_TRUE(SetOrderToTag("LIST"));
  EXPECT_EQ(Forward(), (Recs{2, 5, 4, 3, 1}));  // byte order: upper case first
  EXPECT_EQ(Backward(), (Recs{2, 5, 4, 3, 1}));

  // Deleted records are passed over, at the ends too.
  ASSERT_TRUE(Go(2) && DeleteRec());
  ASSERT_TRUE(Go(1) && DeleteRec());
  EXPECT_EQ(Forward(), (Recs{5, 4, 3}));
  EXPECT_EQ(Backward(), (Recs{5, 4, 3}));
  // A move from a record reached by number continues in tag order from it.
  ASSERT_TRUE(Go(4) && Skip(1));
  EXPECT_EQ(RecNo(), 3);
  ASSERT_TRUE(Skip(-2));
  EXPECT_EQ(RecNo(), 5);
  // Natural order again.
  ASSERT_TRUE(SetOrderToTag(""));
  EXPECT_EQ(CurrentTag(), "");
  EXPECT_EQ(CurrentOrder(), 0);
  EXPECT_EQ(Forward(), (Recs{3, 4, 5}));
}

TEST_F(EntryTableTest, OrderSelectionAndItsErrors) {
  MakeEntryTable({{1, 1, "a"}, {1, 2, "b"}});
  ASSERT_TRUE(SetOrderToTag("  parentid "));
  EXPECT_EQ(CurrentOrder(), 2);
  ASSERT_TRUE(SetOrderToTag("PARENTID"));
  EXPECT_EQ(CurrentTag(), "PARENTID");

  EXPECT_FALSE(SetOrderToTag("PARENT"));
  EXPECT_EQ(Eng().errors.Code(), 220);
  EXPECT_EQ(
      Eng().errors.Detail(),
      "Invalid Index Order Specified: SET_ORDER_TO. [SetOrderToTag(PARENT)] (DBF=" + Path("tips.dbf") + ")");
  EXPECT_EQ(CurrentTag(), "PARENTID") << "a refused name keeps the order";
  EXPECT_FALSE(Set_Order_To(4));
  EXPECT_EQ(Eng().errors.Detail(),
            "Invalid Index Order Specified: SET_ORDER_TO. [Set_Order_To(4)] (DBF=" + Path("tips.dbf") + ")");
  ASSERT_TRUE(Set_Order_To(3));
  EXPECT_EQ(CurrentTag(), "LIST");

  ASSERT_TRUE(SetOrderToTag(""));
  EXPECT_FALSE(Find("1"));
  EXPECT_EQ(Eng().errors.Code(), 254);
  EXPECT_EQ(Eng().errors.Detail(), "Cannot use Find() with index order 0 (natural order) [Find]");

  // The order change keeps the record; past the end it stays past the end.
  ASSERT_TRUE(Go(2) && SetOrderToTag("LIST"));
  EXPECT_EQ(RecNo(), 2);
  ASSERT_TRUE(Skip(-1));
  EXPECT_EQ(RecNo(), 1);
  ASSERT_FALSE(Find("zzz"));
  ASSERT_TRUE(SetOrderToTag("NODEID"));
  EXPECT_TRUE(dEOF());
  ASSERT_TRUE(Skip(-1));
  EXPECT_EQ(RecNo(), 2);

  ASSERT_TRUE(CloseIndex());
  EXPECT_FALSE(SetOrderToTag("NODEID"));
  EXPECT_EQ(Eng().errors.Code(), 221);
  EXPECT_EQ(Eng().errors.Detail(), "Index not open. (DBF=" + Path("tips.dbf") + ") [SetOrderToTag(NODEID)]");
  EXPECT_FALSE(Reindex());
  EXPECT_EQ(Eng().errors.Code(), 221);
}

// Find and FindExact by tag: the record it lands on, 0 for past the end.
struct FindCase {
  const char* tag;
  const char* text;
  bool exact;
  bool found;
  std::int32_t recno;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.tag << " " << c.text;
}

class FindTest : public EntryTableTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, LandsOnTheFirstVisibleRecordWithTheKey) {
  const FindCase& c = GetParam();
  // Record 6 is deleted (hidden); record 8 is the only one with parent 77, deleted.
  MakeEntryTable({{10, 1, "abcdef"},
                  {42, 2, "abc"},
                  {42, 3, "Folder"},
                  {5, 4, "caf\xE9 au lait"},
                  {-3, 5, "abd"},
                  {42, 6, "abc"},
                  {42, 7, "abcd"},
                  {77, 8, "gone"}});
  ASSERT_TRUE(Go(6) && DeleteRec() && Go(8) && DeleteRec());
  ASSERT_TRUE(SetOrderToTag(c.tag));
  bool found = !c.found;
  ASSERT_TRUE(SeekText(c.text, c.exact, found)) << Eng().errors.TakeMessage();
  EXPECT_EQ(found, c.found);
  EXPECT_EQ(Found(), c.found);
  if (c.recno == 0) {
    EXPECT_TRUE(dEOF());
    EXPECT_EQ(RecNo(), RecCount() + 1);
  } else {
    EXPECT_FALSE(dEOF());
    EXPECT_EQ(RecNo(), c.recno);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    ::testing::Values(FindCase{"NODEID", "42", false, false, 0},  // no such id
                      FindCase{"NODEID", "4", false, true, 4}, FindCase{"NODEID", " 4 ", false, true, 4},
                      FindCase{"NODEID", "8", false, false, 0},     // only record deleted and hidden
                      FindCase{"PARENTID", "42", false, true, 2},   // equal keys: lowest record first
                      FindCase{"PARENTID", "-3", false, true, 5},   // negative numbers
                      FindCase{"PARENTID", "77", false, false, 0},  // hidden, nothing after it
                      FindCase{"LIST", "abc", false, true, 2},      // "abc" + blanks sorts before "abcd"
                      FindCase{"LIST", "abcde", false, true, 1},    // prefix of "abcdef"
                      FindCase{"LIST", "abcde", true, false, 0},    // exact: the whole padded key
                      FindCase{"LIST", "abcd", true, true, 7}, FindCase{"LIST", "ab", false, true, 2},
                      FindCase{"LIST", "abz", false, false, 0}, FindCase{"LIST", "Folder", false, true, 3},
                      FindCase{"LIST", "folder", false, false, 0},  // case-sensitive
                      FindCase{"LIST", "caf\xE9", false, true, 4},  // the text translated to OEM
                      FindCase{"LIST", "zzz", false, false, 0}));

TEST_F(EntryTableTest, FindFollowsDeletionsAndInsertions) {
  // Records 7 and 3 both have parent 42.
  MakeEntryTable(
      {{1, 1, "a"}, {1, 2, "b"}, {42, 3, "c"}, {1, 4, "d"}, {1, 5, "e"}, {1, 6, "f"}, {42, 7, "g"}});
  ASSERT_TRUE(SetOrderToTag("PARENTID"));
  EXPECT_TRUE(Find("42"));
  EXPECT_EQ(RecNo(), 3);
  ASSERT_TRUE(Skip(1));
  EXPECT_EQ(RecNo(), 7);
  ASSERT_TRUE(Go(3) && DeleteRec());
  EXPECT_TRUE(Find("42"));
  EXPECT_EQ(RecNo(), 7);
  // A key inserted later goes in front of the equal keys already there.
  ASSERT_TRUE(AddEntry(42, 8, "h"));
  EXPECT_TRUE(Find("42"));
  EXPECT_EQ(RecNo(), 8);
  // An empty text does nothing.
  ASSERT_TRUE(Go(2));
  bool found = true;
  EXPECT_TRUE(SeekText("", false, found));
  EXPECT_FALSE(found);
  EXPECT_EQ(RecNo(), 2);
}

TEST_F(EntryTableTest, FindOnDescendingAndDateTags) {
  ASSERT_TRUE(CreateDbf(Path("d.dbf"), 2, {{"name", 'C', 10, 0}, {"seen", 'D', 8, 0}}));
  ASSERT_TRUE(Select(1) && Use(Path("d.dbf") + " EXCLUSIVE"));
  SetCenturyOn();
  const char* rows[][2] = {
      {"abx", "03/14/2026"}, {"abc", "  /  /    "}, {"b", "01/02/2025"}, {"abd", "03/14/2026"}};
  for (auto& r : rows) {
    ClearRecord();
    SetFieldText(1, r[0]);
    SetFieldText(2, r[1]);
    ASSERT_TRUE(Append());
  }
  ASSERT_TRUE(MakeIndex({{"DOWN", "name", "", true, false}, {"SEEN", "seen", "", false, false}}, "d"))
      << Eng().errors.TakeMessage();
  ASSERT_TRUE(SetIndexTo("d"));
  EXPECT_EQ(Forward(), (Recs{3, 1, 4, 2}));
  EXPECT_TRUE(Find("ab"));  // the first "ab..." in descending order
  EXPECT_EQ(RecNo(), 1);
  EXPECT_TRUE(FindExact("abc"));
  EXPECT_EQ(RecNo(), 2);
  ASSERT_TRUE(SetOrderToTag("SEEN"));
  EXPECT_EQ(Forward(), (Recs{3, 1, 4, 2})) << "the empty date sorts after every date";
  EXPECT_TRUE(Find(" 03/14/2026 "));
  EXPECT_EQ(RecNo(), 1);
  EXPECT_TRUE(Find("02/30/2026")) << "no such day reads as the empty date";
  EXPECT_EQ(RecNo(), 2);
  EXPECT_FALSE(Find("12/31/2030"));
  EXPECT_TRUE(dEOF());
  EXPECT_THAT(Problems(), IsEmpty());
}

TEST_F(EntryTableTest, ReplaceMovesTheChangedKeysOnly) {
  MakeEntryTable({{0, 1, "one"}, {0, 2, "two"}, {1, 3, "three"}});
  auto before = ReadAll(Path("tips.mdx"));
  ASSERT_TRUE(Go(2) && Replace());  // nothing changed
  EXPECT_EQ(ReadAll(Path("tips.mdx")), before)
      << "a record whose keys did not change leaves the index as it was";

  ASSERT_TRUE(AddEntry(1, 4, "four"));
  SetFieldNumber(2, 40);
  ASSERT_TRUE(Replace());
  EXPECT_THAT(Problems(), IsEmpty());
  EXPECT_FALSE(Find("4"));
  EXPECT_TRUE(Find("40"));
  EXPECT_EQ(RecNo(), 4);
  // The current tag stands on the record's new entry.
  ASSERT_TRUE(Go(1));
  SetFieldNumber(2, 99);
  ASSERT_TRUE(Replace());
  ASSERT_TRUE(Skip(-1));
  EXPECT_EQ(RecNo(), 4);
  EXPECT_EQ(Forward(), (Recs{2, 3, 4, 1}));
}

TEST_F(EntryTableTest, KeysChangedBehindTheIndexAreReported) {
  MakeEntryTable({{0, 1, "one"}, {0, 2, "two"}});
  ASSERT_TRUE(Poke(2, 2, "        77"));  // nodeid of record 2, without index upkeep
  auto problems = Problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "NODEID: record 2 is entered under \"2\", its key is \"77\"");
  ASSERT_TRUE(Go(2));
  SetFieldText(3, "changed");
  EXPECT_FALSE(Replace());
  EXPECT_EQ(Eng().errors.Code(), 212);
  EXPECT_EQ(Eng().errors.Detail(),
            "Key: \"77\" not in index: " + Path("tips.mdx") + " [tag: NODEID]. [SyncIndex-1] Record: 2");
  // In another order the replace goes on until the remembered entry is missing.
  ASSERT_TRUE(SetOrderToTag("LIST"));
  ASSERT_TRUE(Go(2));
  SetFieldNumber(2, 78);
  EXPECT_FALSE(Replace());
  EXPECT_EQ(Eng().errors.Code(), 254);
  EXPECT_EQ(Eng().errors.Detail(),
            "Record number 2 not found in index. " + Path("tips.mdx") + " [tag: NODEID] [CompareKeys]");
}

TEST_F(EntryTableTest, PackRebuildsTheIndexWithTheNewRecordNumbers) {
  MakeEntryTable({{0, 1, "a"}, {0, 2, "b"}, {1, 3, "c"}, {1, 4, "d"}, {2, 5, "e"}});
  ASSERT_TRUE(SetOrderToTag("PARENTID"));
  ASSERT_TRUE(Go(1) && DeleteRec() && Go(3) && DeleteRec());
  ASSERT_TRUE(Pack()) << Eng().errors.TakeMessage();
  EXPECT_EQ(RecCount(), 3);
  EXPECT_EQ(CurrentTag(), "PARENTID") << "Reindex keeps the order by name";
  EXPECT_THAT(Problems(), IsEmpty());
  ASSERT_TRUE(SetOrderToTag("NODEID"));
  EXPECT_TRUE(Find("4"));
  EXPECT_EQ(RecNo(), 2);
  EXPECT_EQ(GetFieldNumber(2), 4);
  EXPECT_EQ(Forward(), (Recs{1, 2, 3}));
  // Natural order stays natural through a rebuild.
  ASSERT_TRUE(SetOrderToTag(""));
  ASSERT_TRUE(Reindex());
  EXPECT_EQ(CurrentTag(), "");
  EXPECT_EQ(CurrentOrder(), 0);
}

}  // namespace
}  // namespace tv::testing
