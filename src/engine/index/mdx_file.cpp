// The index header, tag table and block I/O (full picture: index/mdx_layout.h).
//   OFFSET  SIZE  CONTENT
//   0       1     version 2
//   1       3     creation date (year - 1900, month, day)
//   4       16    table name
//   20      2     pages per block: 2
//   22      2     block size: 1024
//   24      1     production flag: 1
//   25      1     tag slots: 48
//   26      2     tag entry length: 32
//   28      1     tags in use, 0..47
//   32      4     last-block marker
//   44      3     date of last update
//   512+32i 32    tag entry i: anchor page (4), name (11), 0, less / greater /
//                 parent threads, 2, key type
// Blocks of 1024 bytes start at page 4 and are only ever appended.
#include "index/mdx_file.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine.h"
#include "errors/errors.h"
#include "util/invariant.h"

namespace tv {

using namespace mdx;

namespace {

// The error code raised when the file's contents, rather than the operating system, are at fault:
// a short file, a tag count above kMaxTags, a page outside the file, or a read that fails with
// errno 0.
constexpr int kCorrupted = 222;

// Only something stat finds that is not a directory counts, so a directory named like the index is
// treated as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

// Scans the held path levels in order and returns the first one for `page`, or nullptr;
// SeekAndRead serves a block from here before it tries the cache or the file.
const PathLevel* PathStack::Find(std::uint32_t page) const {
  for (const PathLevel& level : levels) {
    if (level.page == page) return &level;
  }
  return nullptr;
}

// Tries the path as given, then with an all-upper and an all-lower extension, then any entry in
// the directory whose whole name matches ignoring case; e.g. "data/Sales.mdx" is tried as
// "data/Sales.MDX" before the scan. When nothing matches, the path comes back unchanged, so the
// caller's open fails on it.
std::string FindIndexFile(const std::string& path) {
  if (Exists(path)) return path;
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  // A path without an extension (no dot, or a dot only in a directory part) gets no case search at
  // all, not even the directory scan.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  std::string upper = path, lower = path;
  for (std::size_t i = dot + 1; i < path.size(); ++i) {
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  }
  if (Exists(upper)) return upper;
  if (Exists(lower)) return lower;
  // Any other letter case of the whole name, as a case-blind file system would find it.
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string found = path;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, base.c_str()) == 0) {
        found = slash == std::string::npos ? std::string(e->d_name) : path.substr(0, slash + 1) + e->d_name;
        // A matching name that is a directory is passed over and the scan goes on with `found`
        // reset.
        if (Exists(found)) break;
        found = path;
      }
    }
    ::closedir(d);
  }
  return found;
}

// Resets the header, path copies and cache first so nothing from a previously open file survives.
// An existing file is opened and its header validated rather than replaced; only a missing file is
// created with a fresh header.
bool MdxFile::CreateMdxHeader(const std::string& path, const std::string& table_name) {
  header_.fill(0);
  header_changed_ = false;
  path_.Clear();
  cache_.Clear();
  if (Exists(path)) {
    if (!file_.Open(path, File::Mode::kReadWrite)) {
      RaiseOsError("Unable to open index: " + path + " [CreateMdxHeader]");
      return false;
    }
    std::int64_t size = file_.Size();
    if (size < static_cast<std::int64_t>(kHeaderSize) || !file_.ReadExactAt(0, header_.data(), kHeaderSize) ||
        header_[kHdrTagCount] > kMaxTags) {
      RaiseError(kCorrupted, "Unable to open index: " + path + " [CreateMdxHeader]");
      file_.Close();
      return false;
    }
    // The length on disk is both the logical size and the durable size, so no growth is pending.
    size_ = durable_size_ = static_cast<std::uint64_t>(size);
    unsynced_ = false;
    return true;
  }
  if (!file_.Create(path)) {
    RaiseOsError("Unable to create index: " + path + " [CreateMdxHeader]");
    return false;
  }
  // The year is stored as its offset from 1900 in one byte; month and day are stored as they are.
  LocalTime today = Eng().clock();
  unsigned char date[3] = {static_cast<unsigned char>(today.year - 1900),
                           static_cast<unsigned char>(today.month), static_cast<unsigned char>(today.day)};
  header_[kHdrVersion] = 2;
  std::memcpy(&header_[kHdrCreated], date, 3);
  std::memcpy(&header_[kHdrUpdated], date, 3);
  std::memcpy(&header_[kHdrTableName], table_name.data(), std::min(table_name.size(), kHdrTableNameSize));
  PutLe16(&header_[kHdrPagesPerBlock], 2);
  PutLe16(&header_[kHdrBlockSize], kBlockSize);
  header_[kHdrProduction] = 1;
  header_[kHdrSlots] = kTagSlots;
  PutLe16(&header_[kHdrEntrySize], kTagEntrySize);
  // Starting at 0 lets WriteChangedHeader raise size_ to kHeaderSize, which is where AppendBlock
  // puts the first block; unsynced_ makes the next Sync fsync the new file.
  size_ = durable_size_ = 0;
  unsynced_ = true;  // a new file
  header_changed_ = true;
  // With hold_header_ set this writes nothing and header_changed_ stays true, so a later Flush
  // still writes the header.
  return WriteHeader();
}

