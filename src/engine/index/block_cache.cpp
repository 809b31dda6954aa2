/*
 * Implements the cache with per-slot arrays (page_, used_, dirty_) and an open-addressing table_
 * whose entries hold slot + 1, so 0 can mean empty. Find, Put, Patch, Erase and MarkClean locate a
 * page by linear probing from its hashed home. TakeSlot supplies a slot from free_, by growing the
 * arrays up to capacity_, or through the clock sweep, and Unmap keeps probe chains unbroken when
 * an entry leaves. Storage is allocated on the first Put, so the other lookups check count_ or
 * dirty_count_ before probing. Every change to a dirty flag goes through SetDirty, which keeps
 * dirty_count_ equal to the number of set flags.
 */
#include "index/block_cache.h"

#include <algorithm>
#include <cstring>

#include "util/invariant.h"

namespace tv {

void BlockCache::Allocate() {
  std::size_t size = 2;
  int bits = 1;
  // Table size is the smallest power of two of at least twice the capacity, with `bits` its
  // logarithm: capacity 100 gives 256 entries and bits 8, so shift_ 24 keeps the hash's top 8
  // bits.
  while (size < 2 * capacity_) {
    size *= 2;
    ++bits;
  }
  table_.assign(size, kEmpty);
  shift_ = 32 - bits;
  // Untouched until used: a small index costs only the blocks it has.
  data_.reset(new unsigned char[capacity_ * mdx::kBlockSize]);
  page_.reserve(capacity_);
  used_.reserve(capacity_);
  dirty_.reserve(capacity_);
}

std::size_t BlockCache::Probe(std::uint32_t page) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = Home(page);
  while (table_[i] != kEmpty && page_[table_[i] - 1] != page) i = (i + 1) & mask;
  return i;
}

const unsigned char* BlockCache::Find(std::uint32_t page) {
  // A zero count also covers a table never allocated, where Probe would mask with the size of an
  // empty table.
  if (count_ == 0) return nullptr;
  const std::uint32_t entry = table_[Probe(page)];
  if (entry == kEmpty) return nullptr;
  used_[entry - 1] = 1;
  return Data(entry - 1);
}

bool BlockCache::Put(std::uint32_t page, const unsigned char* block, bool dirty) {
  if (capacity_ == 0) return false;
  if (table_.empty()) Allocate();
  std::uint32_t entry = table_[Probe(page)];
  if (entry == kEmpty) {
    const std::uint32_t slot = TakeSlot();
    if (slot == kNoSlot) return false;
    entry = slot + 1;
    table_[Probe(page)] = entry;  // probed again: taking a slot may have moved entries
    page_[slot] = page;
    ++count_;
  }
  std::memcpy(Data(entry - 1), block, mdx::kBlockSize);
  used_[entry - 1] = 1;
  if (dirty) SetDirty(entry - 1, true);
  return true;
}

bool BlockCache::Patch(std::uint32_t page, const unsigned char* data, std::size_t n, bool dirty) {
  if (count_ == 0) return false;
  const std::uint32_t entry = table_[Probe(page)];
  if (entry == kEmpty) return false;
  // Bytes past the block size are ignored; bytes of the block beyond `n` keep their cached value.
  std::memcpy(Data(entry - 1), data, n < mdx::kBlockSize ? n : mdx::kBlockSize);
  used_[entry - 1] = 1;
  if (dirty) SetDirty(entry - 1, true);
  return true;
}

void BlockCache::SetDirty(std::uint32_t slot, bool dirty) {
  // Returning on no change keeps dirty_count_ from counting a slot twice or dropping below the
  // true number.
  if (dirty_[slot] == dirty) return;
  dirty_[slot] = dirty;
  if (dirty) {
    ++dirty_count_;
  } else {
    --dirty_count_;
  }
}

std::vector<std::uint32_t> BlockCache::DirtyPages() const {
  std::vector<std::uint32_t> pages;
  pages.reserve(dirty_count_);
  // The scan stops as soon as all dirty slots have been collected.
  for (std::size_t slot = 0; slot < page_.size() && pages.size() < dirty_count_; ++slot) {
    if (dirty_[slot]) pages.push_back(page_[slot]);
  }
  TV_INVARIANT(pages.size() == dirty_count_, "the dirty count is the number of dirty slots");
  std::sort(pages.begin(), pages.end());
  return pages;
}

void BlockCache::MarkClean(std::uint32_t page) {
  // A zero dirty count also covers an unallocated table, since only a Put can make a block dirty.
  if (dirty_count_ == 0) return;
  const std::uint32_t entry = table_[Probe(page)];
  if (entry != kEmpty) SetDirty(entry - 1, false);
}

void BlockCache::Erase(std::uint32_t page) {
  if (count_ == 0) return;
  const std::size_t pos = Probe(page);
  const std::uint32_t entry = table_[pos];
  if (entry == kEmpty) return;
  // The slot's bytes stay in place; free_ hands the slot out before new ones are grown or taken by
  // the clock.
  Unmap(pos);
  used_[entry - 1] = 0;
  SetDirty(entry - 1, false);
  free_.push_back(entry - 1);
  --count_;
}

void BlockCache::Clear() {
  // Memory is released; the next Put sees an empty table and allocates again for the capacity then
  // set.
  data_.reset();
  page_.clear();
  used_.clear();
  dirty_.clear();
  free_.clear();
  table_.clear();
  count_ = 0;
  dirty_count_ = 0;
  hand_ = 0;
}

void BlockCache::SetCapacity(std::size_t capacity) {
  // Clearing first means the next Put builds the table and data for the new capacity.
  Clear();
  capacity_ = capacity;
}

void BlockCache::Unmap(std::size_t pos) {
  const std::size_t mask = table_.size() - 1;
  table_[pos] = kEmpty;
  // Entries after the gap that would no longer be found move into it.
  for (std::size_t j = (pos + 1) & mask; table_[j] != kEmpty; j = (j + 1) & mask) {
    const std::size_t home = Home(page_[table_[j] - 1]);
    if (((j - home) & mask) >= ((j - pos) & mask)) {
      table_[pos] = table_[j];
      table_[j] = kEmpty;
      pos = j;
    }
  }
}

std::uint32_t BlockCache::TakeSlot() {
  if (!free_.empty()) {
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (page_.size() < capacity_) {
    page_.push_back(0);
    used_.push_back(0);
    dirty_.push_back(0);
    return static_cast<std::uint32_t>(page_.size() - 1);
  }
  // With every slot dirty nothing can be given up; otherwise a clean slot exists and the sweep
  // below must end.
  if (dirty_count_ >= page_.size()) return kNoSlot;
  // Full: the first clean slot not used since the hand last passed it.
  for (;;) {
    if (hand_ >= page_.size()) hand_ = 0;
    const std::uint32_t slot = hand_++;
    if (dirty_[slot]) continue;
    // A clean slot used since the last pass gets a second chance: its mark is cleared, so a later
    // pass can take it.
    if (used_[slot]) {
      used_[slot] = 0;
      continue;
    }
    TV_INVARIANT(!dirty_[slot] && count_ > 0, "only a clean block is given up for another");
    // The old page leaves the table and count_ drops; Put then maps the new page and counts it
    // back in.
    Unmap(Probe(page_[slot]));
    --count_;
    return slot;
  }
}

}  // namespace tv
