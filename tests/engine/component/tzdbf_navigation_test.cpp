// Moving through a table with the component: the Eof and Bof rules, Go,
// LocateRec, deletion with hidden records, Pack, and the edit states with
// their posting on move.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "component_test_util.h"

namespace tv::testing {
namespace {

using NavigationTest = ComponentTest;

// Bof and Eof are flags on a current record, not positions past the ends: GoTop sets Bof on record
// 1 and GoBottom sets Eof on the last, and both records stay readable.
TEST_F(NavigationTest, FirstLastAndSkipSetEofAndBof) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b", "c"});
  t.GoTop();
  EXPECT_TRUE(t.Bof());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(Name(t), "a");

  t.GoBottom();  // the last record is current and readable, yet Eof is true
  EXPECT_TRUE(t.Eof());
  EXPECT_FALSE(t.Bof());
  EXPECT_EQ(Name(t), "c");
  EXPECT_TRUE(t.Skip(-1));
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(Name(t), "b");

  // From b one step reaches c without Eof; only a further step past the last record sets it, and
  // Skip still returns true.
  EXPECT_TRUE(t.Skip(1));
  EXPECT_FALSE(t.Eof());
  EXPECT_TRUE(t.Skip(1));  // no further record: it stays current
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(Name(t), "c");
  EXPECT_EQ(t.RecNo(), 3);
  EXPECT_TRUE(t.Skip(1));
  EXPECT_EQ(Name(t), "c");
  EXPECT_TRUE(t.Skip(-1));  // back from past the end: the last record again
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(Name(t), "c");

  t.GoTop();
  EXPECT_TRUE(t.Skip(-1));  // nothing while Bof
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(Name(t), "a");
  EXPECT_TRUE(t.Skip(1));
  EXPECT_FALSE(t.Bof());
  EXPECT_EQ(Name(t), "b");
  ASSERT_TRUE(t.Go(1));
  EXPECT_TRUE(t.Skip(-1));  // runs off the first record
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(Name(t), "a");
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_TRUE(t.Skip(1));
  EXPECT_EQ(Name(t), "b");

  t.GoTop();
  EXPECT_TRUE(t.Skip(5));
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(Name(t), "c");
}

TEST_F(NavigationTest, EmptyTableIsAtBothEnds) {
  TTzDbf t("small");
  OpenSmall(t, {});
  // Every move on an empty table leaves RecNo 0 with both flags set, and fields read as blanks of
  // their width, here 10 for name.
  for (auto move : std::vector<std::function<void()>>{[&] { t.GoTop(); }, [&] { t.GoBottom(); },
                                                      [&] { EXPECT_TRUE(t.Skip(1)); },
                                                      [&] { EXPECT_TRUE(t.Skip(-1)); }}) {
    move();
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_EQ(t.FieldGet("name"), std::string(10, ' '));
  }
  EXPECT_FALSE(t.Go(1));
  EXPECT_EQ(Code(), 212);
}

TEST_F(NavigationTest, GoOutsideTheTableKeepsTheRecordAndAReplaceWritesNothing) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b"});
  ASSERT_TRUE(t.Go(2));
  EXPECT_FALSE(t.Eof());
  // A failed Go keeps record 2 current, yet the ReplaceRec after it is refused with the same 212
  // and neither record on disk changes.
  EXPECT_FALSE(t.Go(9));
  EXPECT_EQ(Code(), 212);
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(Name(t), "b");
  t.ReplaceStr("name", "changed");
  EXPECT_FALSE(t.ReplaceRec());
  EXPECT_EQ(Code(), 212);
  EXPECT_EQ(RTrim(t.Peek(1, 2)), "b");
  EXPECT_EQ(RTrim(t.Peek(1, 1)), "a");
}