bool MdxFile::Open(const std::string& path) {
  header_.fill(0);
  header_changed_ = false;
  path_.Clear();
  cache_.Clear();
  const std::string where = "Unable to open index: " + path + " [OpenIndex/Set_Index_To]";
  if (!file_.Open(path, File::Mode::kReadWrite)) {
    RaiseOsError(where);
    return false;
  }
  std::int64_t size = file_.Size();
  if (size < static_cast<std::int64_t>(kMinFileSize) || !file_.ReadExactAt(0, header_.data(), kHeaderSize)) {
    RaiseError(kCorrupted, where);
    file_.Close();
    return false;
  }
  size_ = durable_size_ = static_cast<std::uint64_t>(size);
  unsynced_ = false;
  if (header_[kHdrTagCount] > kMaxTags) {
    RaiseError(kCorrupted,
               "Invalid dBASE key expression or corrupted index file " + path + " [OpenIndex/Set_Index_To]");
    file_.Close();
    return false;
  }
  return true;
}

// Closes even when the flush fails; the cache is then cleared, so blocks that could not be written
// are dropped. The result is the flush's.
bool MdxFile::Close() {
  if (!file_.IsOpen()) return true;
  bool ok = Flush();
  file_.Close();
  path_.Clear();
  cache_.Clear();
  return ok;
}

// Dirty cached blocks go out before the header. Nothing here fsyncs; Sync does.
bool MdxFile::Flush() {
  if (!WriteBack()) {
    RaiseOsError("Error writing index file: " + path() + " [Flush]");
    return false;
  }
  return WriteChangedHeader();
}

bool MdxFile::Sync() {
  if (!Flush()) return false;
  // Only a file marked unsynced is fsynced; otherwise the flush alone suffices.
  if (!unsynced_) return true;
  if (!file_.Sync()) {
    RaiseOsError("Error writing index file: " + path() + " [Flush]");
    return false;
  }
  unsynced_ = false;
  // After the fsync the current length becomes durable; if the size cannot be read, the old
  // durable size stays.
  if (const std::int64_t length = file_.Size(); length >= 0)
    durable_size_ = static_cast<std::uint64_t>(length);
  return true;
}

bool MdxFile::WriteHeader() {
  return hold_header_ || WriteChangedHeader();
}

bool MdxFile::WriteChangedHeader() {
  if (!header_changed_) return true;
  // SyncGrowth first, so blocks appended past the durable length reach the disk before the header,
  // which lies inside the existing file, is overwritten.
  if (!SyncGrowth() || !Written(file_.WriteAt(0, header_.data(), kHeaderSize))) {
    RaiseOsError("Error writing index file: " + path() + " [WriteHeader]");
    return false;
  }
  header_changed_ = false;
  // A new file's header write makes the file at least kHeaderSize long, so appends start after it.
  if (size_ < kHeaderSize) size_ = kHeaderSize;
  return true;
}

// A copy held in the path stack wins over the cache and the file. A failed load with errno 0 is
// reported as damaged contents (kCorrupted); any other errno is reported as an OS error.
bool MdxFile::SeekAndRead(std::uint32_t page, Block& node, const std::string& where) {
  if (const PathLevel* copy = path_.Find(page)) {
    node = copy->node;
    return true;
  }
  if (!IsBlockPage(page, size_)) {
    RaiseError(kCorrupted, "Error reading index file: " + where + " [SeekAndRead]");
    return false;
  }
  if (!LoadBlock(page, node.data())) {
    // errno is saved before the message strings are built and put back just before RaiseOsError,
    // so building them cannot change it.
    const int err = errno;
    const std::string message = "Error reading index file: " + where + " [SeekAndRead]";
    if (err == 0) {
      RaiseError(kCorrupted, message);
    } else {
      errno = err;
      RaiseOsError(message);
    }
    return false;
  }
  return true;
}

