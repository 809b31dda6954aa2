/*
 * Wraps one POSIX file descriptor for positioned reads and writes, with an optional read-ahead
 * window and an IoSeam whose fault hook can fail an operation before it runs and whose observer
 * hears of each open, write, truncate and sync. ReadAt serves bytes from the window when one is on
 * and otherwise loops pread. Every write and truncate passes through Touched, so the window never
 * holds bytes the file no longer has. Open and Create bind the seam to the engine's, and renames
 * fsync the destination directory so the new name reaches disk.
 */
#include "io/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine.h"

namespace tv {

namespace {

// Window sizes grow from kSmallWindow up to kLargeWindow; kLargeWindow is also how far past the
// previous read's end a miss may land and still count as reading forward.
constexpr std::size_t kSmallWindow = 4096;
constexpr std::size_t kLargeWindow = 256 * 1024;

// Asks the fault hook, if there is one, whether op on path should fail; a nonzero answer becomes
// errno, and the caller returns false before touching the file.
bool Injected(const IoSeam* seam, IoOp op, const std::string& path) {
  if (!seam || !seam->faults.before) return false;
  int err = seam->faults.before(op, path);
  if (err == 0) return false;
  errno = err;
  return true;
}

IoObserver* ObserverOf(const IoSeam* seam) {
  return seam ? seam->observer : nullptr;
}

bool SyncDirectoryOf(IoSeam* seam, const std::string& path_in_directory) {
  // The directory of the path: "a/b" gives "a", "/b" gives "/", and a bare name gives ".". errno
  // from fsync is kept across close so the caller sees the sync's own failure.
  std::string dir = ".";
  auto slash = path_in_directory.find_last_of('/');
  if (slash == 0)
    dir = "/";
  else if (slash != std::string::npos)
    dir = path_in_directory.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (ok) {
    if (IoObserver* observer = ObserverOf(seam)) observer->DirectorySynced(dir);
  }
  errno = err;
  return ok;
}

}  // namespace

File::File(File&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), window_(std::move(other.window_)), seam_(other.seam_) {
  // Leaving the source at -1 makes its Close skip the descriptor that this object now owns.
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    window_ = std::move(other.window_);
    seam_ = other.seam_;
    other.fd_ = -1;
  }
  return *this;
}

void File::SetReadAhead(bool on) {
  if (!on)
    window_.reset();
  else if (!window_)
    window_ = std::make_unique<Window>();
}

void File::Touched(std::uint64_t offset, std::uint64_t n, const unsigned char* written) {
  if (!window_) return;
  Window& w = *window_;
  // Overlap of the write [offset, offset+n) with the window [at, at+length); for example, a window
  // at 100 with length 50 and a 20-byte write at 140 give from 140 and to 150, so 10 bytes are
  // copied in.
  const std::uint64_t from = std::max(offset, w.at), to = std::min(offset + n, w.at + w.length);
  if (from >= to) {
    // Bytes written right after the window's end join it while they fit, so
    // that a record appended and read back costs no read.
    if (written && offset == w.at + w.length && n <= w.capacity - w.length) {
      std::memcpy(w.bytes.get() + w.length, written, n);
      w.length += n;
    }
    return;
  }
  // With no bytes to copy (a failed write or a truncate), any overlap empties the whole window
  // rather than patching part of it.
  if (written)
    std::memcpy(w.bytes.get() + (from - w.at), written + (from - offset), to - from);
  else
    w.length = 0;
}

