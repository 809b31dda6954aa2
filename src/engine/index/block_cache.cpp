#include "index/block_cache.h"

#include <cstring>

namespace tv {

const unsigned char* BlockCache::Find(std::uint32_t page) {
  auto it = map_.find(page);
  if (it == map_.end()) return nullptr;
  if (newest_ != it->second) {
    Unlink(it->second);
    PushNewest(it->second);
  }
  return slots_[it->second].data;
}

void BlockCache::Put(std::uint32_t page, const unsigned char* block) {
  if (capacity_ == 0) return;
  std::uint32_t slot;
  if (auto it = map_.find(page); it != map_.end()) {
    slot = it->second;
    Unlink(slot);
  } else {
    if (map_.size() >= capacity_) {
      slot = oldest_;
      Unlink(slot);
      map_.erase(slots_[slot].page);
    } else if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[slot].page = page;
    map_.emplace(page, slot);
  }
  std::memcpy(slots_[slot].data, block, mdx::kBlockSize);
  PushNewest(slot);
}

void BlockCache::Patch(std::uint32_t page, const unsigned char* data, std::size_t n) {
  auto it = map_.find(page);
  if (it != map_.end()) std::memcpy(slots_[it->second].data, data, n < mdx::kBlockSize ? n : mdx::kBlockSize);
}

void BlockCache::Erase(std::uint32_t page) {
  auto it = map_.find(page);
  if (it == map_.end()) return;
  Unlink(it->second);
  free_.push_back(it->second);
  map_.erase(it);
}

void BlockCache::Clear() {
  slots_.clear();
  free_.clear();
  map_.clear();
  newest_ = oldest_ = kNone;
}

void BlockCache::SetCapacity(std::size_t capacity) {
  capacity_ = capacity;
  while (map_.size() > capacity_) Erase(slots_[oldest_].page);
}

void BlockCache::Unlink(std::uint32_t slot) {
  Slot& s = slots_[slot];
  if (s.newer != kNone)
    slots_[s.newer].older = s.older;
  else
    newest_ = s.older;
  if (s.older != kNone)
    slots_[s.older].newer = s.newer;
  else
    oldest_ = s.newer;
  s.newer = s.older = kNone;
}

void BlockCache::PushNewest(std::uint32_t slot) {
  Slot& s = slots_[slot];
  s.newer = kNone;
  s.older = newest_;
  if (newest_ != kNone) slots_[newest_].newer = slot;
  newest_ = slot;
  if (oldest_ == kNone) oldest_ = slot;
}

}  // namespace tv
