// Sorting (key, record number) pairs for a tag build: in memory while they
// fit the sort memory, otherwise as sorted runs spilled to a temporary file
// (mkstemp in the system's temporary directory) and merged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "index/keys.h"
#include "io/file.h"

namespace tv {

class KeySorter {
 public:
  using Sink = std::function<bool(const unsigned char* key, std::uint32_t recno)>;

  // Keys of `type` in ascending or descending order (CompareKeys).
  KeySorter(int key_length, KeyType type, bool descending, std::size_t memory_bytes);
  ~KeySorter();
  KeySorter(const KeySorter&) = delete;
  KeySorter& operator=(const KeySorter&) = delete;

  // Pairs must be added in ascending record number. False on a spill failure.
  bool Add(const unsigned char* key, std::uint32_t recno);
  // Hands every pair to `sink` in key order, equal keys by record number.
  // Stops and returns false when the sink does or a read fails.
  bool Drain(const Sink& sink);
  std::size_t RunCount() const { return runs_.size(); }

 private:
  struct Run {
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
  };
  int Compare(const unsigned char* a, const unsigned char* b) const {
    return CompareKeys(type_, descending_, a, b, key_length_);
  }
  bool SortPending();
  bool Spill();
  bool Merge(const Sink& sink);

  int key_length_;
  std::size_t record_size_;
  KeyType type_;
  bool descending_;
  std::size_t capacity_;                // pairs held in memory before a spill
  std::vector<unsigned char> pending_;  // records: key, then recno (LE32)
  std::vector<std::uint32_t> order_;
  std::vector<Run> runs_;
  File spill_;
  std::string spill_path_;
  std::uint64_t spill_size_ = 0;
};

}  // namespace tv
