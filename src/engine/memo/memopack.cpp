// PackMemoFile: rewrites a table's memo file so that it holds only the memos
// that records refer to, each copied once per reference.
//
// Bytes copied for each reference (layouts in memofile.cpp):
//   OFFSET (new block)  SIZE        CONTENT
//   0                   8 + length  a memo with a block header (dBASE IV,
//                                   FoxPro, or dBASE III written by us): copied
//                                   as it is, header included
//   0                   length + 2  a dBASE III memo without header: its text
//                                   up to the 0x1A, then 1A 1A
// and in the table, for each record and memo field:
//   field offset        10          the new block number, right-aligned
//
// Order of the steps, so that a crash at any moment leaves a table whose memo
// references fit the memo file under the table's name:
//   1. Build the complete new file under the "$$$" name, with the new block
//      numbers kept in memory only and the unfinished-pack mark set in its
//      header (memo/memorenumber.h); flush it to disk. Until step 2 the old
//      file and the table are untouched (a crash leaves a stale "$$$" file,
//      which the next pack replaces).
//   2. Rename the "$$$" file over the memo file (atomic; the directory is
//      flushed). The old file is never deleted first, so a memo file exists
//      under the table's name at every moment.
//   3. Write the new block numbers into the table and flush it.
//   4. Clear the mark and flush the memo file.
// A crash after step 2 and before step 4 leaves the mark on the new file;
// the next open of the table for writing (memoarea.cpp) then gives every
// record the number the new file's layout assigns it, and clears the mark.
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dbf/area_util.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"
#include "memo/memoarea.h"
#include "memo/memorenumber.h"

