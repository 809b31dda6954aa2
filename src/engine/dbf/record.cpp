// Reading and writing records of the current work area.
#include <cstring>

#include "codepage/codepage.h"
#include "dbf/area_util.h"
#include "dbf/fieldbuf.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

bool HasLock(const WorkArea& area, std::int32_t rec) {
  // Exclusive use or a file lock covers every record. Otherwise the record must be in the area's
  // list of locked records.
  if (area.exclusive || area.lock == LockState::kFileLocked) return true;
  for (std::int32_t r : area.locked_records)
    if (r == rec) return true;
  return false;
}

// Keeps the Peek cache in step with a record written to the file (bytes as stored).
void UpdatePeekCache(const WorkArea& area, std::int32_t rec, std::size_t from, const unsigned char* bytes,
                     std::size_t n) {
  PeekCache& c = Eng().areas.peek;
  // Only records inside the cached window are patched; `from` is the byte offset within the
  // record.
  if (c.owner != &area || rec < c.first || rec >= c.first + c.count) return;
  std::size_t at = static_cast<std::size_t>(rec - c.first) * area.info.record_length + from;
  std::memcpy(c.data.data() + at, bytes, n);
}

}  // namespace

void BlankBuffers(WorkArea& area) {
  // Spaces fill the flag byte too, so a blank record reads as not deleted.
  std::fill(area.record.begin(), area.record.end(), ' ');
  RecordToFieldBuffer(area);
}

void SetEmptyPosition(WorkArea& area) {
  BlankBuffers(area);
  area.rec_no = 0;
  area.bof = area.eof = true;
}

void SetEofPosition(WorkArea& area) {
  BlankBuffers(area);
  // BOF is left as it was; GoBottom sets it itself.
  area.rec_no = area.rec_count + 1;
  area.eof = true;
}

void MarkChanged(WorkArea& area) {
  // An append outranks a plain change: FlushDbf passes kAppended on to WriteDbfHeader, so it must
  // not be lowered to kHeaderChanged.
  if (area.change != ChangeState::kAppended) area.change = ChangeState::kHeaderChanged;
}

bool ReadRecord(WorkArea& area, std::int32_t n) {
  if (n < 1 || n > area.rec_count) {
    RaiseError(212, "Invalid record number = " + std::to_string(n) + " (" + area.path + ")  [GetDbfRecord]");
    return false;
  }
  // The flags are cleared before the read, so they stay cleared even when it fails.
  area.eof = area.bof = false;
  ssize_t got = static_cast<ssize_t>(area.record.size());
  // A record held back by a batch append is copied from memory, since it is not in the file yet.
  if (const unsigned char* held = HeldRecord(area, n))
    std::memcpy(area.record.data(), held, area.record.size());
  else
    got = area.file.ReadAt(area.info.RecordOffset(n), area.record.data(), area.record.size());
  // A negative count raises an OS error and a short one code 213. Either way the buffers are
  // blanked and rec_no keeps its old value.
  if (got != static_cast<ssize_t>(area.record.size())) {
    if (got < 0)
      RaiseOsError("File:  " + area.path + "  [GetDbfRecord]");
    else
      RaiseError(213, "File:  " + area.path + "  [GetDbfRecord]");
    BlankBuffers(area);
    return false;
  }
  area.rec_no = n;
  // The conversion skips byte 0, the deletion flag.
  if (area.oem) OemToAnsiInPlace(reinterpret_cast<char*>(area.record.data()) + 1, area.record.size() - 1);
  RecordToFieldBuffer(area);
  return true;
}

bool ClearRecord() {
  WorkArea* area = RequireTable("ClearRecord");
  if (!area) return false;
  BlankBuffers(*area);
  return true;
}

bool GetDbfRecord(std::int32_t n) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("GetDbfRecord");
  return area && ReadRecord(*area, n);
}

bool PutDbfRecord(std::int32_t n) {
  WorkArea* area = RequireTable("PutDbfRecord");
  if (!area) return false;
  if (n < 1) {
    RaiseError(212, "Invalid record number = " + std::to_string(n) + " (" + area->path + ")  [PutDbfRecord]");
    return false;
  }
  // Any number past the end appends at rec_count + 1: with 10 records, PutDbfRecord(50) writes
  // record 11.
  bool append = n > area->rec_count;
  if (append) {
    std::int32_t limit = area->info.dbase2 ? 0xFFFF : 0x7FFFFFFE;
    if (area->rec_count >= limit) {
      RaiseError(1103, "File:  " + area->path + " is full [Replace/Append/PutDbfRecord]");
      return false;
    }
    n = area->rec_count + 1;
  }
  char* body = reinterpret_cast<char*>(area->record.data()) + 1;
  std::size_t body_len = area->record.size() - 1;
  // The buffer is converted to OEM in place for the write and converted back afterwards, even on
  // failure, so it stays in ANSI.
  if (area->oem) AnsiToOemInPlace(body, body_len);
  bool ok = true;
  // Batch appends are held in memory, and a record already held is updated there. Anything else is
  // journaled, written at its offset and copied into the Peek cache.
  if (append && area->batch) {
    ok = HoldRecord(*area, area->record.data());
  } else if (unsigned char* held = HeldRecord(*area, n)) {
    std::memcpy(held, area->record.data(), area->record.size());
  } else {
    const std::uint64_t at = area->info.RecordOffset(n);
    ok =
        JournalInPlace(*area, n, at, area->record.data(), area->record.size(), "Replace/Append/PutDbfRecord");
    if (ok) {
      ok = area->file.WriteAt(at, area->record.data(), area->record.size());
      if (ok) UpdatePeekCache(*area, n, 0, area->record.data(), area->record.size());
      if (!ok) RaiseOsError("File:  " + area->path + " [Replace/Append/PutDbfRecord]");
    }
  }
  if (area->oem) OemToAnsiInPlace(body, body_len);
  if (!ok) return false;
  if (append) {
    area->rec_count = n;
    area->change = ChangeState::kAppended;
  } else {
    MarkChanged(*area);
  }
  area->rec_no = n;
  if (Eng().dbf.flush_after_every_write && !area->batch) return FlushDbf();
  return true;
}

