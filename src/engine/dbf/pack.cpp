// Pack: removes the records marked deleted, then lets the memo and index
// units follow.
//
// The live records are never moved inside the table. They are copied, in
// order, into a new file beside it ("<table>.pack"), which is flushed to disk
// and renamed over the table; the work area then goes on with the new file.
// A crash at any moment leaves either the old table or the packed one (at
// worst with a stray ".pack" file, which the next pack replaces). The new
// file holds exactly the bytes an in-place pack would leave:
//
//   OFFSET                   SIZE               CONTENT
//   0                        header length      the table's header as on disk;
//                                               its first 32 bytes (8 for
//                                               dBASE II) rewritten with the
//                                               kept count and today's date
//   header length            kept x rec length  the live records, in order
//   header + kept x reclen   1                  0x1A
//
// The new file takes the old one's permissions and, before the rename, the
// exclusive lock, so no other program can open the table between the rename
// and the moment the old descriptor (and its lock) goes.
//
// Order with what follows, and what a crash between the steps leaves:
//   1. table renamed: memo numbers are copied unchanged, so the memo file fits
//      the old and the new table alike;
//   2. memo pack (memo/memopack.cpp): a complete memo file renamed over the
//      old one, then the new numbers written into the table; a crash while
//      they are written is repaired when the table is next opened;
//   3. index rebuild: a complete index renamed over the old one. Before it,
//      the index on disk still holds the old record numbers; opening passes
//      over entries past the last record, and the program's next start
//      packs again and rebuilds the index, as the session that crashed left
//      the table marked open (dbf/open_mark.h; also for a table left empty,
//      see below).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

// The file the table's name stands for: a link is followed, so the packed
// file replaces its target and the link stays.
std::string RenameTarget(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target.string();
}

void RaiseIoFailure(const std::string& failure) {
  if (errno == 0)
    RaiseError(213, failure);
  else
    RaiseOsError(failure);
}

// Writes the packed table into `out`: the header as on disk, the live records
// of `area`, the 0x1A and the new header; flushed to disk. `info` gets the
// header as written; `kept` the number of records.
bool WritePackedFile(WorkArea& area, File& out, TableInfo& info, std::int32_t& kept,
                     const std::string& failure) {
  std::vector<unsigned char> header(area.info.header_length);
  if (!area.file.ReadExactAt(0, header.data(), header.size())) return RaiseIoFailure(failure), false;
  if (!out.WriteAt(0, header.data(), header.size())) return RaiseOsError(failure), false;

  const std::size_t reclen = area.info.record_length;
  const std::int32_t count = area.rec_count;
  const std::int32_t chunk = static_cast<std::int32_t>(std::max<std::size_t>(1, (1u << 20) / reclen));
  std::vector<unsigned char> in(static_cast<std::size_t>(chunk) * reclen);
  std::vector<unsigned char> live;
  live.reserve(in.size());
  kept = 0;
  for (std::int32_t first = 1; first <= count; first += chunk) {
    std::int32_t n = std::min(chunk, count - first + 1);
    if (!area.file.ReadExactAt(area.info.RecordOffset(first), in.data(),
                               static_cast<std::size_t>(n) * reclen))
      return RaiseIoFailure(failure), false;
    live.clear();
    std::int32_t batch = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      const unsigned char* rec = in.data() + static_cast<std::size_t>(k) * reclen;
      if (rec[0] == '*') continue;
      live.insert(live.end(), rec, rec + reclen);
      ++batch;
    }
    if (!live.empty() &&
        !out.WriteAt(area.info.RecordOffset(static_cast<std::int64_t>(kept) + 1), live.data(), live.size()))
      return RaiseOsError(failure), false;
    kept += batch;
  }
  info = area.info;
  // Writes the count, the date and the 0x1A, and flushes the file to disk.
  return WriteDbfHeader(out, info, kept, true);
}

}  // namespace

bool Pack() {
  Engine& eng = Eng();
  eng.errors.ResetCode();
  WorkArea* area = RequireTable("Pack");
  if (!area) return false;
  const std::string failure = "Error packing " + area->path;
  if (area->read_only) {
    errno = EACCES;
    RaiseOsError(failure);
    return false;
  }
  if (area->rec_count <= 0) {
    // Nothing to remove; an open index is still rebuilt, so that entries left
    // by an earlier pack that ended before its rebuild cannot outlive it.
    return !area->index || area->index->Rebuild();
  }
  if (!area->exclusive) {
    if (!area->file.LockExclusive()) {
      RaiseOsError(failure);
      return false;
    }
    area->exclusive = true;
  }
  if (eng.areas.peek.owner == area) eng.areas.peek = PeekCache{};
  if (!WriteHeldRecords(*area) || !RetireJournal(*area, "Pack")) return false;

  const std::string target = RenameTarget(area->path);
  const std::string temp = target + ".pack";
  File out;
  if (!out.Create(temp) || !out.LockExclusive()) {
    RaiseOsError(failure);
    ::unlink(temp.c_str());
    return false;
  }
  TableInfo info;
  std::int32_t kept = 0;
  struct stat st;
  bool ok = WritePackedFile(*area, out, info, kept, failure);
  if (ok && ::stat(target.c_str(), &st) == 0) ::chmod(temp.c_str(), st.st_mode & 07777);
  if (ok && !out.RenameTo(target)) {
    RaiseOsError(failure);
    ok = false;
  }
  if (out.path() != target) {
    ::unlink(temp.c_str());
    return false;
  }
  // The old descriptor, and the lock on the old file, go with this move.
  area->file = std::move(out);
  area->file.SetReadAhead(true);
  area->info = info;
  area->rec_count = kept;
  if (ok) TableOnDisk(*area);
  area->change = ChangeState::kClean;
  if (kept == 0) {
    SetEmptyPosition(*area);
  } else if (ok && !ReadRecord(*area, 1)) {
    return false;
  } else if (!ok) {
    SetEofPosition(*area);
  }
  // Renamed, but the directory could not be flushed: the area goes on with
  // the packed table and the failure is reported; the next pack completes it.
  if (!ok) return false;
  if (area->memo && !area->memo->Pack()) return false;
  return !area->index || area->index->Rebuild();
}

}  // namespace tv
