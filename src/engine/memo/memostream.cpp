// Memo streams. Bytes read and written (layout details in memofile.cpp):
//
//   OFFSET (in the memo's first block)  SIZE  CONTENT
//   0                                   4     FF FF 08 00 (FoxPro: type 1, BE32);
//                                             FF FF FF 7F while a write is open
//   4                                   4     length + 8, LE32 (FoxPro: length, BE32)
//   8                                   n     data; a memo without block header
//                                             (dBASE III) starts at 0 and ends at 0x1A
//
// A write stream holds its first chunk back. A memo that fits in it (nearly
// every memo) reaches the file in one write when the stream ends: the zero
// padding up to its first block, the block header and the data, followed by
// the next-free field and the flush. A longer memo, or one written out of
// order, first writes the padding and the placeholder, then its data, and
// the block header last. Either way the memo is complete and on disk before
// any record refers to it (in a batch of appends the next-free field and the
// flush wait for the table's held records: dbf/batch.cpp).
#include "memo/memostream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codepage/codepage.h"
#include "errors/errors.h"

namespace tv {

namespace {

constexpr std::int64_t kChunk = static_cast<std::int64_t>(kMemoChunk);
constexpr std::int64_t kMaxMemoLength = 0xFFFFFFFFLL - 8;

// What the OEM rule makes of a chunk.
enum class Chunk {
  kBinary,  // a byte that is no text byte: never translated
  kShared,  // text of tab, LF, CR and 32..127 only, which translation leaves as they are
  kText,    // text to translate
};

// Whether the translation keeps the bytes that both code pages share.
bool SharedBytesStay() {
  static const bool stay = [] {
    for (int c = 0; c < 128; ++c) {
      const auto u = static_cast<unsigned char>(c);
      if (c < 32 && c != '\t' && c != '\n' && c != '\r') continue;
      if (OemToAnsiChar(u) != u || AnsiToOemChar(u) != u) return false;
    }
    return true;
  }();
  return stay;
}

// Written so that the compiler checks many bytes at once: memo texts are
// classified at every read and write. A block of 64 bytes is looked at
// byte by byte only when it holds a control byte other than tab, LF and CR.
Chunk Classify(const unsigned char* p, std::size_t n) {
  unsigned char high = 0;  // a byte of 128 or above
  bool other = false;      // 0x0F, 0x14 or 0x15
  auto odd_controls = [&](const unsigned char* q, std::size_t m) {
    for (std::size_t k = 0; k < m; ++k) {
      const unsigned char c = q[k];
      if (c >= 32 || c == '\t' || c == '\n' || c == '\r') continue;
      if (c != 0x0F && c != 0x14 && c != 0x15) return false;
      other = true;
    }
    return true;
  };
  constexpr std::size_t kBlock = 64;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    unsigned char odd = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const unsigned char c = p[i + k];
      const unsigned char line = (c == '\t') | (c == '\n') | (c == '\r');
      odd |= (c < 32) & (line ^ 1);
      high |= c & 0x80;
    }
    if (odd && !odd_controls(p + i, kBlock)) return Chunk::kBinary;
  }
  for (std::size_t k = i; k < n; ++k) high |= p[k] & 0x80;
  if (!odd_controls(p + i, n - i)) return Chunk::kBinary;
  return high || other || !SharedBytesStay() ? Chunk::kText : Chunk::kShared;
}

bool HasHighByte(const unsigned char* p, std::size_t n) {
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= p[i];
  return (high & 0x8080808080808080ull) != 0;
}

// Read mode: whether the first chunk is translated. A chunk of shared bytes
// would come out as it is, so it is left alone; so is one without a byte
// above 127, which translating would not change.
int ReadVerdict(const unsigned char* p, std::size_t n) {
  if (!HasHighByte(p, n)) return 0;
  return Classify(p, n) == Chunk::kText ? 1 : 0;
}

}  // namespace

bool IsMemoTextByte(unsigned char c) {
  return c >= 32 || c == '\t' || c == '\n' || c == '\r' || c == 0x0F || c == 0x14 || c == 0x15;
}

