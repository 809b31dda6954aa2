// Memo file layout, as read and written here. Block n starts at n x block size;
// block 0 is the header; every memo starts on a block boundary.
//
// dBASE IV header (tables 0x8B, 0x8C), 24 bytes as created:
//   OFFSET  SIZE  CONTENT
//   0       4     next free block, LE32: 1 when new, then blocks covered
//   4       4     zero
//   8       8     base name of the file, at most 8 characters, 0x00-padded
//   16      2     zero
//   18      2     0x02 0x01
//   20      2     block size, LE16 (512); 0 read as 512
//   22      2     zero
// dBASE IV memo block:
//   0       4     FF FF 08 00
//   4       4     memo length + 8, LE32
//   8       n     the memo's bytes, no terminator
//
// dBASE III header (table 0x83), 513 bytes as created:
//   0       4     next free block, LE32
//   4       508   zero
//   512     1     0x1A
// dBASE III memo: text ending at the first 0x1A (we end ours with 1A 1A); a
// memo starting with the dBASE IV block header is read by its length.
// Block size is always 512.
//
// FoxPro header (table 0xF5, ".FPT"), 512 bytes as created:
//   0       4     next free block, BE32
//   4       2     zero
//   6       2     block size, BE16; 0 read as 512
//   8       504   zero
// FoxPro memo block:
//   0       4     type, BE32 (1 = text)
//   4       4     memo length, BE32 (header not included)
//   8       n     the memo's bytes
#include "memo/memofile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "errors/errors.h"