TEST_F(NavigationTest, MovesPostAChangedRecordOtherCommandsDropIt) {
  struct Case {
    const char* name;
    std::function<void(TTzDbf&)> command;
    bool stored;
  };
  // The first five rows write the edit before moving; the others drop it, so with stored false
  // record 2 still holds "b".
  const Case cases[] = {
      {"GoTop", [](TTzDbf& t) { t.GoTop(); }, true},
      {"GoBottom", [](TTzDbf& t) { t.GoBottom(); }, true},
      {"Skip(1)", [](TTzDbf& t) { EXPECT_TRUE(t.Skip(1)); }, true},
      {"Skip(-1)", [](TTzDbf& t) { EXPECT_TRUE(t.Skip(-1)); }, true},
      {"Post", [](TTzDbf& t) { t.Post(); }, true},
      {"Go", [](TTzDbf& t) { EXPECT_TRUE(t.Go(3)); }, false},
      {"Skip(0)", [](TTzDbf& t) { EXPECT_TRUE(t.Skip(0)); }, false},
      {"AppendBlank", [](TTzDbf& t) { EXPECT_TRUE(t.AppendBlank()); }, false},
      {"LocateRec", [](TTzDbf& t) { EXPECT_TRUE(t.LocateRec("name", "c")); }, false},
  };
  for (const Case& c : cases) {
    TTzDbf t("small");
    OpenSmall(t, {"a", "b", "c"});
    ASSERT_TRUE(t.Go(2));
    t.ReplaceStr("name", "edited");
    EXPECT_EQ(t.State(), DatasetState::kEdit);
    SCOPED_TRACE(c.name);
    c.command(t);
    EXPECT_EQ(t.State(), DatasetState::kBrowse) << c.name;
    EXPECT_EQ(RTrim(t.Peek(1, 2)), c.stored ? "edited" : "b") << c.name;
    // Closing and removing the file makes the next case's OpenSmall create a fresh three-record
    // table instead of appending three more records to this one.
    t.Close();
    std::filesystem::remove(Path("small.dbf"));
  }
}

TEST_F(NavigationTest, ReplaceRecEndsTheEditAndPostThenWritesNothing) {
  TTzDbf t("small");
  OpenSmall(t, {"a"});
  t.ReplaceInt("qty", 9);
  ASSERT_TRUE(t.ReplaceRec());
  EXPECT_EQ(t.State(), DatasetState::kBrowse);
  EXPECT_EQ(t.FieldGetInt("qty"), 9);
  ASSERT_TRUE(t.FlushDbf());
  auto before = Bytes("small.dbf");
  // ReplaceRec already wrote the record and ended the edit, so this Post has nothing to write.
  t.Post();
  t.GoTop();  // nothing changed: leaves no edit to post
  EXPECT_EQ(Bytes("small.dbf"), before);
}

TEST_F(NavigationTest, UnchangedEditIsLeftOnMove) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b"});
  t.Edit();
  EXPECT_EQ(t.State(), DatasetState::kEdit);
  EXPECT_FALSE(t.Modified());
  EXPECT_TRUE(t.Skip(1));
  EXPECT_EQ(t.State(), DatasetState::kBrowse);
  EXPECT_EQ(Name(t), "b");
}

TEST_F(NavigationTest, EmptyTableStartsAnInsertThatOnlyPostAppends) {
  TTzDbf t("small");
  OpenSmall(t, {});
  // An empty table has no record to edit, so the first field change starts an insert.
  t.ReplaceStr("name", "first");
  EXPECT_EQ(t.State(), DatasetState::kInsert);
  // ReplaceRec only writes an existing record; Post is what turns the insert into record 1.
  EXPECT_FALSE(t.ReplaceRec());
  EXPECT_EQ(Code(), 212);
  EXPECT_EQ(Message(), "Error # 212 (Request beyond range)\r\nDatabase \"SMALL\" is empty. [REPLACE]");
  EXPECT_EQ(t.RecCount(), 0);
  t.Post();
  EXPECT_EQ(t.State(), DatasetState::kBrowse);
  EXPECT_EQ(t.RecCount(), 1);
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(RTrim(t.Peek(1, 1)), "first");
  // qty was never set, so the appended record holds a zero right-aligned in the field's 5
  // characters.
  EXPECT_EQ(t.Peek(2, 1), "    0");
}

TEST_F(NavigationTest, AfterRunningOffTheFirstRecordAnEditBelongsToTheShownRecord) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b", "c"});
  ASSERT_TRUE(t.Go(1));
  EXPECT_TRUE(t.Skip(-1));  // runs off the first record: the engine moves on to the second
  ASSERT_TRUE(t.Bof());
  ASSERT_EQ(Name(t), "a");
  t.ReplaceStr("name", "edited");
  // A post through the cursor is refused while the engine stands elsewhere.
  try {
    // The pending edit belongs to record 1, the shown record, and posting it on this move throws
    // DatasetError 1402 instead of returning false.
    t.GoBottom();
    FAIL();
  } catch (const DatasetError& e) {
    EXPECT_STREQ(e.what(), "Dataset error: 1402");
  }
  // ReplaceRec still succeeds and writes record 1, the shown one, leaving record 2 as it was.
  ASSERT_TRUE(t.ReplaceRec()) << Message();
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(RTrim(t.Peek(1, 1)), "edited");
  EXPECT_EQ(RTrim(t.Peek(1, 2)), "b");
}