bool Append() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Append");
  if (!area) return false;
  FieldBufferToRecord(*area);
  if (!PutDbfRecord(area->rec_count + 1)) return false;
  RecordToFieldBuffer(*area);
  area->eof = area->bof = false;
  // The index adds keys for the new record only once it is written or held.
  return !area->index || area->index->NewKeys(true);
}

bool Replace() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("REPLACE");
  if (!area) return false;
  if (area->rec_no < 1 || area->rec_no > area->rec_count) {
    const char* what = area->rec_no < 1 ? " is empty." : " is at EOF.";
    RaiseError(212, "Database \"" + area->alias + "\"" + what + " [REPLACE]");
    return false;
  }
  // PutDbfRecord checks no lock, so Replace checks it here before any write.
  if (!HasLock(*area, area->rec_no)) {
    RaiseError(1200, "Record #" + std::to_string(area->rec_no) + " in " + area->alias + " [REPLACE]");
    return false;
  }
  // ReadRecord overwrites the field buffer, so the edits are saved first. The stored record is
  // then read for OldKeys, and the edits are put back even when OldKeys fails.
  if (area->index) {
    std::vector<unsigned char> edited(area->field_buffer, area->field_buffer + area->field_buffer_size);
    if (!ReadRecord(*area, area->rec_no)) return false;
    bool ok = area->index->OldKeys();
    std::memcpy(area->field_buffer, edited.data(), edited.size());
    if (!ok) return false;
  }
  FieldBufferToRecord(*area);
  if (!PutDbfRecord(area->rec_no)) return false;
  RecordToFieldBuffer(*area);
  return !area->index || area->index->NewKeys(false);
}

namespace {

bool SetDeletionFlag(bool deleted, const char* op) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable(op);
  if (!area) return false;
  // The lock is checked before the position, so DeleteRec at EOF without a lock fails with 1200
  // rather than succeeding.
  if (!HasLock(*area, area->rec_no)) {
    RaiseError(1200,
               deleted ? area->path + " Record not locked [DeleteRec]" : "Record not locked [RecallRec]");
    return false;
  }
  if (area->rec_no < 1 || area->rec_no > area->rec_count) {
    // Deleting off the ends succeeds silently; recalling there is an error.
    if (deleted) return true;
    RaiseError(1103, area->alias + " at EOF [RecallRec]");
    return false;
  }
  const unsigned char flag = deleted ? '*' : ' ';
  // A held record changes in memory only. Otherwise the journal is retired and the single flag
  // byte is written.
  if (unsigned char* held = HeldRecord(*area, area->rec_no)) {
    held[0] = flag;
  } else if (!RetireJournal(*area, op)) {
    return false;
  } else if (!area->file.WriteAt(area->info.RecordOffset(area->rec_no), &flag, 1)) {
    RaiseOsError("File:  " + area->path + " [" + op + "]");
    return false;
  }
  area->record[0] = flag;
  // The field buffer stores the flag as 1 or 0, not as the stored byte.
  if (area->field_buffer) area->field_buffer[0] = deleted ? 1 : 0;
  UpdatePeekCache(*area, area->rec_no, 0, &flag, 1);
  MarkChanged(*area);
  return true;
}

}  // namespace

bool DeleteRec() {
  return SetDeletionFlag(true, "DeleteRec");
}
bool RecallRec() {
  return SetDeletionFlag(false, "RecallRec");
}

bool FlushDbf() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("FlushDbf");
  if (!area) return false;
  // The index syncs first, then held records reach the file. The header is rewritten only if
  // something changed.
  if (area->index && !area->index->Sync()) return false;
  if (!WriteHeldRecords(*area)) return false;
  if (area->change == ChangeState::kClean) return true;
  // The state stays dirty when the write fails, so that close tries again.
  if (!WriteDbfHeader(area->file, area->info, area->rec_count, area->change == ChangeState::kAppended))
    return false;
  TableOnDisk(*area);
  area->change = ChangeState::kClean;
  return true;
}

bool Deleted() {
  WorkArea* area = CurrentTable();
  // Reads the flag from the record buffer, so it reflects the last record read or blanked.
  return area && !area->record.empty() && area->record[0] == '*';
}

}  // namespace tv
