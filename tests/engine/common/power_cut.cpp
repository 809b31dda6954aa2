/*
 * Keeps, per inode, the bytes last flushed and the changes made since, so that PowerCut can build
 * what a directory would hold after a power cut. The constructor takes the directory as it stands
 * as durable and registers itself as the seam's observer. Opened, Wrote and Truncated queue
 * pending changes, and Synced folds them into the durable bytes. DirectorySynced rescans the names
 * and drops the files no name refers to. PowerCut then rebuilds each durably named file through
 * AfterCut.
 */
#include "common/power_cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine.h"

namespace tv::testkit {

namespace {

// A fixed scrambling of 64 bits, so that one seed and one salt always give the same value and one
// seed always gives the same cut.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), "power cut model: " + what);
}

// Reads with pread from offset 0, so the file position of the engine's own descriptor is left
// where it was.
std::string ReadAll(int fd) {
  std::string bytes;
  char buf[1 << 16];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd, buf, sizeof buf, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("read");
    if (got == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(got));
    at += got;
  }
}

std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("open " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// For example "d/f.dbf" gives "d", "/f" gives "/", and a bare "f" gives ".".
std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void WriteImage(const DirImage& image, const std::string& dir) {
  // Removes only the regular files now in the directory, as ReadImage lists no others;
  // subdirectories stay.
  for (const auto& [name, bytes] : ReadImage(dir)) std::filesystem::remove(dir + "/" + name);
  for (const auto& [name, bytes] : image) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("write " + dir + "/" + name);
  }
}

DirImage ReadImage(const std::string& dir) {
  DirImage image;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) image[e.path().filename().string()] = ReadPath(e.path().string());
  return image;
}

// The directory is known by device and inode, so a path that spells it differently (relative,
// trailing slash, through a link) still matches.
PowerCutModel::PowerCutModel(const std::string& dir) : dir_(dir), seam_(Eng().io) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) Fail("stat " + dir);
  dir_key_ = {st.st_dev, st.st_ino};
  durable_ = Scan();
  // Built before the engine opens anything there, so the files present count as on disk. The
  // previous observer comes back in the destructor.
  previous_ = std::exchange(seam_.observer, this);
}

PowerCutModel::~PowerCutModel() {
  seam_.observer = previous_;
}

bool PowerCutModel::IsDir(const std::string& dir) const {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && Key{st.st_dev, st.st_ino} == dir_key_;
}

bool PowerCutModel::InDir(const std::string& path) const {
  return IsDir(ParentOf(path));
}

// Ids only grow, so a node erased later is never confused with one adopted after it.
int PowerCutModel::Adopt(const Key& key, const std::string& bytes) {
  const int id = next_id_++;
  nodes_[id].durable = bytes;
  live_[key] = id;
  return id;
}

// Returns null for a descriptor whose inode is not followed: a file outside the directory, or one
// dropped by a rescan. Changes to such a file are ignored.
PowerCutModel::Node* PowerCutModel::NodeOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail("fstat");
  auto it = live_.find({st.st_dev, st.st_ino});
  return it == live_.end() ? nullptr : &nodes_[it->second];
}

std::map<std::string, int> PowerCutModel::Scan() {
  std::map<std::string, int> names;
  std::map<Key, int> live;
  DIR* d = ::opendir(dir_.c_str());
  if (!d) Fail("opendir " + dir_);
  while (dirent* e = ::readdir(d)) {
    const std::string path = dir_ + "/" + e->d_name;
    struct stat st;
    // lstat is used so links and subdirectories are skipped; only regular files are followed.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const Key key{st.st_dev, st.st_ino};
    auto it = live_.find(key);
    // An inode already followed keeps its node with its durable bytes and pending changes. A new
    // one is adopted with its present bytes as durable.
    const int id = it != live_.end() ? it->second : Adopt(key, ReadPath(path));
    names[e->d_name] = id;
    live[key] = id;
  }
  ::closedir(d);
  // Only the files named now are followed on: the others can never be named again.
  live_ = std::move(live);
  return names;
}

void PowerCutModel::Opened(const std::string& path, int fd, Opening how) {
  if (!InDir(path)) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail("fstat " + path);
  const Key key{st.st_dev, st.st_ino};
  auto it = live_.find(key);
  if (how == Opening::kMade || it == live_.end()) {
    // A new file has nothing on disk; one made behind our back counts as it stands.
    Adopt(key, how == Opening::kMade ? std::string() : ReadAll(fd));
  } else if (how == Opening::kEmptied) {
    // Emptying an existing file is only a pending truncation to zero, so a cut may still show its
    // old bytes.
    nodes_[it->second].pending.push_back(Change{true, 0, {}});
  }
}

