#include "io/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tv {
namespace {

TEST(File, ReadWriteTruncateAndInjectedFaults) {
  char dir[] = "/tmp/tvfileXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/a.bin";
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

  int writes = 0;
  CurrentIoFaults().before = [&](IoOp op, const std::string&) { return op == IoOp::kWrite && ++writes == 2 ? ENOSPC : 0; };
  EXPECT_TRUE(f.WriteAt(0, "x", 1));
  EXPECT_FALSE(f.WriteAt(0, "y", 1));
  EXPECT_EQ(errno, ENOSPC);
  CurrentIoFaults().before = nullptr;
  EXPECT_TRUE(f.Sync());

  File other;
  ASSERT_TRUE(other.Open(path, File::Mode::kRead));
  ASSERT_TRUE(f.LockExclusive());
  EXPECT_FALSE(other.LockExclusive());  // a second open file description is refused
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_FALSE(File().Open(dir, File::Mode::kRead));  // a directory is no file
  std::string cmd = std::string("rm -rf ") + dir;
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace tv