bool MdxFile::SeekAndWrite(std::uint32_t page, Block& node, const std::string& where) {
  // Bytes 2 and 3 are cleared before storing, so the changed mark never reaches the file; path
  // copies of the page are refreshed so later reads through SeekAndRead see the written node.
  node[2] = node[3] = 0;  // the in-memory changed mark
  for (PathLevel& level : path_.levels) {
    if (level.page == page) level.node = node;
  }
  if (!IsBlockPage(page, size_)) {
    RaiseError(kCorrupted, "Error writing index file: " + where + " [SeekAndWrite]");
    return false;
  }
  const bool ok = StoreBlock(page, node.data(), kBlockSize);
  if (!ok) {
    const int err = errno;
    const std::string message = "Error writing index file: " + where + " [SeekAndWrite]";
    errno = err;
    RaiseOsError(message);
  }
  return ok;
}

// Out of range sets errno to 0, which callers in the style of SeekAndRead report as corruption
// rather than an OS error.
bool MdxFile::ReadBlockPart(std::uint32_t page, unsigned char* out, std::size_t n) {
  if (!IsBlockPage(page, size_) || n > kBlockSize) {
    errno = 0;
    return false;
  }
  if (const unsigned char* cached = cache_.Find(page)) {
    std::memcpy(out, cached, n);
    return true;
  }
  Block block;
  if (!LoadBlock(page, block.data())) return false;
  std::memcpy(out, block.data(), n);
  return true;
}

bool MdxFile::WriteBlockPart(std::uint32_t page, const unsigned char* data, std::size_t n) {
  if (!IsBlockPage(page, size_) || n > kBlockSize) {
    errno = EINVAL;
    return false;
  }
  return StoreBlock(page, data, n);
}

// A block spans two pages, so caching only even pages keeps an odd-page read from overlapping a
// cached block.
bool MdxFile::LoadBlock(std::uint32_t page, unsigned char* out) {
  if (const unsigned char* cached = cache_.Find(page)) {
    std::memcpy(out, cached, kBlockSize);
    return true;
  }
  if (!file_.ReadExactAt(static_cast<std::uint64_t>(page) * kPageSize, out, kBlockSize)) return false;
  // Only even pages are cached, so that no two cached blocks share bytes.
  if (page % 2 == 0) cache_.Put(page, out);
  return true;
}

// Identical bytes are skipped. Odd pages, or a cache of capacity 0, are written straight to the
// file. A full block becomes a dirty cache entry, and a partial one patches the cached copy. An
// uncached partial block is loaded, overlaid and cached; any failed Put falls back to a direct
// write.
bool MdxFile::StoreBlock(std::uint32_t page, const unsigned char* data, std::size_t n) {
  if (Unchanged(page, data, n)) return true;
  if (page % 2 != 0 || cache_.capacity() == 0) return WriteThrough(page, data, n);
  if (!MakeRoom()) return false;
  if (n == kBlockSize) return cache_.Put(page, data, true) || WriteThrough(page, data, n);
  if (cache_.Patch(page, data, n, true)) return true;
  Block block;
  if (!LoadBlock(page, block.data())) return WriteThrough(page, data, n);  // a block the file ends in
  std::memcpy(block.data(), data, n);
  return cache_.Put(page, block.data(), true) || WriteThrough(page, data, n);
}