bool File::Open(const std::string& path, Mode mode) {
  Close();
  int fd = ::open(path.c_str(), (mode == Mode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A path that is not a regular file is refused: errno becomes EISDIR for a directory, else
  // EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return false;
  }
  fd_ = fd;
  path_ = path;
  window_.reset();
  seam_ = &Eng().io;
  if (IoObserver* observer = ObserverOf(seam_)) observer->Opened(path_, fd_, IoObserver::Opening::kExisting);
  return true;
}

bool File::Create(const std::string& path) {
  Close();
  seam_ = &Eng().io;
  if (Injected(seam_, IoOp::kWrite, path)) return false;
  // A new file first, so that the observer learns whether one was made.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool made = fd >= 0;
  // An existing file is reopened with O_TRUNC and reported as emptied; any other failure of the
  // first open returns false with its errno.
  if (!made && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  window_.reset();
  if (IoObserver* observer = ObserverOf(seam_))
    observer->Opened(path_, fd_, made ? IoObserver::Opening::kMade : IoObserver::Opening::kEmptied);
  return true;
}

bool File::LockExclusive() {
  // LOCK_NB makes this fail at once when another descriptor holds the lock; only an interrupted
  // call is retried.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  window_.reset();
}

ssize_t File::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (window_) return ReadThroughWindow(offset, static_cast<unsigned char*>(buffer), n);
  return ReadDirectAt(offset, buffer, n);
}

ssize_t File::ReadDirectAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  std::size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < n) {
    ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // A zero-byte pread is the end of the file, so the count returned can fall short of n without
    // an error.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t File::ReadThroughWindow(std::uint64_t offset, unsigned char* out, std::size_t n) const {
  Window& w = *window_;
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    if (at >= w.at && at < w.at + w.length) {
      const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, w.at + w.length - at));
      std::memcpy(out + done, w.bytes.get() + (at - w.at), k);
      done += k;
      continue;
    }
    // Sequential reads double the window: each miss at or shortly past where the last read ended
    // turns 4096 into 8192, then 16384, up to 262144; any other miss drops back to 4096.
    const bool forward = at >= w.next && at - w.next < kLargeWindow;
    w.ahead = forward ? std::clamp(w.ahead * 2, kSmallWindow, kLargeWindow) : kSmallWindow;
    if (n - done >= w.ahead) {  // as large as a window: straight to the caller
      ssize_t got = ReadDirectAt(at, out + done, n - done);
      if (got < 0) return -1;
      done += static_cast<std::size_t>(got);
      // The window keeps its old bytes, so later reads of them are still served from it.
      break;
    }
    if (w.capacity < w.ahead) {
      w.bytes.reset(new unsigned char[w.ahead]);
      w.capacity = w.ahead;
    }
    ssize_t got = ReadDirectAt(at, w.bytes.get(), w.ahead);
    // A failed read leaves an empty window so no stale bytes are served; a short read near the end
    // of the file keeps what arrived.
    w.length = got < 0 ? 0 : static_cast<std::size_t>(got);
    w.at = at;
    if (got < 0) return -1;
    if (got == 0) break;  // the end of the file
  }
  // next records where this read ended, for the next miss to compare against.
  w.next = offset + done;
  return static_cast<ssize_t>(done);
}

bool File::ReadExactAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  ssize_t got = ReadAt(offset, buffer, n);
  if (got < 0) return false;
  if (static_cast<std::size_t>(got) != n) {
    // Clearing errno lets callers tell a short file from an OS error.
    errno = 0;
    return false;
  }
  return true;
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  if (Injected(seam_, IoOp::kWrite, path_)) return false;
  std::size_t done = 0;
  const auto* in = static_cast<const char*>(data);
  while (done < n) {
    ssize_t put = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      Touched(offset, n, nullptr);  // some of it may have been written
      // The observer hears only of the bytes that went out before the failure, and errno is
      // restored after both calls.
      if (IoObserver* observer = ObserverOf(seam_); observer && done > 0)
        observer->Wrote(fd_, offset, in, done);
      errno = err;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  // On success the window takes the new bytes, and bytes just past its end are appended while they
  // fit.
  Touched(offset, n, static_cast<const unsigned char*>(data));
  if (IoObserver* observer = ObserverOf(seam_)) observer->Wrote(fd_, offset, data, n);
  return true;
}

bool File::Truncate(std::uint64_t size) {
  if (Injected(seam_, IoOp::kTruncate, path_)) return false;
  // The range from size to the top of the 64-bit space covers every cut byte; offset plus n is
  // exactly UINT64_MAX, so nothing wraps.
  Touched(size, UINT64_MAX - size, nullptr);
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
  if (IoObserver* observer = ObserverOf(seam_)) observer->Truncated(fd_, size);
  return true;
}

bool File::Sync() {
  if (Injected(seam_, IoOp::kSync, path_)) return false;
  if (::fsync(fd_) != 0) return false;
  if (IoObserver* observer = ObserverOf(seam_)) observer->Synced(fd_);
  return true;
}

std::int64_t File::Size() const {
  struct stat st;
  // -1 when fstat fails.
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool SyncDirectory(const std::string& path_in_directory) {
  return SyncDirectoryOf(&Eng().io, path_in_directory);
}

bool RenameFile(const std::string& from, const std::string& to) {
  IoSeam* seam = &Eng().io;
  if (Injected(seam, IoOp::kRename, from)) return false;
  // After a successful rename, a false result means only the directory sync failed; the file
  // already has its new name.
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  return SyncDirectoryOf(seam, to);
}

bool File::RenameTo(const std::string& to) {
  if (Injected(seam_, IoOp::kRename, path_)) return false;
  if (std::rename(path_.c_str(), to.c_str()) != 0) return false;
  // path_ follows the rename before the sync, so a failed sync still leaves it naming the file's
  // new place.
  path_ = to;
  return SyncDirectoryOf(seam_, to);
}

}  // namespace tv