namespace tv {

namespace {

constexpr const char* kOp = "PackMemofile";

struct NewRef {
  std::int32_t record;
  int field;
  std::uint64_t block;
};

std::string Directory(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool EnoughSpace(const MemoFile& memo) {
  struct statvfs fs;
  std::int64_t size = memo.Size();
  if (size < 0 || ::statvfs(Directory(memo.path()).c_str(), &fs) != 0) return true;  // cannot tell: try
  std::uint64_t free_kb = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize / 1024;
  return free_kb >= static_cast<std::uint64_t>(size) / 1024;
}

// The new memo file as the copies are appended to it: the bytes are gathered
// and written a large piece at a time.
class PackedOutput {
 public:
  explicit PackedOutput(MemoFile& file) : file_(file) {}
  bool Start() {
    const std::int64_t size = file_.Size();
    if (size < 0) return RaiseOsError(file_.path() + " [PackMemo]"), false;
    start_ = static_cast<std::uint64_t>(size);
    return true;
  }
  // The file's size once everything gathered is written.
  std::uint64_t size() const { return start_ + gathered_.size(); }
  MemoFile& file() { return file_; }

  // Writes `n` bytes at `at`; a gap before them is zeros, as in the file.
  bool Write(std::uint64_t at, const unsigned char* data, std::size_t n) {
    if (at < size()) {  // over bytes already there (a new dBASE III file's 0x1A)
      if (!Flush()) return false;
      if (!file_.WriteAt(at, data, n)) return RaiseOsError(file_.path() + " [PackMemo]"), false;
      start_ = std::max<std::uint64_t>(start_, at + n);
      return true;
    }
    gathered_.resize(static_cast<std::size_t>(at - start_), 0);
    gathered_.insert(gathered_.end(), data, data + n);
    return gathered_.size() < kPiece || Flush();
  }
  bool Flush() {
    if (gathered_.empty()) return true;
    if (!file_.WriteAt(start_, gathered_.data(), gathered_.size()))
      return RaiseOsError(file_.path() + " [PackMemo]"), false;
    start_ += gathered_.size();
    gathered_.clear();
    return true;
  }

 private:
  static constexpr std::size_t kPiece = 256 * 1024;
  MemoFile& file_;
  std::uint64_t start_ = 0;  // where the gathered bytes go
  std::vector<unsigned char> gathered_;
};

// Copies the memo at `where` of `from` to the end of `to` through `buf`;
// `block` gets its new first block.
bool CopyMemo(MemoFile& from, const MemoLocation& where, PackedOutput& to, std::vector<unsigned char>& buf,
              std::uint64_t& block) {
  const std::uint64_t bs = to.file().block_size();
  const std::uint64_t size = to.size();
  std::uint64_t end = size;
  if (to.file().kind() == MemoKind::kDbase3 && size == 513) {
    end = 512;  // the new file's 0x1A
  } else {
    end = std::max<std::uint64_t>((end + bs - 1) / bs * bs, bs);
  }
  block = end / bs;
  std::uint64_t src = where.data_start - static_cast<std::uint64_t>(where.header_size);
  std::uint64_t dst = end;
  std::int64_t left = where.length >= 0 ? where.length + where.header_size : -1;  // -1: up to 0x1A
  bool found_end = false;
  while (left != 0 && !found_end) {
    std::size_t want =
        left < 0 ? buf.size() : static_cast<std::size_t>(std::min<std::int64_t>(left, buf.size()));
    ssize_t got = from.ReadAt(src, buf.data(), want);
    if (got < 0) return RaiseOsError(from.path() + " [PackMemo]"), false;
    std::size_t n = static_cast<std::size_t>(got);
    if (left < 0) {
      for (std::size_t i = 0; i < n; ++i) {
        if (buf[i] == 0x1A) {
          n = i;
          found_end = true;
          break;
        }
      }
      if (got < static_cast<ssize_t>(want)) found_end = true;  // the file ends without 0x1A
    } else if (n < want) {
      RaiseError(1003, from.path() + " Memo block # " + std::to_string(where.block) + " [PackMemo]");
      return false;
    }
    if (n > 0 && !to.Write(dst, buf.data(), n)) return false;
    src += n;
    dst += n;
    if (left > 0) left -= static_cast<std::int64_t>(n);
  }
  if (where.length < 0) {
    static const unsigned char kEnd[2] = {0x1A, 0x1A};
    if (!to.Write(dst, kEnd, 2)) return false;
  }
  return true;
}

// Step 1: the new file beside the old one, complete and flushed.
bool BuildPackedFile(WorkArea& area, MemoArea& memo, const std::string& tmp, std::vector<NewRef>& refs) {
  if (!CreateMemoFile(tmp, area.info.version, static_cast<int>(memo.file.block_size()), kOp)) return false;
  MemoFile out;
  if (!out.Open(tmp, area.info.version, true, false, kOp)) return false;
  PackedOutput packed(out);
  if (!packed.Start()) return false;
  std::vector<unsigned char> buf(1 << 16);
  std::vector<char> field_bytes;
  for (std::int32_t rec = 1; rec <= area.rec_count; ++rec) {
    for (int i = 0; i < area.info.FieldCount(); ++i) {
      const FieldInfo& f = area.info.fields[i];
      if (f.type != 'M') continue;
      field_bytes.resize(f.length);
      if (!area.file.ReadExactAt(area.info.RecordOffset(rec) + f.offset, field_bytes.data(), f.length)) {
        if (errno == 0)
          RaiseError(100, "DBF: " + area.alias + " [PackMemo]");
        else
          RaiseOsError(area.path + " [PackMemo]");
        return false;
      }
      std::string_view text(field_bytes.data(), field_bytes.size());
      std::uint64_t block = 0;
      if (!ParseMemoRef(text, block)) {
        RaiseError(1003, memo.file.path() + " Memo block # " + std::string(text) + " Record # " +
                             std::to_string(rec) + " [PackMemo]");
        return false;
      }
      if (block == 0) continue;
      MemoLocation where;
      if (!memo.file.Locate(block, rec, "PackMemo", where, true)) return false;
      std::uint64_t new_block = 0;
      if (!CopyMemo(memo.file, where, packed, buf, new_block)) return false;
      if (new_block != block) refs.push_back(NewRef{rec, i + 1, new_block});
    }
  }
  if (!packed.Flush() || !out.UpdateNextFree("PackMemo") || !SetPackMark(out, true, "PackMemo")) return false;
  if (!out.Sync()) return RaiseOsError(tmp + " [PackMemo]"), false;
  out.Close();
  return true;
}

// Step 3: the new numbers into the table, straight into the file.
bool WriteNewNumbers(WorkArea& area, const std::vector<NewRef>& refs) {
  if (!refs.empty() && !RetireJournal(area, "PackMemo")) return false;
  for (const NewRef& r : refs) {
    const FieldInfo& f = area.info.fields[r.field - 1];
    std::string text = FormatMemoRef(r.block);
    text.resize(f.length, ' ');
    if (!area.file.WriteAt(area.info.RecordOffset(r.record) + f.offset, text.data(), f.length)) {
      RaiseOsError(area.path + " [PackMemo]");
      return false;
    }
    if (r.record == area.rec_no && static_cast<std::size_t>(f.offset) + f.length <= area.record.size())
      std::copy(text.begin(), text.end(), area.record.begin() + f.offset);
  }
  if (Eng().areas.peek.owner == &area) Eng().areas.peek = PeekCache{};
  if (!refs.empty() && !area.file.Sync()) {
    RaiseOsError("Unable to flush file [FlushFile]");
    return false;
  }
  return true;
}

}  // namespace

bool MemoArea::Pack() {
  WorkArea& area = table;
  if (!file.IsOpen()) {
    RaiseNoMemo(area, kOp);
    return false;
  }
  const std::string path = file.path();
  if (area.read_only) {
    errno = EACCES;
    RaiseOsError(path + " [" + std::string(kOp) + "]");
    return false;
  }
  if (!EnoughSpace(file)) {
    RaiseError(1012, path + " [" + std::string(kOp) + "]");
    return false;
  }
  stream.Destroy();
  // The records are read from the file, so a batch's held ones go there first.
  if (!WriteHeldRecords(area)) return false;
  const std::string tmp = ReplaceExtension(path, "$$$");
  std::vector<NewRef> refs;
  if (!BuildPackedFile(area, *this, tmp, refs)) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (!RenameFile(tmp, path)) {
    RaiseOsError(tmp + " [" + std::string(kOp) + "]");
    ::unlink(tmp.c_str());
    return false;
  }
  // The old file is gone from the directory; our descriptor still reads it
  // until we open the new one. A failed reopen leaves the memo closed.
  bool numbers_ok = WriteNewNumbers(area, refs);
  int code = Eng().errors.Code();
  std::string detail = Eng().errors.Detail();
  if (area.rec_no >= 1 && area.rec_no <= area.rec_count) RecordToFieldBuffer(area);
  if (!file.Open(path, area.info.version, area.exclusive, area.read_only, kOp)) return false;
  if (!numbers_ok) {
    Eng().errors.Raise(code, detail);
    return false;
  }
  if (!SetPackMark(file, false, kOp)) return false;
  if (!file.Sync()) return RaiseOsError(path + " [" + std::string(kOp) + "]"), false;
  return true;
}

bool PackMemoFile() {
  Eng().errors.ResetCode();
  WorkArea* area = CurrentTable();
  if (!area) {
    RaiseError(215,
               std::string("No database in use [") + kOp + "]  WorkArea = " + std::to_string(CurrentArea()));
    return false;
  }
  MemoArea* memo = MemoOf(*area);
  if (!memo) {
    RaiseNoMemo(*area, kOp);
    return false;
  }
  return memo->Pack();
}

}  // namespace tv
