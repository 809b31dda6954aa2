/*
 * Tests CopyFile on whole copies and on refusals. A copy keeps every byte and the source's
 * modification time. A copy onto the source is refused under any name that reaches the same file.
 * Paths that cannot be read or written, and pipes, fail with their error codes, and a failed block
 * write reports a disk write error. Each test reads the error through TakeError, which also clears
 * it for the next check.
 */
#include "util/copyfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/io_fault.h"
#include "common/temp_dir.h"
#include "engine.h"
#include "io/file.h"
#include "util/text.h"

namespace tv {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

class CopyFileTest : public ::testing::Test {
 protected:
  // Errors are not reported at once, so they stay in the engine for TakeError to read.
  CopyFileTest() { Eng().errors.SetReportAtOnce(false); }
  std::string Path(const std::string& name) const { return dir_ / name; }
  static void Write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The code is read before it is reset. The message is taken even when the code is 0, which
  // clears it, but only a nonzero code returns it, so "" means no error.
  std::string TakeError() {
    int code = Eng().errors.Code();
    Eng().errors.ResetCode();
    std::string message = Eng().errors.TakeMessage();
    return code == 0 ? "" : message;
  }

  ScopedEngine scope_;
  testkit::TempDir dir_{"tvcopy"};
};

TEST_F(CopyFileTest, CopiesEveryBlockAndKeepsTheModificationTime) {
  // Three blocks and a bit, every byte value.
  std::string data;
  // Because 7 is odd, `i * 7` runs through all 256 byte values over any 256 steps. The size is
  // three 65520-byte blocks plus 17.
  for (int i = 0; i < 65520 * 3 + 17; ++i) data += static_cast<char>(i * 7);
  const std::string src = Path("tips.dbf"), dst = Path("tips.dbf.bak");
  Write(src, data);
  // If the old destination were not truncated, the tail of its 500000 'x' bytes would survive and
  // the comparison at 762 would fail.
  Write(dst, std::string(500000, 'x'));  // a longer old copy is replaced
  // UTIME_OMIT leaves the access time alone. The modification time gets a nonzero nanosecond part,
  // so the check also shows that the nanoseconds are kept.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

  EXPECT_TRUE(CopyFile(src, dst));
  EXPECT_EQ(TakeError(), "");
  EXPECT_EQ(Read(dst), data);
  struct stat st;
  ASSERT_EQ(stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

  Write(src, "");
  EXPECT_TRUE(CopyFile(src, Path("empty")));
  EXPECT_EQ(Read(Path("empty")), "");
  // No printer device here: "PRN" is a file like any other.
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  EXPECT_TRUE(CopyFile("tips.dbf", "PRN"));
  // Restores the working directory, and the buffer from `getcwd` is freed.
  EXPECT_EQ(chdir(previous), 0);
  std::free(previous);
  EXPECT_TRUE(FileExist(Path("PRN")));
}

TEST_F(CopyFileTest, RefusesACopyOntoItself) {
  const std::string src = Path("a.txt");
  Write(src, "keep me");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink(src.c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(link(src.c_str(), Path("hard").c_str()), 0);
  // Every entry reaches `src`: through "sub/..", which is why "sub" is made, through "./", through
  // a double slash, through a symlink and through a hard link. A hard link has different path
  // text, so comparing paths as text would not catch it.
  const std::string same[] = {src,
                              dir_.path() + "/sub/../a.txt",
                              dir_.path() + "/./a.txt",
                              dir_.path() + "//a.txt",
                              Path("link"),
                              Path("hard")};
  for (const std::string& dst : same) {
    EXPECT_FALSE(CopyFile(src, dst)) << dst;
    EXPECT_EQ(TakeError(),
              "Error # 220 (Invalid parameter)\r\nFile cannot be copied onto itself. [CopyFile(" + src + "," +
                  dst + ")]");
  }
  EXPECT_EQ(Read(src), "keep me");
  // A missing file named twice is refused the same way.
  EXPECT_FALSE(CopyFile(Path("none"), dir_.path() + "/sub/../none"));
  EXPECT_EQ(Eng().errors.Code(), 220);
}

TEST_F(CopyFileTest, ReportsWhatCannotBeReadOrWritten) {
  const std::string src = Path("a.txt"), missing = Path("missing.txt");
  Write(src, "data");
  struct Case {
    std::string source, destination, message;
  } cases[] = {
      {missing, Path("b.txt"), "Error # 2 (File not found)\r\nError reading " + missing},
      {dir_.path(), Path("b.txt"), "Error # 5 (File access denied)\r\nError reading " + dir_.path()},
      {src, Path("sub/b.txt"), "Error # 2 (File not found)\r\nError writing " + Path("sub/b.txt")},
      {src, dir_.path(), "Error # 5 (File access denied)\r\nError writing " + dir_.path()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CopyFile(c.source, c.destination));
    EXPECT_EQ(TakeError(), c.message + " [CopyFile(" + c.source + "," + c.destination + ")]");
  }
  // None of the failed cases leaves a partial destination behind.
  EXPECT_FALSE(FileExist(Path("b.txt")));

  // A pipe is neither read (it could block for ever) nor written.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(CopyFile(Path("fifo"), Path("b.txt")));
  EXPECT_EQ(Eng().errors.Code(), 12);
  EXPECT_FALSE(CopyFile(src, Path("fifo")));
  EXPECT_EQ(Eng().errors.Code(), 12);
}

TEST_F(CopyFileTest, AFailedBlockWriteIsADiskWriteError) {
  const std::string src = Path("a.txt"), dst = Path("b.txt");
  Write(src, std::string(65520 * 2, 'a'));
  // The third write of the copy: its creation, block 1, block 2.
  ScopedIoFault fault(IoFault::Of(IoOp::kWrite).In(dst).Nth(3).Error(ENOSPC));
  EXPECT_FALSE(CopyFile(src, dst));
  EXPECT_EQ(TakeError(), "Error # 101 (Disk write error (probable cause: Disk Full).)\r\nError writing " +
                             dst + " [CopyFile(" + src + "," + dst + ")]");
  // The file is not removed after the failure: the first block, written before the failing third
  // write, stays.
  EXPECT_EQ(Read(dst), std::string(65520, 'a'));  // what was written stays
}

}  // namespace
}  // namespace tv