void PowerCutModel::Wrote(int fd, std::uint64_t offset, const void* data, std::size_t n) {
  // The bytes are copied, as the caller's buffer may be reused once the write returns.
  if (Node* node = NodeOf(fd))
    node->pending.push_back(Change{false, offset, std::string(static_cast<const char*>(data), n)});
}

void PowerCutModel::Truncated(int fd, std::uint64_t size) {
  if (Node* node = NodeOf(fd)) node->pending.push_back(Change{true, size, {}});
}

void PowerCutModel::Synced(int fd) {
  if (Node* node = NodeOf(fd)) {
    // The durable bytes are reread from the file, not rebuilt from the pending list, so they match
    // what the kernel holds.
    node->durable = ReadAll(fd);
    node->pending.clear();
  }
}

void PowerCutModel::DirectorySynced(const std::string& dir) {
  if (!IsDir(dir)) return;
  // Names made or renamed since become durable. A node no durable name refers to is erased with
  // its history; Scan has already dropped it from live_.
  durable_ = Scan();
  std::erase_if(nodes_, [&](const auto& node) {
    return std::none_of(durable_.begin(), durable_.end(),
                        [&](const auto& d) { return d.second == node.first; });
  });
}

// The kind is chosen per seed. Kind 0 gives the durable bytes, kind 1 applies every pending
// change, kind 2 applies all or none per page, and kind 3 applies a prefix of the changes per
// page.
std::string PowerCutModel::AfterCut(int id, const Node& node, std::uint64_t seed) const {
  const std::size_t changes = node.pending.size();
  if (changes == 0) return node.durable;
  // The kind and page size depend only on the seed, so every file in one cut shares them.
  const std::uint64_t kind = Mix(seed) % 4;
  const std::uint64_t page = Mix(seed + 1) % 2 ? 4096 : 512;
  // How many of the pending changes had reached the disk for one page (or,
  // for `salt` ~0, for the length).
  auto moment = [&](std::uint64_t salt) -> std::size_t {
    // The seed, the node id and the salt are all mixed in, so each page of each file, and each
    // file's length, gets its own moment.
    const std::uint64_t r = Mix(seed ^ Mix(static_cast<std::uint64_t>(id) * 0x100000001b3ull + salt));
    switch (kind) {
      case 0:
        return 0;
      case 1:
        return changes;
      case 2:
        return r % 2 ? changes : 0;
      default:
        return static_cast<std::size_t>(r % (changes + 1));
    }
  };
  std::string bytes = node.durable;
  std::uint64_t length = bytes.size();
  // A change counts toward the length only when its index is below this moment.
  const std::size_t length_moment = moment(~0ull);
  for (std::size_t i = 0; i < changes; ++i) {
    const Change& c = node.pending[i];
    if (c.truncate) {
      // Goes with the length: the bytes cut off are gone, or nothing changed.
      if (i < length_moment) {
        if (c.at < bytes.size())
          std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(c.at), bytes.end(), '\0');
        length = c.at;
      }
      continue;
    }
    const std::uint64_t end = c.at + c.bytes.size();
    // A write past the length moment does not extend the length, but its bytes may still land in
    // pages within it.
    if (i < length_moment) length = std::max(length, end);
    if (c.bytes.empty()) continue;
    // For example, 200 bytes at offset 1000 with 512-byte pages touch page 1 (bytes 1000 to 1023)
    // and page 2 (bytes 1024 to 1199).
    for (std::uint64_t p = c.at / page; p * page < end; ++p) {
      // For a given page, moment(p) is the same for every change, so each page holds the changes
      // before some point, in order.
      if (i >= moment(p)) continue;
      const std::uint64_t from = std::max(c.at, p * page), to = std::min(end, (p + 1) * page);
      if (bytes.size() < to) bytes.resize(to, '\0');
      std::memcpy(bytes.data() + from, c.bytes.data() + (from - c.at), to - from);
    }
  }
  // Bytes past the chosen length are dropped even if their pages landed, and a length past the
  // bytes reads as zeros.
  bytes.resize(length, '\0');
  return bytes;
}

DirImage PowerCutModel::PowerCut(std::uint64_t seed) const {
  DirImage image;
  // Every id in durable_ has a node, since DirectorySynced erases only the nodes no durable name
  // refers to.
  for (const auto& [name, id] : durable_) image[name] = AfterCut(id, nodes_.at(id), seed);
  return image;
}

}  // namespace tv::testkit
