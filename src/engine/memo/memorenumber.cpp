// Repairing the block numbers of a table after an unfinished memo pack.
//
// PackMemoFile copies the memos in record order (records 1..count, memo
// fields in field order, one copy per non-zero reference) into a fresh file,
// each starting on the first block boundary after the previous one:
//
//   first block  = the first whole block after the empty file's header
//                  (dBASE III: block 1, over the header's 0x1A)
//   copied bytes = block header + length for a memo with a block header,
//                  text + 1A 1A for a dBASE III memo without one
//   next block   = (start of this memo + copied bytes) rounded up to a block
//
// So the n-th non-zero reference of the table belongs to the n-th memo of the
// file, and walking the file in that order gives every record its number. A
// reference is only ever 0 in both files or in neither, so the walk does not
// depend on whether a record still holds its old number or already the new
// one. Running it on a table whose numbers are all new writes nothing.
#include "memo/memorenumber.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

constexpr char kMark[4] = {'T', 'V', 'P', 'K'};
constexpr const char* kOp = "RenumberMemo";

std::uint64_t MarkOffset(const MemoFile& file) {
  return file.kind() == MemoKind::kFoxPro ? 8 : 4;
}

// First block of the first memo copied into an empty file of this kind.
std::uint64_t FirstBlock(const MemoFile& file) {
  const std::uint64_t bs = file.block_size();
  if (file.kind() == MemoKind::kDbase3) return 512 / bs;
  const std::uint64_t header = file.kind() == MemoKind::kFoxPro ? 512 : 24;
  return std::max<std::uint64_t>((header + bs - 1) / bs, 1);
}

// Bytes PackMemoFile copied for the memo at `where`; false when a memo
// without block header has no 0x1A before the end of the file.
bool CopiedSize(MemoFile& memo, const MemoLocation& where, std::uint64_t& size) {
  if (where.length >= 0) {
    size = static_cast<std::uint64_t>(where.header_size) + static_cast<std::uint64_t>(where.length);
    return true;
  }
  std::vector<unsigned char> buf(1 << 16);
  std::uint64_t at = where.data_start;
  for (;;) {
    ssize_t got = memo.ReadAt(at, buf.data(), buf.size());
    if (got <= 0) return false;
    auto n = static_cast<std::size_t>(got);
    auto end = std::find(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n), 0x1A);
    if (end != buf.begin() + static_cast<std::ptrdiff_t>(n)) {
      size = at + static_cast<std::uint64_t>(end - buf.begin()) - where.data_start + 2;
      return true;
    }
    at += n;
  }
}

struct Ref {
  std::uint64_t offset;  // of the memo field in the table file
  int length;
  std::uint64_t stored;
  std::uint64_t block;  // as the layout gives it
};

bool Layout(WorkArea& area, MemoFile& memo, std::vector<Ref>& refs) {
  auto bad = [&] {
    if (!Eng().errors.Failed()) RaiseError(1003, memo.path() + " [" + kOp + "]");
    return false;
  };
  const std::uint64_t bs = memo.block_size();
  std::uint64_t next = FirstBlock(memo);
  std::vector<char> text;
  for (std::int32_t rec = 1; rec <= area.rec_count; ++rec) {
    for (const FieldInfo& f : area.info.fields) {
      if (f.type != 'M') continue;
      text.resize(f.length);
      const std::uint64_t offset = area.info.RecordOffset(rec) + f.offset;
      if (!area.file.ReadExactAt(offset, text.data(), text.size())) {
        if (errno == 0) return bad();
        return RaiseOsError(area.path + " [" + kOp + "]"), false;
      }
      std::uint64_t stored = 0;
      if (!ParseMemoRef(std::string_view(text.data(), text.size()), stored)) return bad();
      if (stored == 0) continue;
      MemoLocation where;
      std::uint64_t size = 0;
      if (!memo.Locate(next, rec, kOp, where) || !CopiedSize(memo, where, size)) return bad();
      refs.push_back(Ref{offset, f.length, stored, next});
      next = (next * bs + size + bs - 1) / bs;
    }
  }
  // The last memo ends the file.
  if (!refs.empty() && BlocksCovered(memo.Size(), memo.block_size()) != next) return bad();
  return true;
}

}  // namespace

bool SetPackMark(MemoFile& file, bool on, const char* operation) {
  const char zero[4] = {};
  if (!file.WriteAt(MarkOffset(file), on ? kMark : zero, 4)) {
    RaiseOsError(file.path() + " [" + operation + "]");
    return false;
  }
  return true;
}

bool HasPackMark(MemoFile& file) {
  char bytes[4] = {};
  return file.ReadExactAt(MarkOffset(file), bytes, 4) && std::memcmp(bytes, kMark, 4) == 0;
}

bool RenumberFromLayout(WorkArea& area, MemoFile& memo) {
  std::vector<Ref> refs;
  if (!Layout(area, memo, refs)) return false;
  bool wrote = false;
  for (const Ref& r : refs) {
    if (r.stored == r.block) continue;
    std::string text = FormatMemoRef(r.block);
    text.resize(static_cast<std::size_t>(r.length), ' ');
    if (!area.file.WriteAt(r.offset, text.data(), text.size())) {
      RaiseOsError(area.path + " [" + kOp + "]");
      return false;
    }
    wrote = true;
  }
  if (Eng().areas.peek.owner == &area) Eng().areas.peek = PeekCache{};
  if (wrote && !area.file.Sync()) {
    RaiseOsError("Unable to flush file [FlushFile]");
    return false;
  }
  if (!SetPackMark(memo, false, kOp)) return false;
  if (!memo.Sync()) {
    RaiseOsError(memo.path() + " [" + kOp + "]");
    return false;
  }
  return true;
}

}  // namespace tv
