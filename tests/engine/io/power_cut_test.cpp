#include "common/power_cut.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "common/temp_dir.h"
#include "engine.h"
#include "io/file.h"

namespace tv {
namespace {

using testkit::DirImage;
using testkit::PowerCutModel;

constexpr int kSeeds = 64;

// Every image the cuts of seeds 0..kSeeds-1 give for one file (absent: "-").
std::set<std::string> Outcomes(const PowerCutModel& disk, const std::string& name) {
  std::set<std::string> seen;
  for (int seed = 0; seed < kSeeds; ++seed) {
    DirImage image = disk.PowerCut(seed);
    auto it = image.find(name);
    seen.insert(it == image.end() ? "-" : it->second);
  }
  return seen;
}

class PowerCutModelTest : public ::testing::Test {
 protected:
  // `name` written and flushed, its name flushed too.
  void Durable(const std::string& name, const std::string& bytes) {
    File f;
    ASSERT_TRUE(f.Create(dir_ / name));
    ASSERT_TRUE(f.WriteAt(0, bytes.data(), bytes.size()));
    ASSERT_TRUE(f.Sync());
    ASSERT_TRUE(SyncDirectory(dir_ / name));
  }

  ScopedEngine engine_;
  testkit::TempDir dir_{"tvpowercut"};
};

TEST_F(PowerCutModelTest, FlushedBytesSurviveAndLaterWritesMayNot) {
  PowerCutModel disk(dir_.path());
  Durable("a", "old!");
  File f;
  ASSERT_TRUE(f.Open(dir_ / "a", File::Mode::kReadWrite));
  ASSERT_TRUE(f.WriteAt(0, "new", 3));
  // The write lies in one page: it reached the disk whole or not at all.
  EXPECT_EQ(Outcomes(disk, "a"), (std::set<std::string>{"old!", "new!"}));
  ASSERT_TRUE(f.Sync());
  EXPECT_EQ(Outcomes(disk, "a"), std::set<std::string>{"new!"});
  // Reproducible: a seed always gives the same image.
  ASSERT_TRUE(f.WriteAt(2, "xy", 2));
  for (int seed = 0; seed < 8; ++seed) EXPECT_EQ(disk.PowerCut(seed), disk.PowerCut(seed));
}

// Pages go to disk in any order, each with its changes up to some moment;
// a file that grew may keep its new length without the bytes (zeros), or
// lose both.
TEST_F(PowerCutModelTest, PagesAndLengthReachTheDiskApart) {
  PowerCutModel disk(dir_.path());
  const std::string old_bytes(8192, 'o');
  Durable("p", old_bytes);
  File f;
  ASSERT_TRUE(f.Open(dir_ / "p", File::Mode::kReadWrite));
  ASSERT_TRUE(f.WriteAt(0, std::string(8192, '1').data(), 8192));
  ASSERT_TRUE(f.WriteAt(0, std::string(8192, '2').data(), 8192));
  ASSERT_TRUE(f.WriteAt(8192, std::string(100, 'g').data(), 100));

  bool torn = false, both_writes_lost = false, grown_without_bytes = false;
  for (int seed = 0; seed < 200; ++seed) {
    const std::string bytes = disk.PowerCut(seed).at("p");
    ASSERT_TRUE(bytes.size() == 8192 || bytes.size() == 8292) << bytes.size();
    std::set<char> pages;
    for (std::size_t page = 0; page < 8192; page += 512) {
      // Each 512-byte piece holds one moment of its page.
      const char c = bytes[page];
      EXPECT_EQ(bytes.substr(page, 512), std::string(512, c)) << "seed " << seed << " at " << page;
      EXPECT_TRUE(c == 'o' || c == '1' || c == '2');
      pages.insert(c);
    }
    torn |= pages.size() > 1;
    both_writes_lost |= pages == std::set<char>{'o'};
    if (bytes.size() == 8292) {
      const std::string tail = bytes.substr(8192);
      EXPECT_TRUE(tail == std::string(100, 'g') || tail == std::string(100, '\0'));
      grown_without_bytes |= tail == std::string(100, '\0');
    }
  }
  EXPECT_TRUE(torn);
  EXPECT_TRUE(both_writes_lost);
  EXPECT_TRUE(grown_without_bytes);
}

TEST_F(PowerCutModelTest, ATruncationMayBeLost) {
  PowerCutModel disk(dir_.path());
  Durable("t", std::string(3000, 'x'));
  File f;
  ASSERT_TRUE(f.Open(dir_ / "t", File::Mode::kReadWrite));
  ASSERT_TRUE(f.Truncate(100));
  ASSERT_TRUE(f.WriteAt(200, "z", 1));  // the cut-off bytes read as zeros up to here
  for (const std::string& bytes : Outcomes(disk, "t")) {
    ASSERT_TRUE(bytes.size() == 3000 || bytes.size() == 100 || bytes.size() == 201) << bytes.size();
    EXPECT_EQ(bytes.substr(0, 100), std::string(100, 'x'));
  }
  EXPECT_TRUE(Outcomes(disk, "t").count(std::string(100, 'x')));
  EXPECT_TRUE(Outcomes(disk, "t").count(std::string(3000, 'x')));
  EXPECT_TRUE(Outcomes(disk, "t").count(std::string(100, 'x') + std::string(100, '\0') + "z"));
}

// A name is on disk once its directory is flushed: a file made, renamed or
// removed since comes back as the directory was, whatever was flushed of
// its bytes.
TEST_F(PowerCutModelTest, NamesLastAsOfTheDirectorysFlush) {
  Durable("target", "old target");
  Durable("gone", "removed");
  PowerCutModel disk(dir_.path());
  File made;
  ASSERT_TRUE(made.Create(dir_ / "new"));
  ASSERT_TRUE(made.WriteAt(0, "new target", 10));
  ASSERT_TRUE(made.Sync());
  ASSERT_EQ(std::rename((dir_ / "new").c_str(), (dir_ / "target").c_str()), 0);  // no directory flush
  ASSERT_EQ(::unlink((dir_ / "gone").c_str()), 0);
  // Whatever may reuse the removed file's inode.
  File other;
  ASSERT_TRUE(other.Create(dir_ / "other"));
  ASSERT_TRUE(other.WriteAt(0, "other", 5));
  ASSERT_TRUE(other.Sync());

  const DirImage before = {{"target", "old target"}, {"gone", "removed"}};
  for (int seed = 0; seed < kSeeds; ++seed) ASSERT_EQ(disk.PowerCut(seed), before);
  ASSERT_TRUE(SyncDirectory(dir_ / "target"));
  const DirImage after = {{"target", "new target"}, {"other", "other"}};
  for (int seed = 0; seed < kSeeds; ++seed) ASSERT_EQ(disk.PowerCut(seed), after);

  // RenameFile flushes the directory itself.
  ASSERT_TRUE(RenameFile(dir_ / "other", dir_ / "target"));
  EXPECT_EQ(disk.PowerCut(1), (DirImage{{"target", "other"}}));
}

TEST_F(PowerCutModelTest, CreateEmptiesAFileOnlyOnceItIsFlushed) {
  Durable("e", "kept");
  PowerCutModel disk(dir_.path());
  File f;
  ASSERT_TRUE(f.Create(dir_ / "e"));
  EXPECT_EQ(Outcomes(disk, "e"), (std::set<std::string>{"kept", ""}));
  ASSERT_TRUE(f.Sync());
  EXPECT_EQ(Outcomes(disk, "e"), std::set<std::string>{""});
}

TEST_F(PowerCutModelTest, WriteImageReplacesTheDirectory) {
  testkit::TempDir other("tvpowercut");
  testkit::WriteImage({{"stale", "x"}}, other.path());
  testkit::WriteImage({{"a", "1"}, {"b", ""}}, other.path());
  EXPECT_EQ(testkit::ReadImage(other.path()), (DirImage{{"a", "1"}, {"b", ""}}));
}

}  // namespace
}  // namespace tv