bool MemoStream::Fail(int code, const char* operation) {
  failed_ = true;
  RaiseError(code, file_->path() + " [" + operation + "]");
  return false;
}

std::int64_t MemoStream::NotOpen(const char* operation) {
  RaiseError(1103, std::string("[") + operation + "]");
  return -1;
}

bool MemoStream::FailOs(const char* operation) {
  failed_ = true;
  RaiseOsError(file_->path() + " [" + operation + "]");
  return false;
}

bool MemoStream::OpenRead(MemoFile& file, std::uint64_t block, std::int64_t record, bool oem) {
  file_ = nullptr;
  if (!file.Locate(block, record, "CreateBlobDescriptor", where_)) return false;
  file_ = &file;
  mode_ = MemoMode::kRead;
  failed_ = false;
  record_ = record;
  pos_ = 0;
  translate_ = oem ? -1 : 0;
  pending_.clear();
  return true;
}

bool MemoStream::OpenWrite(MemoFile& file, bool oem, std::uint64_t& block) {
  file_ = &file;
  mode_ = MemoMode::kWrite;
  failed_ = false;
  pos_ = 0;
  translate_ = oem ? -1 : 0;
  pending_.clear();
  std::int64_t size = file.Size();
  if (size < 0) {
    FailOs("LockMemoPadAndSeekEOF");
    file_ = nullptr;
    return false;
  }
  const std::uint64_t bs = file.block_size();
  std::uint64_t end = static_cast<std::uint64_t>(size);
  if (file.kind() == MemoKind::kDbase3 && size == 513) {
    end = 512;  // a new dBASE III file: the first memo goes over its 0x1A
  } else {
    end = std::max<std::uint64_t>((end + bs - 1) / bs * bs, bs);  // never over the header block
  }
  pad_from_ = std::min(static_cast<std::uint64_t>(size), end);
  placed_ = false;
  block = end / bs;
  where_ = MemoLocation{};
  where_.block = block;
  where_.header_size = 8;
  where_.data_start = end + 8;
  where_.length = 0;
  return true;
}

bool MemoStream::DecideFromFile() {
  std::int64_t first = where_.length >= 0 ? std::min(where_.length, kChunk) : kChunk;
  std::vector<unsigned char> buf(static_cast<std::size_t>(std::max<std::int64_t>(first, 0)));
  std::int64_t got = ReadRaw(0, buf.data(), buf.size());
  if (got < 0) return false;
  translate_ = ReadVerdict(buf.data(), static_cast<std::size_t>(got));
  return true;
}