TEST_F(NavigationTest, DeleteWithHiddenRecordsMovesToTheNextOrPrevious) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b", "c"}, true);
  ASSERT_TRUE(t.Go(2));
  // With deleted records hidden, a delete moves to the next visible record; Peek with field 0
  // reads the deletion mark, here "*".
  ASSERT_TRUE(t.DeleteRec());
  EXPECT_EQ(Name(t), "c");
  EXPECT_EQ(t.Peek(0, 2), "*");
  // Deleting the last visible record has no next one, so the delete moves back to the previous
  // visible record, a.
  ASSERT_TRUE(t.DeleteRec());
  EXPECT_EQ(Name(t), "a");
  EXPECT_FALSE(t.Eof());
  ASSERT_TRUE(t.DeleteRec());  // the only visible record
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.RecCount(), 3);
  t.GoTop();
  EXPECT_TRUE(t.Eof());
  ASSERT_TRUE(t.Pack());
  EXPECT_EQ(t.RecCount(), 0);
  // After Pack the file is only the header plus the end byte: 32 + 3 field descriptors of 32 + 1
  // terminator = 129, then 1 more = 130.
  EXPECT_EQ(Bytes("small.dbf").size(), 32u * 4 + 1 + 1);
}

TEST_F(NavigationTest, HidingDeletedRecordsTakesEffectAtOnce) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b", "c"});
  ASSERT_TRUE(t.Go(2));
  ASSERT_TRUE(t.DeleteRec());
  EXPECT_EQ(Name(t), "b");  // shown while deleted records are not hidden
  t.SetHideDeletedRecs(true);
  EXPECT_EQ(Name(t), "c");
  t.GoTop();
  EXPECT_TRUE(t.Skip(1));
  EXPECT_EQ(Name(t), "c");
  ASSERT_TRUE(t.Pack());
  EXPECT_EQ(t.RecCount(), 2);
  // Pack leaves record 1 current, and with b removed, c is renumbered to record 2.
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(Name(t), "a");
}

TEST_F(NavigationTest, LocateRecFindsByKindOrEndsAtTheLastRecord) {
  TTzDbf t("small");
  OpenSmall(t, {"a", "b", "c"});
  EXPECT_TRUE(t.LocateRec("name", "b"));
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_FALSE(t.Eof());
  // The value's type follows the field: a string for C, a double for N, a bool for L.
  EXPECT_TRUE(t.LocateRec("qty", 3.0));
  EXPECT_EQ(Name(t), "c");
  // From c the search still finds b, record 2, so LocateRec scans from the first record rather
  // than from the current one.
  EXPECT_TRUE(t.LocateRec("flag", false));
  EXPECT_EQ(Name(t), "b");
  EXPECT_FALSE(t.LocateRec("name", "zz"));
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(Name(t), "c");

  ASSERT_TRUE(t.Go(1));
  EXPECT_FALSE(t.LocateRec("nosuch", "a"));
  EXPECT_EQ(Code(), 220);
  EXPECT_EQ(t.RecNo(), 1);
}

TEST_F(NavigationTest, AppendBlankFlushAndLocks) {
  TTzDbf t("small");
  OpenSmall(t, {"a"});
  ASSERT_TRUE(t.AppendBlank());
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(t.FieldGet("flag"), "F");
  EXPECT_EQ(t.Peek(2, 2), "    0");
  EXPECT_TRUE(t.RLock());
  EXPECT_TRUE(t.UnLock());
  ASSERT_TRUE(t.FlushDbf());
  auto b = Bytes("small.dbf");
  // Header byte 4 holds the record count, 2 after the flush, and the file ends with the 0x1A end
  // byte.
  EXPECT_EQ(b[4], 2);
  EXPECT_EQ(b.back(), 0x1A);
}

}  // namespace
}  // namespace tv::testing
