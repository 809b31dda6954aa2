// Records rewritten in place and the last flushes to disk, through the
// power-cut model: a replace cut anywhere leaves the saved version or the new
// one, never a mix; the journal's entry never outlives the bytes it knew; the
// index and a copied file are on disk when their calls return.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/io_fault.h"
#include "common/le_bytes.h"
#include "common/power_cut.h"
#include "common/temp_dir.h"
#include "component/tzdbf.h"
#include "engine.h"
#include "util/copyfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using testkit::DirImage;
using testkit::PowerCutModel;

std::string FastParent() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "";
}

// A name of 692 characters over three fields (250, 250, 200), its letters
// told by the version: every record spans a boundary of the disk's pages, and
// so does what a replace changes.
std::string Name(char c, int version) {
  return c + std::string(689, static_cast<char>('c' + version % 8)) + "v" + std::to_string(version);
}

void SetName(TTzDbf& t, const std::string& name) {
  t.ReplaceStr("name1", name.substr(0, 250));
  t.ReplaceStr("name2", name.substr(250, 250));
  t.ReplaceStr("name3", name.substr(500));
  t.ReplaceStr("key", name.substr(0, 1) + name.substr(690));  // in the order of the records
}

class InPlaceDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }

  static void Configure(TTzDbf& t, const std::string& dir) {
    t.SetDbfFileName(dir + "/notes.dbf");
    t.DbfFields = {"name1,C,250,0", "name2,C,250,0", "name3,C,200,0", "info,M,10,0", "key,C,10,0"};
    t.IndexList = {"KEY,F,F,key", ""};
    t.SetExclusive(true);
    t.AutoFixRecCount = true;
    t.SetHideDeletedRecs(true);
    t.ShowProgress = false;
    t.OnNotice = [](const std::string&) {};
  }

  static bool Add(TTzDbf& t, const std::string& name, const std::string& text) {
    if (!t.AppendBlank()) return false;
    SetName(t, name);
    t.ReplaceStr("info", text);
    return t.ReplaceRec() && t.FlushDbf();
  }

  static bool Replace(TTzDbf& t, int rec, const std::string& name, const std::string& text) {
    if (!t.Go(rec)) return false;
    SetName(t, name);
    t.ReplaceStr("info", text);
    return t.ReplaceRec() && t.FlushDbf();
  }

  // The table in `image` opened on a fresh engine, as the next start would:
  // each live record as "name|text", or the error.
  std::vector<std::string> Rows(const DirImage& image) {
    testkit::WriteImage(image, after_.path());
    return RowsIn(after_.path());
  }

  static std::vector<std::string> RowsIn(const std::string& dir) {
    ScopedEngine fresh;
    Eng().errors.SetReportAtOnce(false);
    TTzDbf t("notes");
    Configure(t, dir);
    t.CreateIfNotFound = false;
    std::vector<std::string> rows;
    try {
      t.Open();
      for (t.GoTop(); !t.Eof();) {
        rows.push_back(t.FieldGet("name1") + t.FieldGet("name2") + RTrimmed(t.FieldGet("name3")) + "|" +
                       t.FieldGet("info"));
        if (!t.Skip(1)) return {"skip: " + Eng().errors.TakeMessage()};
      }
    } catch (const std::exception& e) {
      return {std::string("open: ") + e.what()};
    }
    return rows;
  }

  static std::string RTrimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  ScopedEngine engine_;
  testkit::TempDir dir_{"tvinplace", FastParent()};
  testkit::TempDir after_{"tvinplace", FastParent()};
};

// A replace of a saved record (name and memo) cut at every file operation,
// with the pages written since the last flush kept or lost in many ways:
// the next open shows the saved version or the new one, whole.
TEST_F(InPlaceDurabilityTest, AReplaceCutAnywhereLeavesOneWholeVersion) {
  TTzDbf t("notes");
  Configure(t, dir_.path());
  t.Open();
  ASSERT_TRUE(Add(t, Name('a', 1), "first text"));
  ASSERT_TRUE(Add(t, Name('b', 1), "other text"));
  PowerCutModel disk(dir_.path());
  int version = 1, cuts = 0;
  std::vector<std::string> failures;
  testkit::ScopedIoFault cut([&](IoOp, const std::string&) {
    for (std::uint64_t seed = 0; seed < 6; ++seed, ++cuts) {
      const std::vector<std::string> rows =
          Rows(disk.PowerCut(static_cast<std::uint64_t>(cuts) * 2654435761u));
      const std::string saved = Name('a', version) + "|text " + std::to_string(version);
      const std::string next = Name('a', version + 1) + "|text " + std::to_string(version + 1);
      const std::string before = version == 1 ? Name('a', 1) + "|first text" : saved;
      if (rows.size() != 2 || (rows[0] != before && rows[0] != next) ||
          rows[1] != Name('b', 1) + "|other text")
        failures.push_back("cut " + std::to_string(cuts) + " in version " + std::to_string(version + 1) +
                           ": " + (rows.empty() ? "no rows" : rows[0].substr(680)));
    }
    return 0;
  });
  for (; version < 6 && failures.empty(); ++version)
    ASSERT_TRUE(Replace(t, 1, Name('a', version + 1), "text " + std::to_string(version + 1)));
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_GT(cuts, 60);
}

