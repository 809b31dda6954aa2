// Spill file record (key length + 4 bytes), runs stored one after another:
//   OFFSET SIZE        CONTENT
//   0      key length  key bytes
//   key    4           record number, little-endian
#include "index/key_sorter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <queue>

#include "errors/errors.h"

namespace tv {

KeySorter::KeySorter(int key_length, KeyType type, bool descending, std::size_t memory_bytes)
    : key_length_(key_length),
      record_size_(static_cast<std::size_t>(key_length) + 4),
      type_(type),
      descending_(descending),
      capacity_(std::max<std::size_t>(memory_bytes / (record_size_ + sizeof(std::uint32_t)), 256)) {}

KeySorter::~KeySorter() {
  spill_.Close();
  if (!spill_path_.empty()) ::unlink(spill_path_.c_str());
}

bool KeySorter::Add(const unsigned char* key, std::uint32_t recno) {
  if (pending_.size() / record_size_ >= capacity_ && !Spill()) return false;
  std::size_t at = pending_.size();
  pending_.resize(at + record_size_);
  std::memcpy(&pending_[at], key, static_cast<std::size_t>(key_length_));
  PutLe32(&pending_[at + static_cast<std::size_t>(key_length_)], recno);
  return true;
}

namespace {

// A number that orders keys as the tag does as far as their first bytes go:
// two keys whose heads differ compare as their heads do; equal heads say
// nothing. Character keys: the first eight bytes. Numeric keys: the sign,
// then the exponent and the first twelve digits (reversed below zero).
std::uint64_t KeyHead(KeyType type, const unsigned char* key, int length) {
  std::uint64_t head = 0;
  switch (type) {
    case KeyType::kChar:
      for (int k = 0; k < 8; ++k) head = head << 8 | (k < length ? key[k] : 0);
      return head;
    case KeyType::kNumeric:
    case KeyType::kFloat: {
      const bool negative = (key[1] & 0x80) != 0;
      const int count = (key[1] >> 2) & 0x1F;
      head = static_cast<std::uint64_t>(count ? key[0] : 0);
      for (int k = 2; k < 8; ++k) head = head << 8 | key[k];
      constexpr std::uint64_t kBelowSign = (1ull << 56) - 1;
      return negative ? ~head & kBelowSign : head | (kBelowSign + 1);
    }
    case KeyType::kDate:
      break;
  }
  return 0;
}

}  // namespace

// Orders the pending pairs (by index, so records are not moved twice). Pairs
// arrive in record order, so equal keys are kept in the order of their index.
// The keys' heads decide most comparisons without looking at the keys.
bool KeySorter::SortPending() {
  const std::size_t n = pending_.size() / record_size_;
  const unsigned char* base = pending_.data();
  const std::size_t size = record_size_;
  struct Item {
    std::uint64_t head;
    std::uint32_t index;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t head = descending_ ? 0 : KeyHead(type_, base + i * size, key_length_);
    items[i] = Item{head, static_cast<std::uint32_t>(i)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    const int c = Compare(base + a.index * size, base + b.index * size);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  order_.resize(n);
  for (std::size_t i = 0; i < n; ++i) order_[i] = items[i].index;
  return true;
}

bool KeySorter::Spill() {
  if (spill_path_.empty()) {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = "/tmp";
    std::string templ = dir + "/tvsortXXXXXX";
    int fd = ::mkstemp(templ.data());
    if (fd < 0) {
      RaiseOsError("Unable to create sort file in " + dir + " [MakeIndex]");
      return false;
    }
    ::close(fd);
    spill_path_ = templ;
    if (!spill_.Open(spill_path_, File::Mode::kReadWrite)) {
      RaiseOsError("Unable to open sort file " + spill_path_ + " [MakeIndex]");
      return false;
    }
  }
  SortPending();
  std::vector<unsigned char> out(order_.size() * record_size_);
  for (std::size_t i = 0; i < order_.size(); ++i) {
    std::memcpy(&out[i * record_size_], &pending_[order_[i] * record_size_], record_size_);
  }
  if (!spill_.WriteAt(spill_size_, out.data(), out.size())) {
    RaiseOsError("Error writing sort file " + spill_path_ + " [MakeIndex]");
    return false;
  }
  runs_.push_back(Run{spill_size_, order_.size()});
  spill_size_ += out.size();
  pending_.clear();
  order_.clear();
  return true;
}

bool KeySorter::Drain(const Sink& sink) {
  if (runs_.empty()) {
    SortPending();
    for (std::uint32_t i : order_) {
      const unsigned char* rec = &pending_[i * record_size_];
      if (!sink(rec, GetLe32(rec + key_length_))) return false;
    }
    return true;
  }
  if (!pending_.empty() && !Spill()) return false;
  return Merge(sink);
}

// K-way merge of the runs, each read through its own buffer.
bool KeySorter::Merge(const Sink& sink) {
  struct Cursor {
    std::uint64_t next = 0, left = 0;  // next record offset, records not yet buffered
    std::vector<unsigned char> buffer;
    std::size_t at = 0, held = 0;  // current record in the buffer, records in it
    std::uint32_t run = 0;
  };
  const std::size_t per_read = std::max<std::size_t>(capacity_ / (runs_.size() + 1), 64);
  std::vector<Cursor> cursors(runs_.size());
  auto refill = [&](Cursor& c) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(c.left, per_read));
    c.buffer.resize(n * record_size_);
    if (n > 0 && !spill_.ReadExactAt(c.next, c.buffer.data(), c.buffer.size())) {
      RaiseOsError("Error reading sort file " + spill_path_ + " [MakeIndex]");
      return false;
    }
    c.next += n * record_size_;
    c.left -= n;
    c.at = 0;
    c.held = n;
    return true;
  };
  auto current = [&](const Cursor& c) { return c.buffer.data() + c.at * record_size_; };
  // Greater-than for a min-heap: key, then run number (runs follow record order).
  auto later = [&](std::uint32_t a, std::uint32_t b) {
    int c = Compare(current(cursors[a]), current(cursors[b]));
    return c != 0 ? c > 0 : cursors[a].run > cursors[b].run;
  };
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, decltype(later)> heap(later);
  for (std::uint32_t r = 0; r < runs_.size(); ++r) {
    cursors[r].next = runs_[r].offset;
    cursors[r].left = runs_[r].count;
    cursors[r].run = r;
    if (!refill(cursors[r])) return false;
    if (cursors[r].held > 0) heap.push(r);
  }
  while (!heap.empty()) {
    std::uint32_t r = heap.top();
    heap.pop();
    Cursor& c = cursors[r];
    const unsigned char* rec = current(c);
    if (!sink(rec, GetLe32(rec + key_length_))) return false;
    if (++c.at == c.held && !refill(c)) return false;
    if (c.at < c.held) heap.push(r);
  }
  return true;
}

}  // namespace tv
