// Batches of appends (see dbf/workarea.h).
//
// What a batch holds back, and where it goes:
//   memos            gathered by the memo file (memo/memofile.h), written a
//                    large piece at a time; flushed to disk before any held
//                    record reaches the table
//   records          WorkArea::held, in append order, as stored; written in
//                    one piece at the commit (or earlier, see below)
//   table header     written with the record count and flushed at the commit
//   index            each tag's new keys, sorted, until the tag is next used
//                    or the commit (MdxIndex::AddPending); the file's header
//                    and the anchors at the commit, then the file flushed
//
// Held records are read (ReadRecord) and rewritten (PutDbfRecord, the
// deletion flag) where they are held. Every other reader or writer of the
// table's file calls WriteHeldRecords first, as the commit does; so do
// appends that would make the held records take more than kHeldBytes. The
// records on disk thus never refer to a memo that is not on disk, whatever
// the moment of a crash.
#include <algorithm>
#include <cstring>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"
#include "util/invariant.h"

namespace tv {

namespace {

// Held records go out in pieces of this size: large enough for few writes,
// small enough that the same memory serves the whole batch.
constexpr std::size_t kHeldBytes = 4u << 20;

std::int32_t FirstHeld(const WorkArea& area) {
  TV_INVARIANT(area.held.size() == static_cast<std::size_t>(area.held_count) * area.info.record_length &&
                   area.held_count <= area.rec_count && (area.batch || area.held_count == 0),
               "held records are whole records at the table's end, in a batch only");
  return area.rec_count - area.held_count + 1;
}

void SetBatchOn(WorkArea& area, bool on) {
  area.batch = on;
  if (area.memo) area.memo->SetBatch(on);
  if (area.index) area.index->SetBatch(on);
}

}  // namespace

unsigned char* HeldRecord(WorkArea& area, std::int32_t n) {
  if (area.held_count == 0 || n < FirstHeld(area) || n > area.rec_count) return nullptr;
  return area.held.data() + static_cast<std::size_t>(n - FirstHeld(area)) * area.info.record_length;
}

bool HoldRecord(WorkArea& area, const unsigned char* stored) {
  const std::size_t length = area.info.record_length;
  if (area.held.size() + length > kHeldBytes && !WriteHeldRecords(area)) return false;
  if (area.held.capacity() == 0) area.held.reserve(std::max(kHeldBytes, length));
  area.held.insert(area.held.end(), stored, stored + length);
  ++area.held_count;
  return true;
}

bool WriteHeldRecords(WorkArea& area) {
  if (area.held_count == 0) return true;
  if (area.memo && !area.memo->Flush()) return false;
  if (!area.file.WriteAt(area.info.RecordOffset(FirstHeld(area)), area.held.data(), area.held.size())) {
    RaiseOsError("File:  " + area.path + " [Replace/Append/PutDbfRecord]");
    return false;
  }
  area.held.clear();
  area.held_count = 0;
  return true;
}

bool CommitBatchOn(WorkArea& area) {
  if (area.memo && !area.memo->Flush()) return false;
  if (!WriteHeldRecords(area)) return false;
  if (area.change != ChangeState::kClean) {
    if (!WriteDbfHeader(area.file, area.info, area.rec_count, area.change == ChangeState::kAppended))
      return false;
    TableOnDisk(area);
    area.change = ChangeState::kClean;
  }
  if (area.index && !area.index->Sync()) return false;
  TV_INVARIANT(area.held_count == 0 && area.change == ChangeState::kClean,
               "a commit leaves nothing held back");
  SetBatchOn(area, false);
  return true;
}

bool BeginBatch() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("BeginBatch");
  if (!area) return false;
  if (area->batch) return true;
  if (area->read_only || !area->exclusive) {
    RaiseError(225, area->path + " [BeginBatch]");
    return false;
  }
  SetBatchOn(*area, true);
  return true;
}

bool CommitBatch() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("CommitBatch");
  if (!area) return false;
  if (!area->batch) {
    RaiseError(1103, area->alias + " has no batch [CommitBatch]");
    return false;
  }
  return CommitBatchOn(*area);
}

bool InBatch() {
  WorkArea* area = CurrentTable();
  return area && area->batch;
}

}  // namespace tv
