#include "util/copyfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "errors/errors.h"
#include "io/file.h"

namespace tv {

namespace {

constexpr std::size_t kBlockSize = 65520;
constexpr int kInvalidParameter = 220;
constexpr int kDiskWriteError = 101;

// Whether both names reach the same file: by device and inode when both
// exist, else by their full paths with ".", ".." and links resolved.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  std::error_code ea, eb;
  std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  return !ea && !eb && pa == pb;
}

}  // namespace

bool CopyFile(const std::string& source, const std::string& destination) {
  const std::string where = " [CopyFile(" + source + "," + destination + ")]";
  auto reading_failed = [&] {
    RaiseOsError("Error reading " + source + where);
    return false;
  };
  auto writing_failed = [&](int code) {
    if (code == 0) {
      RaiseOsError("Error writing " + destination + where);
    } else {
      RaiseError(code, "Error writing " + destination + where);
    }
    return false;
  };

  if (SameFile(source, destination)) {
    RaiseError(kInvalidParameter, "File cannot be copied onto itself." + where);
    return false;
  }

  // Only regular files are copied: reading a pipe or a device could block
  // for ever or never end.
  struct stat st;
  if (::stat(source.c_str(), &st) != 0) return reading_failed();
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return reading_failed();
  }
  File in;
  if (!in.Open(source, File::Mode::kRead)) return reading_failed();

  struct stat dst;
  if (::stat(destination.c_str(), &dst) == 0 && !S_ISREG(dst.st_mode)) {
    errno = S_ISDIR(dst.st_mode) ? EISDIR : EINVAL;
    return writing_failed(0);
  }
  File out;
  if (!out.Create(destination)) return writing_failed(0);

  std::vector<char> block(kBlockSize);
  std::uint64_t offset = 0;
  for (;;) {
    ssize_t got = in.ReadAt(offset, block.data(), block.size());
    if (got < 0) return reading_failed();
    if (got == 0) break;
    if (!out.WriteAt(offset, block.data(), static_cast<std::size_t>(got)))
      return writing_failed(kDiskWriteError);
    offset += static_cast<std::uint64_t>(got);
  }
  // The date before the flush, so that the copy reaches the disk with it;
  // then its name, so that a power cut cannot take a finished copy away.
  const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  if (::utimensat(AT_FDCWD, destination.c_str(), times, 0) != 0) return writing_failed(0);
  if (!out.Sync()) return writing_failed(0);
  out.Close();
  if (!SyncDirectory(destination)) return writing_failed(0);
  return true;
}

}  // namespace tv