// A journal left by a cut, against what the table holds at its place: a torn
// record goes back to the saved version; a whole one (either version) stays;
// a journal torn itself (a checksum that fails, cut short) is ignored. The
// journal is gone after the open either way.
TEST_F(InPlaceDurabilityTest, TheOpenRollsBackOnlyATornRecordFromAnIntactJournal) {
  std::string saved_table, journal;
  {
    TTzDbf t("notes");
    Configure(t, dir_.path());
    t.Open();
    ASSERT_TRUE(Add(t, Name('a', 1), "text"));
    saved_table = testkit::ReadImage(dir_.path())["notes.dbf"];
    ASSERT_TRUE(t.Go(1));
    SetName(t, Name('z', 2));
    ASSERT_TRUE(t.ReplaceRec());
    journal = testkit::ReadImage(dir_.path())["notes.dbf.journal"];
    ASSERT_TRUE(t.FlushDbf());
    t.Close();
  }
  EXPECT_FALSE(fs::exists(Path("notes.dbf.journal"))) << "a clean close removes the journal";
  const DirImage written = testkit::ReadImage(dir_.path());
  const std::string new_table = written.at("notes.dbf");
  ASSERT_EQ(new_table.size(), saved_table.size());
  const testkit::Bytes head(saved_table.begin(), saved_table.begin() + 12);
  const std::size_t header = testkit::Le16(head, 8), length = testkit::Le16(head, 10);
  // The new record's first half with the saved one's second.
  std::string torn = saved_table;
  torn.replace(header, length / 2, new_table.substr(header, length / 2));
  const std::string torn_name = RTrimmed(torn.substr(header + 1, 700));  // the name's fields
  std::string bad_sum = journal;
  bad_sum[20] ^= 1;

  struct Case {
    const char* what;
    std::string table, journal, name;
  } cases[] = {
      {"torn record, intact journal", torn, journal, Name('a', 1)},
      {"new record, intact journal", new_table, journal, Name('z', 2)},
      {"saved record, intact journal", saved_table, journal, Name('a', 1)},
      {"torn record, checksum fails", torn, bad_sum, torn_name},
      {"torn record, journal cut short", torn, journal.substr(0, journal.size() - 1), torn_name},
  };
  for (const Case& c : cases) {
    DirImage image = written;
    image["notes.dbf"] = c.table;
    image["notes.dbf.journal"] = c.journal;
    testkit::WriteImage(image, after_.path());
    EXPECT_EQ(RowsIn(after_.path()), std::vector<std::string>{c.name + "|text"}) << c.what;
    EXPECT_FALSE(fs::exists(after_.path() + "/notes.dbf.journal")) << c.what;
  }
}

// The journal's entry stays after its replace is flushed; whatever else then
// changes the record's bytes retires it first. Else a cut after a deletion
// (or after a pack moved another record to that place) would find bytes the
// entry does not know, and "roll back" what was saved since.
TEST_F(InPlaceDurabilityTest, LaterChangesRetireTheJournalFirst) {
  const std::string b2 = Name('b', 2) + "|two again", c1 = Name('c', 1) + "|three";
  struct Case {
    const char* what;
    std::function<bool(TTzDbf&)> change;
    std::vector<std::string> after;
  } cases[] = {
      {"deletion", [](TTzDbf& t) { return t.Go(2) && t.DeleteRec() && t.FlushDbf(); }, {c1}},
      {"pack", [](TTzDbf& t) { return t.Pack(); }, {b2, c1}},
      {"memo pack", [](TTzDbf& t) { return t.PackMemoFile(); }, {b2, c1}},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir{"tvinplace", FastParent()};
    TTzDbf t("notes");
    Configure(t, dir.path());
    t.Open();
    ASSERT_TRUE(Add(t, Name('a', 1), "one") && Add(t, Name('b', 1), "two") && Add(t, Name('c', 1), "three"));
    ASSERT_TRUE(t.Go(1) && t.DeleteRec() && t.FlushDbf());
    // Record 2's entry stays in the journal from here on.
    ASSERT_TRUE(Replace(t, 2, Name('b', 2), "two again"));
    PowerCutModel disk(dir.path());
    int cuts = 0;
    std::vector<std::string> failures;
    auto check = [&](std::uint64_t seed) {
      const std::vector<std::string> rows = Rows(disk.PowerCut(seed));
      if (rows != std::vector<std::string>{b2, c1} && rows != c.after)
        failures.push_back(std::string(c.what) + ", cut " + std::to_string(cuts) + ": " +
                           (rows.empty() ? "no rows" : rows[0].substr(680)));
    };
    {
      testkit::ScopedIoFault cut([&](IoOp, const std::string&) {
        for (std::uint64_t seed = 0; seed < 4; ++seed)
          check(static_cast<std::uint64_t>(++cuts) * 7919u + seed);
        return 0;
      });
      ASSERT_TRUE(c.change(t)) << c.what << ": " << Eng().errors.TakeMessage();
    }
    for (std::uint64_t seed = 0; seed < 4; ++seed) check(seed);
    EXPECT_EQ(failures, std::vector<std::string>{});
    t.Close();
  }
}

// FlushDbf puts the index on disk with the table, and CopyFile the copy and
// its name: nothing of either is left pending for a cut to take.
TEST_F(InPlaceDurabilityTest, FlushDbfAndCopyFileLeaveNothingPending) {
  TTzDbf t("notes");
  Configure(t, dir_.path());
  t.Open();
  ASSERT_TRUE(Add(t, Name('a', 1), "one"));
  PowerCutModel disk(dir_.path());
  ASSERT_TRUE(Add(t, Name('b', 1), "two"));
  ASSERT_TRUE(Replace(t, 1, Name('a', 2), "one again"));
  ASSERT_TRUE(CopyFile(Path("notes.dbt"), Path("copy.dbt")));
  const DirImage now = testkit::ReadImage(dir_.path());
  for (std::uint64_t seed = 0; seed < 8; ++seed) EXPECT_EQ(disk.PowerCut(seed), now) << "seed " << seed;
}

}  // namespace
}  // namespace tv