// Appends at size_ rounded down to a page boundary, never below kHeaderSize. The block may stay
// only in the cache, so size_ tracks the logical length while the file on disk can be shorter.
bool MdxFile::AppendBlock(const Block& block, std::uint32_t& page) {
  std::uint64_t at = size_ / kPageSize * kPageSize;
  if (at < kHeaderSize) at = kHeaderSize;
  // Keeps every page number within 32 bits, with margin; beyond that the append fails with EFBIG.
  if (at / kPageSize > 0xFFFFFFF0u) {
    errno = EFBIG;
    return false;
  }
  const auto at_page = static_cast<std::uint32_t>(at / kPageSize);
  const bool cached = at_page % 2 == 0 && cache_.capacity() > 0;
  if (cached && !MakeRoom()) return false;
  if (!(cached && cache_.Put(at_page, block.data(), true)) &&
      !WriteThrough(at_page, block.data(), kBlockSize))
    return false;
  page = at_page;
  // The max keeps size_ from shrinking when it was not page aligned.
  size_ = std::max(size_, at + kBlockSize);
  return true;
}

// The cached copy is what the file will hold, since every write goes through here.
bool MdxFile::Unchanged(std::uint32_t page, const unsigned char* data, std::size_t n) {
  // Only cached pages can be recognised as unchanged; an uncached page is always written.
  const unsigned char* cached = cache_.Find(page);
  return cached && std::memcmp(cached, data, n) == 0;
}

// A failed write may have changed part of the block, so its cached copy goes.
bool MdxFile::WriteThrough(std::uint32_t page, const unsigned char* data, std::size_t n) {
  // Overwriting bytes below the durable length first fsyncs any growth, the same ordering
  // WriteBack keeps.
  const std::uint64_t at = static_cast<std::uint64_t>(page) * kPageSize;
  if ((at < durable_size_ && !SyncGrowth()) || !Written(file_.WriteAt(at, data, n))) {
    const int err = errno;
    cache_.Erase(page);
    errno = err;
    return false;
  }
  // On success the cache is refreshed: a full even block is stored clean, and a partial write
  // patches whatever copy is cached.
  if (n == kBlockSize) {
    if (page % 2 == 0) cache_.Put(page, data);
  } else {
    cache_.Patch(page, data, n);
  }
  return true;
}

// Once half the capacity (at least 1) is dirty, every dirty block is written back; e.g. with
// capacity 8 the fourth dirty block triggers it. The next Put can then take a clean slot instead
// of evicting unwritten data.
bool MdxFile::MakeRoom() {
  if (cache_.dirty() >= std::max<std::size_t>(1, cache_.capacity() / 2) && !WriteBack()) return false;
  TV_INVARIANT(cache_.dirty() < cache_.capacity(), "a new block finds a clean slot in the cache");
  return true;
}

// lower_bound needs DirtyPages in ascending order; `over` counts the pages that start inside the
// durable length. Appended blocks are written first, growth is fsynced only if there are
// overwrites, then the overwrites follow.
bool MdxFile::WriteBack() {
  if (cache_.dirty() == 0) return true;
  const std::vector<std::uint32_t> pages = cache_.DirtyPages();
  // The blocks beyond the length on disk first, then the ones written over.
  const std::size_t over = static_cast<std::size_t>(
      std::lower_bound(pages.begin(), pages.end(), durable_size_,
                       [](std::uint32_t page, std::uint64_t size) { return page * kPageSize < size; }) -
      pages.begin());
  return WriteRuns(pages.data() + over, pages.size() - over) && (over == 0 || SyncGrowth()) &&
         WriteRuns(pages.data(), over);
}

// Joins blocks on consecutive even pages into one write of at most 256 blocks; e.g. pages 4, 6, 8,
// 12 give one write of 3 blocks and then one of 1. Blocks are marked clean only after their write
// succeeds, so a failure leaves the rest dirty.
bool MdxFile::WriteRuns(const std::uint32_t* pages, std::size_t count) {
  constexpr std::size_t kRunBlocks = 256;  // 256 KB per write at most
  std::vector<unsigned char> run;
  run.reserve(std::min(count, kRunBlocks) * kBlockSize);
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i;
    run.clear();
    do {
      const unsigned char* block = cache_.Find(pages[j]);
      run.insert(run.end(), block, block + kBlockSize);
      ++j;
    } while (j < count && j - i < kRunBlocks && pages[j] == pages[j - 1] + kBlockSize / kPageSize);
    if (!Written(file_.WriteAt(static_cast<std::uint64_t>(pages[i]) * kPageSize, run.data(), run.size())))
      return false;
    for (std::size_t k = i; k < j; ++k) cache_.MarkClean(pages[k]);
    i = j;
  }
  return true;
}

