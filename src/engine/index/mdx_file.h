// An open multiple-index file: the file itself, its 2048-byte header with the
// tag table, block I/O and the path stack shared by the file's tags.
// Byte layout: index/mdx_layout.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "index/block_cache.h"
#include "index/mdx_layout.h"
#include "io/file.h"

namespace tv {

using Block = std::array<unsigned char, mdx::kBlockSize>;

// One node on the path from a tag's root to its current leaf, with the
// position taken in it (in an interior node, n stands for the final pointer).
struct PathLevel {
  PathLevel() {}  // the node is read in at once: not cleared first
  std::uint32_t page = 0;
  int pos = 0;
  Block node;
};

// Copies of the nodes from the root down to the current leaf, marked with the
// tag (1..47) that filled it; 0 when no tag owns it.
struct PathStack {
  int owner = 0;
  std::vector<PathLevel> levels;
  void Clear() {
    owner = 0;
    levels.clear();
  }
  const PathLevel* Find(std::uint32_t page) const;
};

// Blocks are read through a cache of recently used blocks (index/block_cache.h).
// Node writes go to the cache and reach the file when it is flushed (Flush,
// Close, or when half the cache holds unwritten blocks), all at once in page
// order; the file then holds exactly the bytes that writing each block at
// once would have left. A write that leaves a block's bytes as they are
// changes nothing. Blocks at odd pages (appended to another program's
// odd-sized file) are never cached and are written at once.
//
// A node or anchor written over in place may point to blocks appended since:
// no block the file held at its last flush to disk is written over before
// the blocks added since are on disk (written first, then fsync), so that a
// power cut cannot leave a pointer past the end of the file.
class MdxFile {
 public:
  // Blocks kept in the cache of an open file: 4 MB.
  static constexpr std::size_t kCachedBlocks = 4096;

  MdxFile() = default;
  MdxFile(const MdxFile&) = delete;
  MdxFile& operator=(const MdxFile&) = delete;

  // CreateMdxHeader: reads the first 2048 bytes of an existing file of that
  // name into the header; otherwise creates the file with a new header (tag
  // count 0) named after `table_name`. Errors go to the error channel.
  bool CreateMdxHeader(const std::string& path, const std::string& table_name);

  // Opens a stored file: it must open for reading and writing, hold at least
  // a header and one block, and its tag count must not exceed 47.
  bool Open(const std::string& path);

  // Flushes, then closes the file (also when the flush failed).
  bool Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Writes the unwritten blocks, then the header when it changed. Errors go
  // to the error channel; blocks not written stay to be written again.
  bool Flush();
  // Flushes, then writes the file's data to disk (no flush to disk when
  // nothing was written since the last one).
  bool Sync();

  // Writes the header at offset 0 when it is marked changed (while the header
  // is held, Flush writes it).
  bool WriteHeader();
  // A batch of appends holds the header back instead of writing it at every
  // change.
  void HoldHeader(bool on) { hold_header_ = on; }

  // SeekAndRead / SeekAndWrite: a node at a page. `where` names the path and
  // tag for messages. A page that is not a block inside the file is a
  // corrupted index (222).
  bool SeekAndRead(std::uint32_t page, Block& node, const std::string& where);
  bool SeekAndWrite(std::uint32_t page, Block& node, const std::string& where);
  // Reads `n` bytes of the block at `page` (anchor nodes: the first 983).
  bool ReadBlockPart(std::uint32_t page, unsigned char* out, std::size_t n);
  bool WriteBlockPart(std::uint32_t page, const unsigned char* data, std::size_t n);
  // Writes a block at the end of the file; `page` is the file length / 512.
  bool AppendBlock(const Block& block, std::uint32_t& page);

  // Tag table.
  int TagCount() const { return header_[mdx::kHdrTagCount]; }
  std::string TagName(int tag) const;  // tag 1..count
  std::uint32_t TagAnchorPage(int tag) const;
  // The slot holding that name (compared over its 11 bytes), or 0.
  int FindTagEntry(const std::string& name) const;
  // Adds (or replaces, by name over its 11 bytes) a tag entry, rebuilds the
  // tag-name threads and marks the header changed.
  void AddTagEntry(const std::string& name, std::uint32_t anchor_page, char key_type);
  void SetLastBlockMarker(std::uint32_t value);

  const unsigned char* header() const { return header_.data(); }
  const std::string& path() const { return file_.path(); }
  std::uint64_t size() const { return size_; }
  PathStack& path_stack() { return path_; }
  BlockCache& cache() { return cache_; }

  // "path [tag: NAME]", the way messages name a tag.
  std::string Where(const std::string& tag_name) const { return path() + " [tag: " + tag_name + "]"; }

 private:
  unsigned char* Entry(int tag) { return header_.data() + mdx::kHdrTagTable + mdx::kTagEntrySize * tag; }
  const unsigned char* Entry(int tag) const {
    return header_.data() + mdx::kHdrTagTable + mdx::kTagEntrySize * tag;
  }
  void RebuildThreads();
  // A whole block of a valid page, from the cache or else from the file (then
  // cached). False with errno set (0 when the file ends first).
  bool LoadBlock(std::uint32_t page, unsigned char* out);
  // Changes the first `n` bytes of a valid page's block, in the cache when
  // the page is cached, else in the file. False with errno set.
  bool StoreBlock(std::uint32_t page, const unsigned char* data, std::size_t n);
  // Whether these `n` bytes are already the start of `page`'s block.
  bool Unchanged(std::uint32_t page, const unsigned char* data, std::size_t n);
  // Writes the first `n` bytes of `page`'s block to the file at once.
  bool WriteThrough(std::uint32_t page, const unsigned char* data, std::size_t n);
  // Writes back first when half the cache is unwritten, so that a new block
  // always finds a clean slot.
  bool MakeRoom();
  // Writes every unwritten block, consecutive pages in one write. False with errno set.
  bool WriteBack();
  // Writes the cached blocks of these pages (ascending), consecutive ones in one write.
  bool WriteRuns(const std::uint32_t* pages, std::size_t count);
  // Before a block of the file's length at its last flush to disk (or at its
  // open) is written over: puts what the file gained since on disk.
  bool SyncGrowth();

  File file_;
  // Writes the header at offset 0 when it is marked changed, held or not.
  bool WriteChangedHeader();

  std::array<unsigned char, mdx::kHeaderSize> header_{};
  bool header_changed_ = false;
  bool hold_header_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t durable_size_ = 0;  // the length at the last flush to disk or at the open
  bool unsynced_ = false;           // written to since the last flush to disk (or the open)
  // Notes a write (even a failed one: part of it may be there) for Sync.
  bool Written(bool ok) {
    unsynced_ = true;
    return ok;
  }
  PathStack path_;
  BlockCache cache_{kCachedBlocks};
};

// Finds the index file at `path`: the name as given, else its extension in
// upper or lower case ("tips.MDX" / "tips.mdx"), else any file of the
// directory whose name matches without regard to case. Returns the name
// found, or `path` unchanged.
std::string FindIndexFile(const std::string& path);

}  // namespace tv