namespace tv {

namespace {

// Header sizes as created. On open only the first 8 bytes (FoxPro) or 24 bytes (dBASE IV) are read
// back, and a dBASE III header is not read back at all.
constexpr int kDbase4HeaderSize = 24;
constexpr int kDbase3HeaderSize = 513;
constexpr int kFoxHeaderSize = 512;

// Start of the last path component.
std::size_t BaseStart(const std::string& path) {
  // Only '/' separates path components here, so a name with no slash starts at 0.
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in the last component, or npos.
std::size_t ExtensionDot(const std::string& path) {
  auto dot = path.find_last_of('.');
  // A dot in a directory name, as in "a.b/t", comes before the last component and is not taken as
  // an extension.
  if (dot == std::string::npos || dot < BaseStart(path)) return std::string::npos;
  return dot;
}

bool HasLowerLetter(std::string_view s) {
  for (unsigned char c : s)
    if (std::islower(c)) return true;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// 0x83 is dBASE III, 0xF5 and 0x30 are FoxPro, and any other version byte, known or not, is
// treated as dBASE IV.
MemoKind MemoKindForVersion(unsigned char v) {
  if (v == 0x83) return MemoKind::kDbase3;
  if (v == 0xF5 || v == 0x30) return MemoKind::kFoxPro;
  return MemoKind::kDbase4;
}

const char* MemoExtension(unsigned char v) {
  return MemoKindForVersion(v) == MemoKind::kFoxPro ? "FPT" : "DBT";
}

// Swaps or adds the extension: "dir/t.dbf" with "DBT" gives "dir/t.DBT", and "dir/t" gives
// "dir/t.DBT".
std::string ReplaceExtension(const std::string& path, std::string_view ext) {
  auto dot = ExtensionDot(path);
  std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
  return stem + "." + std::string(ext);
}

std::string MemoPathForTable(const std::string& table_path, unsigned char table_version) {
  std::string ext = MemoExtension(table_version);
  auto dot = ExtensionDot(table_path);
  // One lowercase letter in the table's extension is enough to lower the memo's, so "T.Dbf" gives
  // "T.dbt".
  if (dot != std::string::npos && HasLowerLetter(std::string_view(table_path).substr(dot + 1)))
    ext = Lower(ext);
  return ReplaceExtension(table_path, ext);
}

// Rounds up to whole blocks, so 513 bytes in 512-byte blocks gives 2 and 1024 bytes gives 2. An
// empty or unknown (-1) size, or a zero block size, counts as 1, the header block.
std::uint32_t BlocksCovered(std::int64_t size, std::uint32_t block_size) {
  if (size <= 0 || block_size == 0) return 1;
  return static_cast<std::uint32_t>((size - 1) / block_size + 1);
}

// Blanks and NULs are trimmed from both ends and at most 10 digits are accepted, so the value fits
// easily in 64 bits. An all-blank field parses as block 0; any other character fails.
bool ParseMemoRef(std::string_view field, std::uint64_t& block) {
  block = 0;
  std::size_t i = 0, n = field.size();
  while (i < n && (field[i] == ' ' || field[i] == '\0')) ++i;
  while (n > i && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  if (n - i > 10) return false;
  for (; i < n; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    block = block * 10 + static_cast<std::uint64_t>(field[i] - '0');
  }
  return true;
}

// Right-aligns in the 10 columns of the memo field, so 42 becomes eight blanks followed by "42".
// Above 10 digits, only the last 10 are kept.
std::string FormatMemoRef(std::uint64_t block) {
  std::string digits = std::to_string(block);
  if (digits.size() >= 10) return digits.substr(digits.size() - 10);
  return std::string(10 - digits.size(), ' ') + digits;
}

// A name with no extension gets the table kind's extension, and a block size of 0 or below becomes
// kMemoBlockSize.
bool CreateMemoFile(const std::string& name_in, unsigned char table_kind, int block_size,
                    const std::string& operation) {
  std::string name = name_in;
  if (ExtensionDot(name) == std::string::npos) name += std::string(".") + MemoExtension(table_kind);
  std::uint32_t bs = block_size > 0 ? static_cast<std::uint32_t>(block_size) : kMemoBlockSize;
  std::vector<unsigned char> header;
  switch (MemoKindForVersion(table_kind)) {
    case MemoKind::kDbase4: {
      header.assign(kDbase4HeaderSize, 0);
      // Block 0 is the header, so a new file's first free block is 1.
      PutLe32(&header[0], 1);
      std::string base = name.substr(BaseStart(name));
      auto dot = base.find_last_of('.');
      if (dot != std::string::npos) base.resize(dot);
      // At most the first 8 characters of the base name are copied; the rest stays as 0x00
      // padding.
      for (std::size_t i = 0; i < base.size() && i < 8; ++i)
        header[8 + i] = static_cast<unsigned char>(base[i]);
      header[18] = 0x02;
      header[19] = 0x01;
      PutLe16(&header[20], static_cast<std::uint16_t>(bs));
      break;
    }
    case MemoKind::kDbase3:
      header.assign(kDbase3HeaderSize, 0);
      PutLe32(&header[0], 1);
      header[512] = 0x1A;
      break;
    case MemoKind::kFoxPro:
      header.assign(kFoxHeaderSize, 0);
      // The first free block is the first one past the 512-byte header: 1 for 512-byte blocks,
      // 511/64 + 1 = 8 for 64-byte blocks.
      PutBe32(&header[0], 511 / bs + 1);
      header[6] = static_cast<unsigned char>(bs >> 8);
      header[7] = static_cast<unsigned char>(bs);
      break;
  }
  File file;
  if (!file.Create(name)) {
    RaiseOsError("Cannot create memo file " + name + " [" + operation + "]");
    return false;
  }
  // If the header write or sync fails, the file is closed and removed, so no file without a
  // complete header stays behind under the memo's name.
  if (!file.WriteAt(0, header.data(), header.size()) || !file.Sync()) {
    RaiseOsError(name + " [" + operation + "]");
    file.Close();
    ::unlink(name.c_str());
    return false;
  }
  file.Close();
  return true;
}

bool MemoFile::Open(const std::string& path, unsigned char table_version, bool exclusive, bool read_only,
                    const char* operation) {
  // Any file already open on this object is closed first, so its pending bytes are written before
  // the new file is opened.
  Close();
  File::Mode mode = read_only ? File::Mode::kRead : File::Mode::kReadWrite;
  if (!file_.Open(path, mode) || (exclusive && !file_.LockExclusive())) {
    // errno is saved across Close so that the message reports why the open or the lock failed.
    int err = errno;
    file_.Close();
    errno = err;
    RaiseOsError("Memo file not found: " + path + " [" + operation + "]");
    return false;
  }
  path_ = path;
  // Owning the file (exclusive use) is what allows caching the size, gathering writes and
  // read-ahead, because no other process changes the file meanwhile.
  own_ = exclusive;
  size_ = -1;
  gathered_.clear();
  next_free_owed_ = unsynced_ = false;
  file_.SetReadAhead(own_);
  version_ = table_version;
  kind_ = MemoKindForVersion(table_version);
  block_size_ = kMemoBlockSize;
  unsigned char head[24] = {};
  if (kind_ == MemoKind::kFoxPro) {
    // Only the first 8 FoxPro header bytes are needed: the block size is a big-endian value at
    // offset 6.
    if (!file_.ReadExactAt(0, head, 8)) {
      RaiseError(30, path + " [" + operation + "]");
      file_.Close();
      return false;
    }
    block_size_ = static_cast<std::uint32_t>(head[6] << 8 | head[7]);
  } else if (kind_ == MemoKind::kDbase4) {
    if (!file_.ReadExactAt(0, head, sizeof head)) {
      RaiseError(30, path + " [" + operation + "]");
      file_.Close();
      return false;
    }
    block_size_ = GetLe16(&head[20]);
  }
  // dBASE III keeps 512, and a stored size of 0 is read as 512.
  if (block_size_ == 0) block_size_ = kMemoBlockSize;
  return true;
}

bool MemoFile::Close() {
  if (!file_.IsOpen()) return true;
  // Gathered bytes go out first, because WriteNextFree's WriteAt at offset 0 would otherwise end
  // the gathering itself. The file is closed even after a failure, and there is no fsync, unlike
  // Flush.
  const bool ok = WriteGathered() && (!next_free_owed_ || WriteNextFree());
  if (!ok) RaiseOsError(path_ + " [CloseMemofile]");
  file_.Close();  // close(2) of a regular file reports nothing we could act on
  size_ = -1;
  gathered_.clear();
  next_free_owed_ = unsynced_ = false;
  return ok;
}

bool MemoFile::Flush(const char* operation) {
  if (!file_.IsOpen()) return true;
  // The order matters: gathered bytes, then the owed next-free count, then fsync. The fsync runs
  // only if batch writes happened since the last Flush.
  if (!WriteGathered() || (next_free_owed_ && !WriteNextFree()) || (unsynced_ && !file_.Sync())) {
    RaiseOsError(path_ + " [" + operation + "]");
    return false;
  }
  unsynced_ = false;
  return true;
}

bool MemoFile::WriteGathered() {
  if (gathered_.empty()) return true;
  // The buffer is cleared only after a successful write, so a later Flush or Close can try again.
  if (!file_.WriteAt(gathered_at_, gathered_.data(), gathered_.size())) return false;
  gathered_.clear();
  return true;
}

ssize_t MemoFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  // Gathered bytes always start at the cached end of file and nothing lies after them. A read
  // wholly below them goes straight to the file; otherwise the file part and the buffer part are
  // joined.
  if (gathered_.empty() || offset + n <= gathered_at_) return file_.ReadAt(offset, buffer, n);
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  if (offset < gathered_at_) {
    const auto below = static_cast<std::size_t>(gathered_at_ - offset);
    const ssize_t got = file_.ReadAt(offset, out, below);
    // A short read of the part below the gathered range returns what it got, without looking at
    // the buffer.
    if (got < static_cast<ssize_t>(below)) return got;
    done = below;
  }
  // Example: with 100 bytes gathered at 1024, a read of 50 bytes at 1000 takes 24 from the file
  // and 26 from the buffer.
  const std::uint64_t from = offset + done - gathered_at_;
  if (from < gathered_.size()) {
    const std::size_t take =
        std::min<std::size_t>(n - done, gathered_.size() - static_cast<std::size_t>(from));
    std::memcpy(out + done, gathered_.data() + from, take);
    done += take;
  }
  return static_cast<ssize_t>(done);
}

bool MemoFile::ReadExactAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (gathered_.empty()) return file_.ReadExactAt(offset, buffer, n);
  const ssize_t got = ReadAt(offset, buffer, n);
  if (got == static_cast<ssize_t>(n)) return true;
  // A short read that was not an error sets errno to 0, the end-of-file signal that
  // File::ReadExactAt gives.
  if (got >= 0) errno = 0;
  return false;
}

std::int64_t MemoFile::Size() const {
  // Without ownership the size is asked for each time, because other processes may grow the file.
  if (own_ && size_ >= 0) return size_;
  std::int64_t size = file_.Size();
  if (own_) size_ = size;
  return size;
}

bool MemoFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
  // Any write in batch mode leaves an fsync for the next Flush, whether it is gathered or not.
  if (batch_) unsynced_ = true;
  if (batch_ && own_) {
    const std::uint64_t end = gathered_at_ + gathered_.size();
    // A new gathering must start exactly at the cached end of file; an unknown size (-1) prevents
    // gathering.
    const bool continues = gathered_.empty() ? size_ >= 0 && offset == static_cast<std::uint64_t>(size_)
                                             : offset >= gathered_at_ && offset <= end;
    if (continues) {
      if (gathered_.empty()) gathered_at_ = offset;
      if (gathered_.capacity() == 0) gathered_.reserve(kGatherBytes + kMemoChunk + 8);
      const auto at = static_cast<std::size_t>(offset - gathered_at_);
      const auto* bytes = static_cast<const unsigned char*>(data);
      // Example: with 100 bytes gathered at 1024, a write of 50 bytes at 1100 overwrites the last
      // 24 bytes and appends 26, leaving 126.
      const std::size_t over = std::min(n, gathered_.size() - at);  // bytes already gathered, rewritten
      std::memcpy(gathered_.data() + at, bytes, over);
      gathered_.insert(gathered_.end(), bytes + over, bytes + n);
      size_ = std::max<std::int64_t>(size_, static_cast<std::int64_t>(offset + n));
      // Once the buffer reaches kGatherBytes it is written out, and this call's result is that
      // write's result.
      return gathered_.size() < kGatherBytes || WriteGathered();
    }
    // A write that does not continue the gathered range first writes out the gathered bytes, so
    // the file keeps its order of writes.
    if (!WriteGathered()) return false;
  }
  if (!file_.WriteAt(offset, data, n)) {
    size_ = -1;  // part of it may have been written
    return false;
  }
  // An unknown size stays unknown; a known one grows to cover the write.
  if (size_ >= 0) size_ = std::max<std::int64_t>(size_, static_cast<std::int64_t>(offset + n));
  return true;
}

bool MemoFile::Locate(std::uint64_t block, std::int64_t record, const char* operation, MemoLocation& where,
                      bool pack_message) {
  where = MemoLocation{};
  where.block = block;
  // Block 0 means no memo: the location stays empty and this is not an error.
  if (block == 0) return true;
  auto bad = [&] {
    std::string at =
        pack_message ? path_ + " Memo block # " + std::to_string(block) : std::to_string(block) + " " + path_;
    RaiseError(1003, at + " Record # " + std::to_string(record) + " [" + operation + "]");
    return false;
  };
  std::int64_t size = Size();
  if (size < 0) {
    RaiseOsError(path_ + " [" + operation + "]");
    return false;
  }
  // Block numbers come from the table: at most 10 digits, so this cannot overflow.
  std::uint64_t offset = block * block_size_;
  // The block must start before the last byte of the file. Example: block 3 of 512 bytes starts at
  // 1536, so the file must be larger than 1537 bytes.
  if (size < 1 || offset >= static_cast<std::uint64_t>(size - 1)) return bad();
  unsigned char head[8] = {};
  ssize_t got = ReadAt(offset, head, sizeof head);
  if (got < 0) {
    RaiseOsError(path_ + " [" + operation + "]");
    return false;
  }
  // The bytes from the block's start to the end of the file, the most a stored length may claim.
  std::uint64_t rest = static_cast<std::uint64_t>(size) - offset;
  if (kind_ == MemoKind::kFoxPro) {
    if (got < 8) return bad();
    std::uint64_t len = GetBe32(head + 4);
    if (len > rest - 8) return bad();
    where.header_size = 8;
    where.length = static_cast<std::int64_t>(len);
  } else if (got == 8 && GetLe32(head) == kMemoBlockTag) {
    std::uint64_t stored = GetLe32(head + 4);
    // The stored length includes the 8-byte header, so any value below 8 is rejected.
    if (stored < 8 || stored > rest) return bad();
    where.header_size = 8;
    where.length = static_cast<std::int64_t>(stored - 8);
  } else {
    where.header_size = 0;
    where.length = -1;
  }
  where.data_start = offset + static_cast<std::uint64_t>(where.header_size);
  return true;
}

bool MemoFile::UpdateNextFree(const char* operation) {
  // In batch mode the header update is owed and done by Flush or Close, instead of one header
  // write per memo.
  if (batch_) {
    next_free_owed_ = true;
    return true;
  }
  if (!WriteNextFree()) {
    RaiseOsError(path_ + " [" + operation + "]");
    return false;
  }
  return true;
}

bool MemoFile::WriteNextFree() {
  std::int64_t size = Size();
  unsigned char field[4];
  // The count comes from the size including gathered bytes; for example, 1537 bytes in 512-byte
  // blocks gives 4. An unknown size fails before anything is written.
  std::uint32_t blocks = BlocksCovered(size, block_size_);
  if (kind_ == MemoKind::kFoxPro)
    PutBe32(field, blocks);
  else
    PutLe32(field, blocks);
  if (size < 0 || !WriteAt(0, field, sizeof field)) return false;
  next_free_owed_ = false;
  return true;
}

}  // namespace tv
