// The one seam through which the engine touches files. Tables, memo files and
// index files are read and written only through `File`, so a test can make the
// Nth write or flush fail (see `IoFaults`), or follow every change to learn
// what a power cut would leave (see `IoObserver`), and check what survives.
//
// Each engine has its own seam (Engine::io). A `File` takes the seam of the
// engine that is current when it opens or creates the file, and keeps it; the
// free functions below use the current engine's.
//
// Every call returns false (or -1) on failure with errno set; callers turn
// that into an error-channel report with the wording of their operation.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tv {

enum class IoOp { kWrite, kSync, kTruncate, kRename };

// Fault injection for tests: asked before each write, flush, truncate and
// rename (creating a file counts as a write); returning a non-zero errno makes
// that call fail with it.
struct IoFaults {
  std::function<int(IoOp op, const std::string& path)> before;
};

// Told of each change after it succeeded, with the descriptor it went
// through, so that a test can keep what is on disk apart from what only the
// kernel holds.
class IoObserver {
 public:
  virtual ~IoObserver() = default;
  // How a file came to be open: as it was (Open), or emptied or made by Create.
  enum class Opening { kExisting, kEmptied, kMade };
  virtual void Opened(const std::string& path, int fd, Opening how) = 0;
  virtual void Wrote(int fd, std::uint64_t offset, const void* data, std::size_t n) = 0;
  virtual void Truncated(int fd, std::uint64_t size) = 0;
  // fsync of the file: its data is on disk.
  virtual void Synced(int fd) = 0;
  // fsync of the directory: its names are on disk.
  virtual void DirectorySynced(const std::string& dir) = 0;
};

struct IoSeam {
  IoFaults faults;
  IoObserver* observer = nullptr;  // not owned
};

class File {
 public:
  enum class Mode { kRead, kReadWrite };

  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing file.
  bool Open(const std::string& path, Mode mode);
  // Creates the file, replacing any file of that name, for reading and writing.
  bool Create(const std::string& path);
  // Takes an advisory exclusive lock (flock). Fails with EWOULDBLOCK when
  // another process holds the file.
  bool LockExclusive();
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Reads up to `n` bytes at `offset`; returns the count read (short at the end
  // of the file) or -1.
  ssize_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Reads exactly `n` bytes; false when the file ends first (errno 0) or on error.
  bool ReadExactAt(std::uint64_t offset, void* buffer, std::size_t n) const;
  // As ReadAt, from the file itself and never from the read-ahead window:
  // for bytes that other programs may change while we hold the file.
  ssize_t ReadDirectAt(std::uint64_t offset, void* buffer, std::size_t n) const;
  // Writes all `n` bytes at `offset`.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t n);
  bool Truncate(std::uint64_t size);
  // Writes the file's data to disk (fsync).
  bool Sync();
  // The file's size, or -1.
  std::int64_t Size() const;
  // Renames this open file over `to` as RenameFile does; the file keeps its
  // descriptor and lock and is known by the new name from then on.
  bool RenameTo(const std::string& to);

  // Read-ahead, for a file that nobody changes but through this object (one
  // opened with an exclusive lock). Reads are then served from a window of
  // the file read at once: a read away from the previous one fetches a small
  // window (4 KB), each read that goes on forward from where the previous one
  // ended doubles it, up to 256 KB, so a scan in file order takes a few
  // large reads and a lookup elsewhere one small one. A read at least as large
  // as the window goes straight to the caller. A write goes to the file and
  // to the window where the window holds its range or, while there is room,
  // where it starts at the window's end; a failed write or a
  // truncation that touches the window drops it. Off until turned on;
  // opening, creating and closing turn it off.
  void SetReadAhead(bool on);

 private:
  struct Window {
    std::unique_ptr<unsigned char[]> bytes;  // the file's bytes [at, at + length)
    std::size_t capacity = 0, length = 0;
    std::uint64_t at = 0;
    std::uint64_t next = 0;  // where the previous read ended
    std::size_t ahead = 0;   // the size of the next window
  };
  ssize_t ReadThroughWindow(std::uint64_t offset, unsigned char* out, std::size_t n) const;
  // After a write of [offset, offset + n): the window takes the `written`
  // bytes where it holds that range, or is dropped when it overlaps it and
  // the bytes are not known (a failed write, a truncation).
  void Touched(std::uint64_t offset, std::uint64_t n, const unsigned char* written);

  int fd_ = -1;
  std::string path_;
  std::unique_ptr<Window> window_;
  IoSeam* seam_ = nullptr;  // the opening engine's
};

// Renames `from` over `to` atomically (rename(2)) and flushes the directory.
bool RenameFile(const std::string& from, const std::string& to);
// Flushes a directory's entries to disk, so a rename or create survives a crash.
bool SyncDirectory(const std::string& path_in_directory);

// Little-endian helpers for the on-disk integers.
inline std::uint16_t GetLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLe16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline std::uint32_t GetBe32(const unsigned char* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void PutBe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace tv
