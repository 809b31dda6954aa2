#include "io/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>

#include "common/io_fault.h"
#include "common/temp_dir.h"
#include "engine.h"

namespace tv {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

TEST(File, ReadWriteTruncateAndInjectedFaults) {
  testkit::TempDir dir("tvfile");
  std::string path = dir / "a.bin";
  File f;
  ASSERT_TRUE(f.Create(path));
  ASSERT_TRUE(f.WriteAt(4, "abcd", 4));
  EXPECT_EQ(f.Size(), 8);
  char buf[16] = {};
  EXPECT_EQ(f.ReadAt(6, buf, 10), 2);  // short at the end
  EXPECT_FALSE(f.ReadExactAt(6, buf, 3));
  EXPECT_EQ(errno, 0);
  ASSERT_TRUE(f.Truncate(5));
  EXPECT_EQ(f.Size(), 5);

  {
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite).Nth(2).Error(ENOSPC));
    EXPECT_TRUE(f.WriteAt(0, "x", 1));
    EXPECT_FALSE(f.WriteAt(0, "y", 1));
    EXPECT_EQ(errno, ENOSPC);
  }
  EXPECT_TRUE(f.Sync());

  File other;
  ASSERT_TRUE(other.Open(path, File::Mode::kRead));
  ASSERT_TRUE(f.LockExclusive());
  EXPECT_FALSE(other.LockExclusive());  // a second open file description is refused
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_FALSE(File().Open(dir.path(), File::Mode::kRead));  // a directory is no file
}

// With read-ahead on, every read must give the file's bytes whatever was
// written or cut before it: random runs of forward reads (the window grows),
// jumps, reads across the window's edges and past the end, reads larger than
// any window, writes inside, across and beyond the window, and truncations,
// checked against a copy of the file kept in memory.
TEST(File, ReadAheadAlwaysReadsWhatTheFileHolds) {
  testkit::TempDir dir("tvfile");
  const std::string path = dir / "r.bin";
  std::mt19937 rng(4242);
  std::string model(700 * 1024, '\0');
  for (char& c : model) c = static_cast<char>(rng());
  File f;
  ASSERT_TRUE(f.Create(path));
  ASSERT_TRUE(f.WriteAt(0, model.data(), model.size()));
  f.SetReadAhead(true);

  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::size_t at = 0, last_end = 0;
  std::string buf;
  for (int op = 0; op < 3000; ++op) {
    const std::size_t roll = pick(100);
    if (roll < 70) {  // a read, mostly going on from the last one
      if (pick(4) == 0) at = pick(model.size() + 100);
      std::size_t n = pick(10) == 0 ? pick(600 * 1024) : 1 + pick(3000);
      buf.assign(n, '\0');
      ssize_t got = f.ReadAt(at, buf.data(), n);
      std::size_t want = at >= model.size() ? 0 : std::min(n, model.size() - at);
      ASSERT_EQ(got, static_cast<ssize_t>(want)) << "op " << op;
      ASSERT_EQ(buf.substr(0, want), model.substr(std::min(at, model.size()), want)) << "op " << op;
      last_end = std::min(at, model.size()) + want;
      at += want + pick(2) * pick(600);
    } else if (roll < 97) {  // a write near the reads, sometimes growing the file
      std::size_t w = std::min(model.size(), at + pick(8000));
      w -= std::min(w, pick(4000));
      if (pick(3) == 0) w = std::min(model.size(), last_end);  // right where the last read ended
      std::string bytes(1 + pick(5000), '\0');
      for (char& c : bytes) c = static_cast<char>(rng());
      ASSERT_TRUE(f.WriteAt(w, bytes.data(), bytes.size()));
      if (w + bytes.size() > model.size()) model.resize(w + bytes.size(), '\0');
      model.replace(w, bytes.size(), bytes);
    } else {  // a truncation, then the file grows again
      std::size_t size = model.size() - pick(model.size() / 4);
      ASSERT_TRUE(f.Truncate(size));
      model.resize(size);
      std::string tail(pick(100 * 1024), 'z');
      ASSERT_TRUE(f.WriteAt(model.size(), tail.data(), tail.size()));
      model += tail;
    }
  }
  // A failed write changes nothing that a read gives.
  {
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite));
    EXPECT_FALSE(f.WriteAt(10, "xyz", 3));
  }
  char head[16];
  ASSERT_EQ(f.ReadAt(0, head, sizeof head), 16);
  EXPECT_EQ(std::string(head, 16), model.substr(0, 16));
}

// The test toolkit's injector: the chosen call of the chosen kind on the
// chosen file fails, and the injector it replaced is back when it goes.
TEST(File, ScopedFaultsFailTheChosenCallAndLeaveNothingBehind) {
  testkit::TempDir dir("tvfile");
  File a, b;
  ASSERT_TRUE(a.Create(dir / "a.bin"));
  ASSERT_TRUE(b.Create(dir / "b.bin"));
  {
    ScopedIoFault outer(IoFault::Of(IoOp::kSync));
    {
      ScopedIoFault inner(IoFault::Of(IoOp::kWrite).In("b.bin").Nth(2).Error(ENOSPC));
      EXPECT_TRUE(a.WriteAt(0, "a", 1));
      EXPECT_TRUE(b.WriteAt(0, "1", 1));
      EXPECT_FALSE(b.WriteAt(1, "2", 1));
      EXPECT_EQ(errno, ENOSPC);
      EXPECT_TRUE(b.WriteAt(2, "3", 1));
      EXPECT_TRUE(a.Sync()) << "the inner fault stands in for the outer one";
      EXPECT_EQ(inner.matched(), 3);
      EXPECT_TRUE(inner.hit());
    }
    EXPECT_FALSE(a.Sync());
    EXPECT_TRUE(a.WriteAt(1, "a", 1));
  }
  EXPECT_FALSE(Eng().io.faults.before);
  EXPECT_TRUE(a.Sync());
}

// Each engine has its own seam, and a file keeps the one of the engine that
// opened it: a fresh engine in a test sees no fault of another.
TEST(FileSeam, BelongsToTheEngineThatOpenedTheFile) {
  testkit::TempDir dir("tvseam");
  File outer_file;
  ASSERT_TRUE(outer_file.Create(dir / "outer"));
  ScopedIoFault outer_fault(IoFault::Of(IoOp::kWrite));
  {
    ScopedEngine inner;
    EXPECT_FALSE(Eng().io.faults.before);
    File inner_file;
    ASSERT_TRUE(inner_file.Create(dir / "inner"));
    EXPECT_TRUE(inner_file.WriteAt(0, "i", 1));
    EXPECT_FALSE(outer_file.WriteAt(0, "o", 1)) << "the outer engine's fault follows its file";
    ScopedIoFault inner_fault(IoFault::Of(IoOp::kSync));
    EXPECT_FALSE(inner_file.Sync());
    EXPECT_TRUE(outer_file.Sync());
  }
  EXPECT_EQ(outer_fault.matched(), 1);
}

}  // namespace
}  // namespace tv
