// Copies of an index file's recently used blocks, so that walking a tag's
// tree does not read the same nodes from the file again and again.
//
// The cache never holds a block the file does not: MdxFile writes every
// block to the file first and puts it here only when the write succeeded
// (a failed write drops the page), and forgets everything when the file is
// closed or opened. Least recently used blocks make room for new ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "index/mdx_layout.h"

namespace tv {

class BlockCache {
 public:
  // Holds at most `capacity` blocks (0: caches nothing).
  explicit BlockCache(std::size_t capacity) : capacity_(capacity) {}

  // The cached block of `page` (kBlockSize bytes), marked as just used; or nullptr.
  const unsigned char* Find(std::uint32_t page);
  // Stores a whole block for `page`.
  void Put(std::uint32_t page, const unsigned char* block);
  // Overwrites the first `n` bytes of `page`'s block when it is cached.
  void Patch(std::uint32_t page, const unsigned char* data, std::size_t n);
  void Erase(std::uint32_t page);
  void Clear();

  void SetCapacity(std::size_t capacity);
  std::size_t size() const { return map_.size(); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t page = 0;
    std::uint32_t newer = kNone, older = kNone;  // the use list, newest first
    unsigned char data[mdx::kBlockSize];
  };
  void Unlink(std::uint32_t slot);
  void PushNewest(std::uint32_t slot);

  std::size_t capacity_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::unordered_map<std::uint32_t, std::uint32_t> map_;  // page -> slot
  std::uint32_t newest_ = kNone, oldest_ = kNone;
};

}  // namespace tv
