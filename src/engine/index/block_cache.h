// Copies of an index file's recently used blocks, so that walking a tag's
// tree does not read the same nodes from the file again and again.
//
// A block is clean (the file holds the same bytes) or dirty (changed here
// and not yet written: MdxFile writes the dirty blocks back, in page order,
// when it flushes). Only clean blocks are ever given up for new ones, so the
// owner must write back before every slot is dirty.
//
// Blocks live in slots found through an open-addressing table keyed by page.
// When the cache is full, a clock hand sweeps the slots and takes the first
// one not used since the hand last passed it (each use marks its slot), so
// blocks in steady use (the upper levels of every tag) stay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "index/mdx_layout.h"

namespace tv {

class BlockCache {
 public:
  // Holds at most `capacity` blocks (0: caches nothing).
  explicit BlockCache(std::size_t capacity) : capacity_(capacity) {}

  // The cached block of `page` (kBlockSize bytes), marked as used; or
  // nullptr. Valid until the next change to the cache.
  const unsigned char* Find(std::uint32_t page);
  // Stores a whole block for `page`; `dirty` marks it as not yet in the file
  // (a block once dirty stays so until MarkClean). False, storing nothing,
  // when the page is not cached and every slot holds a dirty block.
  bool Put(std::uint32_t page, const unsigned char* block, bool dirty = false);
  // Overwrites the first `n` bytes of `page`'s block when it is cached;
  // false when it is not.
  bool Patch(std::uint32_t page, const unsigned char* data, std::size_t n, bool dirty = false);
  void Erase(std::uint32_t page);
  // Forgets every block, dirty ones included.
  void Clear();

  // The pages of the dirty blocks, in ascending order.
  std::vector<std::uint32_t> DirtyPages() const;
  void MarkClean(std::uint32_t page);

  // Forgets every block too: for a file with nothing left to write back.
  void SetCapacity(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return count_; }
  std::size_t dirty() const { return dirty_count_; }

 private:
  static constexpr std::uint32_t kEmpty = 0;  // table entries hold slot + 1
  // The table position holding `page`, or the empty one where it would go.
  std::size_t Probe(std::uint32_t page) const;
  std::size_t Home(std::uint32_t page) const {
    return static_cast<std::size_t>((page * 0x9E3779B1u) >> shift_) & (table_.size() - 1);
  }
  unsigned char* Data(std::uint32_t slot) {
    return data_.get() + static_cast<std::size_t>(slot) * mdx::kBlockSize;
  }
  void Allocate();
  // Removes the table entry at `pos` and closes the gap behind it.
  void Unmap(std::size_t pos);
  // A free slot, or the clock's choice of a clean one; kNoSlot when all are dirty.
  std::uint32_t TakeSlot();
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  void SetDirty(std::uint32_t slot, bool dirty);

  std::size_t capacity_;
  std::unique_ptr<unsigned char[]> data_;  // capacity_ blocks, touched as slots are used
  std::vector<std::uint32_t> page_;        // page of each slot in use
  std::vector<unsigned char> used_;        // clock marks, one per slot
  std::vector<unsigned char> dirty_;       // one per slot
  std::vector<std::uint32_t> free_;        // slots given back by Erase
  std::vector<std::uint32_t> table_;       // power-of-two size, at least twice the capacity
  int shift_ = 0;
  std::size_t count_ = 0;
  std::size_t dirty_count_ = 0;
  std::uint32_t hand_ = 0;
};

}  // namespace tv
