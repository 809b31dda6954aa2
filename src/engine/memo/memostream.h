// A stream over one memo of an open memo file: read an existing memo, or
// append a new one. Data moves in chunks of at most kMemoChunk bytes.
//
// OEM translation (tables whose language is OEM): the first chunk of a memo,
// its bytes 0 .. 32766, is translated between the OEM code page and the
// program's code page when every byte of it is a text byte (32 or above, tab,
// LF, CR, 0x0F, 0x14, 0x15); everything after the first chunk is never
// translated. The verdict depends only on the memo's bytes, not on how a
// caller slices its reads and writes: a write stream holds the first chunk
// back until it is complete (or the stream is destroyed or seeks), and a read
// stream looks at the whole first chunk before it hands out any of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memo/memofile.h"

namespace tv {

enum class MemoMode { kRead, kWrite };
enum class MemoSeek { kBegin, kCurrent, kEnd };

// Whether a byte counts as text for the OEM translation rule.
bool IsMemoTextByte(unsigned char c);

class MemoStream {
 public:
  MemoStream() = default;
  MemoStream(const MemoStream&) = delete;
  MemoStream& operator=(const MemoStream&) = delete;

  // Read mode over the memo whose first block is `block` (0: an empty memo).
  // `record` only names the record in messages.
  bool OpenRead(MemoFile& file, std::uint64_t block, std::int64_t record, bool oem);
  // Write mode: a new memo appended at the end of the file; `block` receives
  // its first block, to be put into the record's memo field.
  bool OpenWrite(MemoFile& file, bool oem, std::uint64_t& block);

  // Returns the count moved, or -1 after raising an error.
  std::int64_t Read(void* buffer, std::size_t count);
  std::int64_t Write(const void* data, std::size_t count);
  // Returns the new position, or -1. Seeking from the end of a memo whose
  // length is unknown first reads through it to its 0x1A.
  std::int64_t Seek(std::int64_t offset, MemoSeek origin);

  // Ends the stream. In write mode, when any byte was written, the block
  // header goes in front of the data and the file is flushed to disk (in a
  // batch of appends the table flushes it later, see MemoFile); `kept`
  // then tells whether the memo exists (false: nothing was written and the
  // record's memo field must become 0). After a failed write nothing is
  // kept: a memo cut short is never put in front of a reader.
  bool Destroy(bool* kept = nullptr);

  bool IsOpen() const { return file_ != nullptr; }
  MemoMode mode() const { return mode_; }
  std::uint64_t block() const { return where_.block; }
  std::int64_t position() const { return pos_; }
  // The data length so far; -1 while unknown (a memo ending at 0x1A).
  std::int64_t length() const { return where_.length; }
  bool failed() const { return failed_; }

 private:
  bool Fail(int code, const char* operation);
  bool FailOs(const char* operation);
  std::int64_t NotOpen(const char* operation);
  // Read mode: settles translate_ from the memo's first chunk.
  bool DecideFromFile();
  // Reads raw data bytes at `pos`, stopping at 0x1A while the length is unknown.
  std::int64_t ReadRaw(std::int64_t pos, unsigned char* out, std::size_t count);
  bool ScanLength();
  // Write mode: zeros from the old end of the file up to the memo's first block.
  std::vector<unsigned char> Padding() const;
  // Writes the padding and the placeholder, once, before any data goes out.
  bool Place();
  void BlockHeader(unsigned char head[8]) const;
  bool WriteRaw(std::int64_t pos, const unsigned char* data, std::size_t count);
  // Settles the translation of the held-back first chunk and translates it.
  void SettlePending();
  bool FlushPending();
  // The held-back memo with its padding and block header in one write.
  bool WriteWhole();

  MemoFile* file_ = nullptr;
  MemoMode mode_ = MemoMode::kRead;
  MemoLocation where_;
  std::int64_t record_ = 0;
  std::int64_t pos_ = 0;
  int translate_ = 0;           // -1 not settled yet, 1 translate the first chunk, 0 never
  std::string pending_;         // write mode: the first chunk, held back while nothing is placed
  std::uint64_t pad_from_ = 0;  // write mode: the end of the file when the stream opened
  bool placed_ = false;         // write mode: padding and placeholder are in the file
  bool failed_ = false;         // write mode: a write failed
};

}  // namespace tv
