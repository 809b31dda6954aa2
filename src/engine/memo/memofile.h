// Memo files: the ".DBT"/".FPT" file beside a table that holds the texts of its
// memo fields. This header is the memo unit's file layer: creating a memo file
// of a table kind, opening and closing it, and locating a memo by its first
// block number. Streams over one memo are in memo/memostream.h, the work-area
// side (the table's memo, blob streams, PackMemoFile) in memo/memoarea.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/file.h"

namespace tv {

// Which layout a memo file has; taken from the table's version byte.
enum class MemoKind {
  kDbase3,  // table 0x83: text ending at 0x1A, 512-byte blocks
  kDbase4,  // table 0x8B, 0x8C and anything unknown: 8-byte block header
  kFoxPro,  // table 0xF5: big-endian header and block header, ".FPT"
};

constexpr int kMemoBlockSize = 512;                  // block size of a new memo file
constexpr std::size_t kMemoChunk = 32767;            // streams move at most this much at once
constexpr std::uint32_t kMemoBlockTag = 0x0008FFFF;  // FF FF 08 00 read little-endian

MemoKind MemoKindForVersion(unsigned char table_version);
// "DBT", or "FPT" for FoxPro (and 0x30).
const char* MemoExtension(unsigned char table_version);
// The memo file of a table: the table path with the memo extension in place of
// its own. The extension's letter case follows the table's ("tips.dbf" ->
// "tips.dbt", "TIPS.DBF" -> "TIPS.DBT").
std::string MemoPathForTable(const std::string& table_path, unsigned char table_version);
// `path` with its extension replaced by `ext` (added when it has none).
std::string ReplaceExtension(const std::string& path, std::string_view ext);

// Creates (or replaces) the memo file `name` with the empty header of the
// table kind; adds the kind's extension when `name` has none. `operation`
// names the caller in messages ("CreateDbf()", "PackMemofile",
// "CreateMemofile()"). A block size of 0 means kMemoBlockSize.
bool CreateMemoFile(const std::string& name, unsigned char table_kind, int block_size,
                    const std::string& operation);

// Where a memo's data lies, from its first block.
struct MemoLocation {
  std::uint64_t block = 0;
  std::uint64_t data_start = 0;  // file offset of the first data byte
  int header_size = 0;           // 8, or 0 for a dBASE III memo without header
  std::int64_t length = 0;       // data length; -1 unknown (ends at 0x1A or the file end)
};

// Every read and write of an open memo file goes through MemoFile. When the
// file is opened exclusively its size and bytes change only through here, so
// the size is kept instead of asked of the system at every memo, and reads
// go through the file's read-ahead (io/file.h): a scan in record order reads
// the memos a few large pieces at a time, a single memo is read with its
// block header in one read.
//
// In a batch of appends (SetBatch) on a file opened exclusively, writes at
// the end of the file are gathered in memory and written once a piece of
// kGatherBytes is complete; reads see the gathered bytes. The next-free
// field is then written, and the file flushed to disk, only by Flush, which
// the table calls before its held records go out (dbf/batch.cpp). A write
// into the gathered bytes changes them there; writes elsewhere go out at
// once, after what was gathered.
class MemoFile {
 public:
  // Opens the memo file of a table whose version byte is `table_version`.
  // Failure: "Memo file not found: " + path + " [" + operation + "]" with the
  // system's code; a header too short to hold its block size gives code 30.
  bool Open(const std::string& path, unsigned char table_version, bool exclusive, bool read_only = false,
            const char* operation = "USE");
  // Writes what a batch gathered and the next-free field it held back (not
  // flushed to disk). Failure: path + " [CloseMemofile]".
  bool Close();

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& path() const { return path_; }
  MemoKind kind() const { return kind_; }
  unsigned char table_version() const { return version_; }
  std::uint32_t block_size() const { return block_size_; }
  // The file's size, or -1 with errno set.
  std::int64_t Size() const;

  // As File's.
  ssize_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) const;
  bool ReadExactAt(std::uint64_t offset, void* buffer, std::size_t n) const;
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t n);
  // Writes the file's data to disk.
  bool Sync() { return file_.Sync(); }

  // A batch of appends: on, writes at the end are gathered and the next-free
  // field waits for Flush; off, as before (what is gathered waits for Flush
  // or Close). Kept across Open and Close.
  void SetBatch(bool on) { batch_ = on; }
  bool InBatch() const { return batch_; }
  // Writes what is gathered and the held-back next-free field, and flushes
  // the file to disk when anything was written since the last flush.
  // Failure: path + " [" + operation + "]"; what was gathered stays.
  bool Flush(const char* operation);

  // Checks block `block` and reads its block header. Block 0 is an empty memo
  // (length 0). A block at or past the end of the file, or a stored length
  // longer than the rest of the file, fails with code 1003: block + " " + path +
  // " Record # " + record + " [" + operation + "]"; with `pack_message` the
  // wording is path + " Memo block # " + block + " Record # " + record + ...
  bool Locate(std::uint64_t block, std::int64_t record, const char* operation, MemoLocation& where,
              bool pack_message = false);

  // Sets the header's next-free-block field to the number of blocks the file
  // covers (in a batch: at the next Flush). Failure: path + " [" + operation + "]".
  bool UpdateNextFree(const char* operation);

  // A batch's gathered bytes go out in pieces of this size.
  static constexpr std::size_t kGatherBytes = 1u << 20;

 private:
  // Writes the gathered bytes; they stay gathered when the write fails.
  bool WriteGathered();
  bool WriteNextFree();

  File file_;
  std::string path_;
  MemoKind kind_ = MemoKind::kDbase4;
  unsigned char version_ = 0x8B;
  std::uint32_t block_size_ = kMemoBlockSize;
  bool own_ = false;                // opened exclusively: nobody else changes it
  mutable std::int64_t size_ = -1;  // the size while own_, -1 when not known
  bool batch_ = false;
  std::vector<unsigned char> gathered_;  // the file's bytes [gathered_at_, size_) in a batch
  std::uint64_t gathered_at_ = 0;
  bool next_free_owed_ = false;  // the next-free field waits for Flush
  bool unsynced_ = false;        // written in a batch since the last flush to disk
};

// Blocks covered by a file of `size` bytes: (size - 1) / block size + 1.
std::uint32_t BlocksCovered(std::int64_t size, std::uint32_t block_size);

// A memo field's text (10 characters, right-aligned decimal). Blanks give 0.
// False for anything else than blanks around decimal digits.
bool ParseMemoRef(std::string_view field, std::uint64_t& block);
// The block number right-aligned in 10 characters.
std::string FormatMemoRef(std::uint64_t block);

}  // namespace tv
