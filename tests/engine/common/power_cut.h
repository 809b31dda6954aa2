// A power cut, modelled at the current engine's file seam. While a
// PowerCutModel lives it follows every change that engine makes to the files
// of one directory, and keeps what has reached the disk apart from what only
// the kernel holds:
//   - a file's bytes are on disk as of its last fsync (File::Sync); the
//     writes and truncations since are pending;
//   - the directory's names are on disk as of its last fsync (SyncDirectory,
//     which RenameFile and File::RenameTo run): a file made, renamed or
//     removed since is pending too, whatever was done to its bytes.
// PowerCut(seed) tells what the directory would hold if the power went now:
// the names as of the directory's last flush, each naming the file it named
// then, with the bytes of that file's last flush plus some of its pending
// changes, chosen by the seed the way a disk may keep them:
//   - in pages of 512 bytes or 4 KB, each written back at any moment since
//     the flush (with every change made to it up to that moment) or never,
//     with no order between pages;
//   - the length as it was at any moment since the flush, with the
//     truncations up to that moment (what they cut off is gone); bytes that
//     never reached the disk within that length read as zeros.
// One seed in four keeps no pending change and one in four keeps them all.
//
// Files in the directory when the model starts count as on disk. A file put
// there behind the seam's back later (not through File) is taken as it stands
// when the model first sees it.
//
//   PowerCutModel disk(dir);                       before the engine opens anything there
//   ... the engine works ...
//   WriteImage(disk.PowerCut(seed), other_dir);    what a start after the cut finds
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "io/file.h"

namespace tv::testkit {

// The regular files of a directory: name -> bytes.
using DirImage = std::map<std::string, std::string>;

// Makes `dir` hold exactly the files of `image` (other regular files go).
void WriteImage(const DirImage& image, const std::string& dir);
// The regular files in `dir`.
DirImage ReadImage(const std::string& dir);

class PowerCutModel : public IoObserver {
 public:
  explicit PowerCutModel(const std::string& dir);
  ~PowerCutModel() override;
  PowerCutModel(const PowerCutModel&) = delete;
  PowerCutModel& operator=(const PowerCutModel&) = delete;

  DirImage PowerCut(std::uint64_t seed) const;

  void Opened(const std::string& path, int fd, Opening how) override;
  void Wrote(int fd, std::uint64_t offset, const void* data, std::size_t n) override;
  void Truncated(int fd, std::uint64_t size) override;
  void Synced(int fd) override;
  void DirectorySynced(const std::string& dir) override;

 private:
  // A change since the file's last flush: bytes at `at`, or (truncate) the
  // length cut to `at`.
  struct Change {
    bool truncate = false;
    std::uint64_t at = 0;
    std::string bytes;
  };
  // A file (an inode): what its last flush put on disk and what came since.
  struct Node {
    std::string durable;
    std::vector<Change> pending;
  };
  using Key = std::pair<dev_t, ino_t>;

  bool InDir(const std::string& path) const;
  bool IsDir(const std::string& dir) const;
  Node* NodeOf(int fd);
  // The files in the directory now, which become the ones followed; each one
  // new to the model is taken as it stands.
  std::map<std::string, int> Scan();
  int Adopt(const Key& key, const std::string& bytes);
  std::string AfterCut(int id, const Node& node, std::uint64_t seed) const;

  std::string dir_;
  Key dir_key_;
  IoSeam& seam_;
  IoObserver* previous_;
  int next_id_ = 1;
  std::map<int, Node> nodes_;
  std::map<Key, int> live_;             // the files the model follows, by inode
  std::map<std::string, int> durable_;  // the directory as of its last flush
};

}  // namespace tv::testkit
