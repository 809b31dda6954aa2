// Moving through the current table: physical order, or the order of the
// current tag when the table has an index open (dbf/table_index.h). Hidden
// records (deleted ones while deleted records are ignored) are passed over by
// GoTop, GoBottom and Skip, not by Go.
#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

bool IndexOrder(WorkArea& area) {
  return area.index && area.index->Active();
}

bool InRange(const WorkArea& area, std::int32_t rec) {
  return rec >= 1 && rec <= area.rec_count;
}

std::int32_t FirstRec(WorkArea& area) {
  return IndexOrder(area) ? area.index->First() : 1;
}
std::int32_t LastRec(WorkArea& area) {
  return IndexOrder(area) ? area.index->Last() : area.rec_count;
}

// The record after / before `cur` in the current order; out of range at an end.
std::int32_t Step(WorkArea& area, std::int32_t cur, bool forward) {
  if (!IndexOrder(area)) return forward ? cur + 1 : cur - 1;
  std::int32_t rec = forward ? area.index->Next() : area.index->Prior();
  if (forward && area.index->AtEnd()) return area.rec_count + 1;
  if (!forward && area.index->AtBegin()) return 0;
  return rec;
}

// Reads `rec` and walks on in one direction until a visible record; false at
// an end (or on a read error, which is raised).
bool SettleVisible(WorkArea& area, std::int32_t rec, bool forward, bool& read_error) {
  read_error = false;
  while (InRange(area, rec)) {
    if (!ReadRecord(area, rec)) {
      read_error = true;
      return false;
    }
    if (IsVisible(area)) return true;
    rec = Step(area, rec, forward);
  }
  return false;
}

std::string DbName(const WorkArea& area) {
  return "Database \"" + area.alias + "\"";
}

}  // namespace

// A record is hidden only while deleted records are ignored and its flag byte is '*'. An empty
// buffer counts as visible.
bool IsVisible(const WorkArea& area) {
  return !(area.ignore_deleted && !area.record.empty() && area.record[0] == '*');
}

bool GoTop() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("GoTop");
  if (!area) return false;
  // An empty table keeps its position and flags unchanged.
  if (area->rec_count <= 0) return true;
  bool error;
  if (SettleVisible(*area, FirstRec(*area), true, error)) return true;
  if (error) return false;
  // No visible record in the order: the area goes to EOF, and GoBottom also sets BOF.
  SetEofPosition(*area);
  return true;
}

bool GoBottom() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("GoBottom");
  if (!area) return false;
  if (area->rec_count <= 0) return true;
  bool error;
  if (SettleVisible(*area, LastRec(*area), false, error)) return true;
  if (error) return false;
  SetEofPosition(*area);
  area->bof = true;
  return true;
}

bool Skip(std::int32_t n) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("SKIP");
  if (!area) return false;
  // Skip(0) rereads the current record, refreshing the buffers and flags after a setting change.
  // Off the ends it only blanks the buffers.
  if (n == 0) {
    if (InRange(*area, area->rec_no)) return ReadRecord(*area, area->rec_no);
    BlankBuffers(*area);
    return true;
  }
  if (area->rec_count <= 0) {
    area->bof = area->eof = true;
    if (n < 0) return true;
    RaiseError(212, DbName(*area) + " is empty. [SKIP]");
    return false;
  }
  if (n > 0 && area->eof) {
    RaiseError(212, DbName(*area) + " is past EOF. [SKIP]");
    return false;
  }
  // Backward from BOF is a silent no-op, while forward from EOF is an error.
  if (n < 0 && area->bof) return true;
  const bool forward = n > 0;
  // The value is widened before negating, so n = INT32_MIN does not overflow.
  std::int64_t left = forward ? n : -static_cast<std::int64_t>(n);
  area->bof = area->eof = false;
  std::int32_t cur = area->rec_no;
  while (left > 0) {
    // From off the ends (rec_no 0 or rec_count + 1) a forward step goes to EOF and a backward one
    // starts at the last record. For example, at EOF of 10 records, Skip(-1) reads record 10.
    std::int32_t next =
        InRange(*area, cur) ? Step(*area, cur, forward) : (forward ? area->rec_count + 1 : LastRec(*area));
    if (!InRange(*area, next)) {
      if (forward) {
        SetEofPosition(*area);
        return true;
      }
      // Running off the top leaves the first visible record current with BOF set.
      if (!GoTop()) return false;
      area->bof = true;
      return true;
    }
    if (!ReadRecord(*area, next)) return false;
    cur = next;
    // Only visible records count toward n; hidden ones are read and passed over.
    if (IsVisible(*area)) --left;
  }
  return true;
}

// Go lands on any record in range, hidden ones included, and makes no index call.
bool Go(std::int32_t n) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("GO");
  if (!area) return false;
  const std::string bad = "Invalid record number = " + std::to_string(n) + " " + DbName(*area) + " [GO]";
  if (area->rec_count <= 0) {
    SetEmptyPosition(*area);
    RaiseError(212, bad);
    return false;
  }
  if (InRange(*area, n)) return ReadRecord(*area, n);
  SetEofPosition(*area);
  RaiseError(212, bad);
  return false;
}

// When the current record has become hidden, for example just deleted while deleted records are
// ignored, this moves to the next visible record. If none follows, it goes back to the hidden
// record and Skip(-1) finds the previous visible one or leaves BOF set.
void AfterChange() {
  WorkArea* area = CurrentTable();
  if (!area || !InRange(*area, area->rec_no) || IsVisible(*area)) return;
  std::int32_t was = area->rec_no;
  if (!Skip(1)) return;
  if (area->eof) {
    if (!Go(was)) return;
    Skip(-1);
  }
}

// Returns the previous setting, not success. Skip(0) rereads the current record under the new
// setting.
bool SetIgnoreDel(bool on) {
  WorkArea* area = RequireTable("SetIgnoreDel");
  if (!area) return false;
  bool previous = area->ignore_deleted;
  area->ignore_deleted = on;
  Skip(0);
  return previous;
}

// Without a current table both flags report true and the counters report 0.
bool dEOF() {
  WorkArea* area = CurrentTable();
  return !area || area->eof;
}
bool dBOF() {
  WorkArea* area = CurrentTable();
  return !area || area->bof;
}
std::int32_t RecCount() {
  WorkArea* area = CurrentTable();
  return area ? area->rec_count : 0;
}
std::int32_t RecNo() {
  WorkArea* area = CurrentTable();
  return area ? area->rec_no : 0;
}
int RecSize() {
  WorkArea* area = CurrentTable();
  return area ? area->info.record_length : 0;
}

}  // namespace tv