// fsyncs only when the file on disk is longer than the durable size, then records that length; an
// unreadable size fails.
bool MdxFile::SyncGrowth() {
  const std::int64_t length = file_.Size();
  if (length < 0) return false;
  if (static_cast<std::uint64_t>(length) <= durable_size_) return true;
  if (!file_.Sync()) return false;
  unsynced_ = false;
  durable_size_ = static_cast<std::uint64_t>(length);
  return true;
}

// Reads at most kTagNameMax bytes and stops at the first zero.
std::string MdxFile::TagName(int tag) const {
  const unsigned char* name = Entry(tag) + kTagName;
  std::size_t n = 0;
  while (n < kTagNameMax && name[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(name), n);
}

std::uint32_t MdxFile::TagAnchorPage(int tag) const {
  return GetLe32(Entry(tag) + kTagAnchor);
}

namespace {

// Upper-cases, truncates to kTagNameMax and zero-pads the field, so name lookups ignore case and
// compare whole fields.
void NameBytes(const std::string& name, unsigned char out[kTagNameSize]) {
  std::memset(out, 0, kTagNameSize);
  for (std::size_t i = 0; i < name.size() && i < kTagNameMax; ++i) {
    out[i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[i])));
  }
}

}  // namespace

// Tag numbers run from 1; 0 means no tag has the name.
int MdxFile::FindTagEntry(const std::string& name) const {
  unsigned char name_bytes[kTagNameSize];
  NameBytes(name, name_bytes);
  for (int tag = 1; tag <= TagCount(); ++tag) {
    if (std::memcmp(Entry(tag) + kTagName, name_bytes, kTagNameSize) == 0) return tag;
  }
  return 0;
}

// Re-adding a name moves the last entry into its slot, so the new tag goes last; e.g. tags A, B, C
// with A re-added become C, B, A.
void MdxFile::AddTagEntry(const std::string& name, std::uint32_t anchor_page, char key_type) {
  unsigned char name_bytes[kTagNameSize];
  NameBytes(name, name_bytes);
  int count = TagCount();
  if (int tag = FindTagEntry(name)) {
    if (tag != count) std::memcpy(Entry(tag), Entry(count), kTagEntrySize);
    std::memset(Entry(count), 0, kTagEntrySize);
    --count;
  }
  if (count >= kMaxTags) return;  // the table is full; callers check the count first
  ++count;
  unsigned char* entry = Entry(count);
  std::memset(entry, 0, kTagEntrySize);
  PutLe32(entry + kTagAnchor, anchor_page);
  std::memcpy(entry + kTagName, name_bytes, kTagNameSize);
  entry[kTagMark] = 2;
  entry[kTagKeyType] = static_cast<unsigned char>(key_type);
  header_[kHdrTagCount] = static_cast<unsigned char>(count);
  // Entries may have changed positions, so the whole name tree is rebuilt.
  RebuildThreads();
  header_changed_ = true;
}

// The tag-name tree: tag 1 at the root, tags 2..n attached in tag order at
// the first empty thread, lower names to the less thread.
void MdxFile::RebuildThreads() {
  // Entry 0's greater thread points at tag 1 whenever a tag exists; e.g. names B, A, C in tag
  // order put A on B's less thread and C on its greater thread, both with parent 1.
  int count = TagCount();
  for (int tag = 0; tag <= count; ++tag) {
    Entry(tag)[kTagLess] = Entry(tag)[kTagGreater] = Entry(tag)[kTagParent] = 0;
  }
  if (count > 0) Entry(0)[kTagGreater] = 1;
  for (int tag = 2; tag <= count; ++tag) {
    int at = 1;
    for (;;) {
      // The order is that of the raw upper-cased, zero-padded name bytes.
      bool lower = std::memcmp(Entry(tag) + kTagName, Entry(at) + kTagName, kTagNameSize) < 0;
      unsigned char& thread = Entry(at)[lower ? kTagLess : kTagGreater];
      if (thread == 0) {
        thread = static_cast<unsigned char>(tag);
        Entry(tag)[kTagParent] = static_cast<unsigned char>(at);
        break;
      }
      at = thread;
    }
  }
}

// Only marks the header changed; the value reaches the file at the next Flush or unheld
// WriteHeader.
void MdxFile::SetLastBlockMarker(std::uint32_t value) {
  PutLe32(&header_[kHdrLastBlock], value);
  header_changed_ = true;
}

}  // namespace tv
