// What the engine's flushes leave on disk, through the power-cut model: a
// cut at any moment may lose only what was not yet flushed, and never leaves
// a table that does not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/io_fault.h"
#include "common/power_cut.h"
#include "common/temp_dir.h"
#include "component/tzdbf.h"
#include "engine.h"

namespace tv {
namespace {

using testkit::DirImage;
using testkit::PowerCutModel;

// In memory where there is such a place: the model decides what a flush
// keeps, and the real fsyncs of many starts only cost time.
std::string FastParent() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "";
}

class DurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { Eng().errors.SetReportAtOnce(false); }

  // A table of names (`length` long) and texts, with an index on the names
  // when `index`.
  void Configure(TTzDbf& t, const std::string& dir, bool index, int length = 100) {
    t.SetDbfFileName(dir + "/notes.dbf");
    t.DbfFields = {"name,C," + std::to_string(length) + ",0", "info,M,10,0"};
    if (index) t.IndexList = {"NAME,F,F,name", ""};
    t.SetExclusive(true);
    t.AutoFixRecCount = true;
    t.ShowProgress = false;
    t.OnNotice = [](const std::string&) {};
  }

  bool Add(TTzDbf& t, const std::string& name, const std::string& text) {
    if (!t.AppendBlank()) return false;
    t.ReplaceStr("name", name);
    t.ReplaceStr("info", text);
    return t.ReplaceRec() && t.FlushDbf();
  }

  // Opens the table in `image` on a fresh engine, as a start after the cut
  // would, and lets `look` read it; the error that stopped either, or "".
  std::string AfterCut(const DirImage& image, bool index, const std::function<std::string(TTzDbf&)>& look) {
    testkit::WriteImage(image, after_.path());
    ScopedEngine fresh;
    Eng().errors.SetReportAtOnce(false);
    TTzDbf t("notes");
    Configure(t, after_.path(), index);
    t.CreateIfNotFound = false;
    try {
      t.Open();
      return look(t);
    } catch (const std::exception& e) {
      return e.what();
    }
  }

  ScopedEngine engine_;
  testkit::TempDir dir_{"tvdurable", FastParent()};
  testkit::TempDir after_{"tvdurable", FastParent()};
};

// A new table's name reaches the disk with its first flush: a cut after the
// flushed record cannot take the table (nor its memo file) away.
TEST_F(DurabilityTest, ANewTableOutlivesACutAfterItsFirstFlush) {
  PowerCutModel disk(dir_.path());
  TTzDbf t("notes");
  Configure(t, dir_.path(), false, 10);
  t.Open();
  ASSERT_TRUE(Add(t, "first", "its text"));
  for (int seed = 0; seed < 16; ++seed) {
    std::vector<std::string> rows;
    const std::string error = AfterCut(disk.PowerCut(seed), false, [&](TTzDbf& after) -> std::string {
      for (after.GoTop(); !after.Eof();) {
        rows.push_back(after.FieldGet("name") + "|" + after.FieldGet("info"));
        if (!after.Skip(1)) return Eng().errors.TakeMessage();
      }
      return "";
    });
    ASSERT_EQ(error, "") << "seed " << seed;
    EXPECT_EQ(rows, std::vector<std::string>{"first     |its text"}) << "seed " << seed;
  }
}

// Keys added one by one split the nodes of the index until its root moves to
// a new block; a cut at any file operation on the way, with any of the
// pages written since the last flush kept or lost, leaves an index that
// opens (the start-up's pack then rebuilds it), and every record flushed
// before it.
TEST_F(DurabilityTest, AGrowingIndexOpensAfterACutAnywhere) {
  TTzDbf t("notes");
  Configure(t, dir_.path(), true);
  t.Open();  // the index is built and renamed into place: on disk
  PowerCutModel disk(dir_.path());
  int flushed = 0, cuts = 0;
  std::string failure;
  testkit::ScopedIoFault cut([&](IoOp, const std::string&) {
    for (int seed = 0; seed < 2 && failure.empty(); ++seed, ++cuts) {
      const std::string error = AfterCut(disk.PowerCut(cuts), true, [&](TTzDbf& after) -> std::string {
        if (after.RecCount() < flushed) return std::to_string(after.RecCount()) + " records";
        return "";
      });
      if (!error.empty())
        failure = "cut " + std::to_string(cuts) + " after " + std::to_string(flushed) + " records: " + error;
    }
    return 0;
  });
  for (int i = 0; i < 14 && failure.empty(); ++i) {  // nine keys fill a node
    ASSERT_TRUE(Add(t, "name " + std::to_string(1000 - i), "text " + std::to_string(i)));
    ++flushed;
  }
  EXPECT_EQ(failure, "");
  EXPECT_GT(cuts, 150);
}

}  // namespace
}  // namespace tv