std::int64_t MemoStream::ReadRaw(std::int64_t pos, unsigned char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    std::int64_t at = pos + static_cast<std::int64_t>(done);
    if (where_.length >= 0 && at >= where_.length) break;
    std::size_t want = std::min<std::size_t>(count - done, kMemoChunk);
    if (where_.length >= 0) want = std::min<std::size_t>(want, static_cast<std::size_t>(where_.length - at));
    ssize_t got = file_->ReadAt(where_.data_start + static_cast<std::uint64_t>(at), out + done, want);
    if (got < 0) {
      FailOs("ReadBlobStream");
      return -1;
    }
    if (where_.length < 0) {
      auto* end = static_cast<unsigned char*>(std::memchr(out + done, 0x1A, static_cast<std::size_t>(got)));
      if (end) {
        done += static_cast<std::size_t>(end - (out + done));
        where_.length = pos + static_cast<std::int64_t>(done);
        break;
      }
      if (static_cast<std::size_t>(got) < want) {  // the file ends without 0x1A
        done += static_cast<std::size_t>(got);
        where_.length = pos + static_cast<std::int64_t>(done);
        break;
      }
    } else if (static_cast<std::size_t>(got) < want) {
      done += static_cast<std::size_t>(got);  // the file shrank under us
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t MemoStream::Read(void* buffer, std::size_t count) {
  if (!file_ || mode_ != MemoMode::kRead) return NotOpen("ReadBlobStream");
  if (where_.block == 0 || count == 0) return 0;
  // A read that takes the whole first chunk settles the translation from
  // what it read; any other read looks at the first chunk first.
  const bool whole_first =
      pos_ == 0 && where_.length >= 0 && count >= static_cast<std::size_t>(std::min(where_.length, kChunk));
  if (translate_ < 0 && !whole_first && !DecideFromFile()) return -1;
  // Past the start of a memo that ends at 0x1A, find that end first.
  if (where_.length < 0 && pos_ > 0 && !ScanLength()) return -1;
  auto* out = static_cast<unsigned char*>(buffer);
  std::int64_t got = ReadRaw(pos_, out, count);
  if (got < 0) return -1;
  if (translate_ < 0) translate_ = ReadVerdict(out, static_cast<std::size_t>(std::min(got, kChunk)));
  if (translate_ == 1 && pos_ < kChunk) {
    std::size_t n = static_cast<std::size_t>(std::min(got, kChunk - pos_));
    OemToAnsiInPlace(reinterpret_cast<char*>(out), n);
  }
  pos_ += got;
  return got;
}

std::vector<unsigned char> MemoStream::Padding() const {
  return std::vector<unsigned char>(where_.data_start - 8 - pad_from_, 0);
}

bool MemoStream::Place() {
  if (placed_) return true;
  static const unsigned char kPlaceholder[4] = {0xFF, 0xFF, 0xFF, 0x7F};
  std::vector<unsigned char> bytes = Padding();
  bytes.insert(bytes.end(), kPlaceholder, kPlaceholder + sizeof kPlaceholder);
  if (!file_->WriteAt(pad_from_, bytes.data(), bytes.size())) return FailOs("LockMemoPadAndSeekEOF");
  placed_ = true;
  return true;
}

void MemoStream::BlockHeader(unsigned char head[8]) const {
  const auto len = static_cast<std::uint32_t>(where_.length);
  if (file_->kind() == MemoKind::kFoxPro) {
    PutBe32(head, 1);
    PutBe32(head + 4, len);
  } else {
    PutLe32(head, kMemoBlockTag);
    PutLe32(head + 4, len + 8);
  }
}

bool MemoStream::WriteRaw(std::int64_t pos, const unsigned char* data, std::size_t count) {
  if (!Place()) return false;
  std::size_t done = 0;
  while (done < count) {
    std::size_t n = std::min(count - done, kMemoChunk);
    if (!file_->WriteAt(where_.data_start + static_cast<std::uint64_t>(pos) + done, data + done, n))
      return FailOs("WriteBlobStream");
    done += n;
  }
  where_.length = std::max(where_.length, pos + static_cast<std::int64_t>(count));
  return file_->UpdateNextFree("WriteBlobStream");
}

void MemoStream::SettlePending() {
  if (translate_ >= 0) return;  // an ANSI table, or settled while nothing was held
  // Later writes into the first chunk are translated too, so a chunk of
  // shared bytes settles as translated; only its own translation is left out.
  const Chunk kind = Classify(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
  translate_ = kind == Chunk::kBinary ? 0 : 1;
  if (kind == Chunk::kText) AnsiToOemInPlace(pending_.data(), pending_.size());
}

bool MemoStream::FlushPending() {
  if (pending_.empty()) return true;
  SettlePending();
  bool ok = WriteRaw(0, reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
  pending_.clear();
  return ok;
}

bool MemoStream::WriteWhole() {
  SettlePending();
  std::vector<unsigned char> bytes = Padding();
  bytes.resize(bytes.size() + 8);
  BlockHeader(bytes.data() + bytes.size() - 8);
  bytes.insert(bytes.end(), pending_.begin(), pending_.end());
  pending_.clear();
  if (!file_->WriteAt(pad_from_, bytes.data(), bytes.size())) return FailOs("DestroyBlobStream");
  placed_ = true;
  return file_->UpdateNextFree("DestroyBlobStream");
}

std::int64_t MemoStream::Write(const void* data, std::size_t count) {
  if (!file_ || mode_ != MemoMode::kWrite) return NotOpen("WriteBlobStream");
  if (pos_ + static_cast<std::int64_t>(count) > kMaxMemoLength) {
    Fail(1005, "WriteBlobStream");
    return -1;
  }
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < count) {
    std::size_t n = count - done;
    if (pos_ < kChunk) n = std::min(n, static_cast<std::size_t>(kChunk - pos_));
    if (!placed_ && pos_ == static_cast<std::int64_t>(pending_.size()) && pos_ < kChunk) {
      pending_.append(reinterpret_cast<const char*>(in + done), n);
      pos_ += static_cast<std::int64_t>(n);
      done += n;
      where_.length = std::max(where_.length, pos_);
      if (pos_ == kChunk && !FlushPending()) return -1;
      continue;
    }
    if (!FlushPending()) return -1;
    if (translate_ == 1 && pos_ < kChunk) {
      std::string piece(reinterpret_cast<const char*>(in + done), n);
      AnsiToOemInPlace(piece.data(), piece.size());
      if (!WriteRaw(pos_, reinterpret_cast<const unsigned char*>(piece.data()), n)) return -1;
    } else if (!WriteRaw(pos_, in + done, n)) {
      return -1;
    }
    pos_ += static_cast<std::int64_t>(n);
    done += n;
  }
  return static_cast<std::int64_t>(done);
}

bool MemoStream::ScanLength() {
  std::vector<unsigned char> buf(kMemoChunk);
  std::int64_t at = 0;
  while (where_.length < 0) {
    std::int64_t got = ReadRaw(at, buf.data(), buf.size());
    if (got < 0) return false;
    at += got;
  }
  return true;
}

std::int64_t MemoStream::Seek(std::int64_t offset, MemoSeek origin) {
  if (!file_) return NotOpen("SeekBlobStream");
  if (offset > kMaxMemoLength || offset < -kMaxMemoLength) {
    Fail(220, "SeekBlobStream");
    return -1;
  }
  std::int64_t base = 0;
  if (origin == MemoSeek::kCurrent) base = pos_;
  if (origin == MemoSeek::kEnd) {
    if (where_.block != 0 && where_.length < 0 && !ScanLength()) return -1;
    base = where_.block == 0 ? 0 : where_.length;
  }
  std::int64_t target = base + offset;
  if (target < 0 || target > kMaxMemoLength) {
    Fail(220, "SeekBlobStream");
    return -1;
  }
  // A write stream that moves away from the end of its held-back first chunk
  // settles the translation with what it holds.
  if (mode_ == MemoMode::kWrite && translate_ < 0 && target != pos_) {
    if (!FlushPending()) return -1;
    if (translate_ < 0) translate_ = 0;
  }
  pos_ = target;
  return pos_;
}

bool MemoStream::Destroy(bool* kept) {
  if (kept) *kept = false;
  if (!file_) return true;
  bool ok = true;
  if (mode_ == MemoMode::kWrite) {
    const bool whole = !failed_ && !placed_ && !pending_.empty();
    if (whole) {
      ok = WriteWhole();
    } else {
      ok = FlushPending();
      if (ok && !failed_ && where_.length > 0) {
        // Over the placeholder; the data already set the next-free field.
        unsigned char head[8];
        BlockHeader(head);
        if (!file_->WriteAt(where_.data_start - 8, head, sizeof head)) ok = FailOs("DestroyBlobStream");
      } else if (ok) {
        ok = Place();  // nothing written: the placeholder stays, the next memo pads past it
      }
    }
    if (ok && !failed_ && where_.length > 0) {
      // In a batch the table flushes the file before any record refers to the memo.
      if (!file_->InBatch() && !file_->Sync()) ok = FailOs("DestroyBlobStream");
      if (ok && kept) *kept = true;
    }
  }
  file_ = nullptr;
  pending_.clear();
  return ok;
}

}  // namespace tv
