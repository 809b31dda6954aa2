// TTzDbf: the table commands.
#include <algorithm>

#include "component/tzdbf.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "memo/memoarea.h"

namespace tv {

namespace {

// Runs a clean-up step without losing the error a command left behind.
template <typename Step>
void KeepingError(Step step) {
  // Saves the code and detail a command left, runs the step, then raises them again with at-once
  // reporting switched off for that scope, so the step's own outcome cannot hide the command's
  // failure.
  ErrorChannel& errors = Eng().errors;
  const int code = errors.Code();
  const std::string detail = errors.Detail();
  step();
  // When the command left no error, whatever the step raised stays in the channel.
  if (code != 0) {
    ReportAtOnceScope quiet(errors, false);
    errors.Raise(code, detail);
  }
}

}  // namespace

bool TTzDbf::Refuse(const char* operation) {
  // Only a table opened read-only refuses; the caller returns false after code 5 is raised.
  if (!read_only_open_) return false;
  RaiseError(5, "Table is read-only: " + CurrentTable()->path + " [" + operation + "]");
  return true;
}

// ---- Changing records -------------------------------------------------------------------

bool TTzDbf::AppendBlank() {
  Enter("AppendBlank");
  if (Refuse("AppendBlank")) return false;
  // Short-circuit order matters: a refused file lock never clears the field buffer, and the buffer
  // is cleared before Append so the new record starts blank.
  if (!Locked(OnALockFailedOnInsert, "Insert", true) || !ClearRecord() || !tv::Append()) {
    // The engine's field buffer was cleared: read the current record again.
    KeepingError([] { tv::Skip(0); });
    return false;
  }
  AfterChange();
  Resync();
  return true;
}

bool TTzDbf::DeleteRec() {
  Enter("DeleteRec");
  if (Refuse("DeleteRec")) return false;
  // The engine may stand elsewhere than the shown record; it is moved back before the record lock
  // so the lock and the deletion hit the record the user sees.
  PositionEngine();
  if (!Locked(OnRLockFailedOnDelete, "Delete", false) || !tv::DeleteRec()) return false;
  AfterChange();
  Resync();
  return true;
}

bool TTzDbf::Pack() {
  Enter("Pack");
  if (Refuse("Pack")) return false;
  // A pack changes the table under the engine, so the component reads its record again instead of
  // keeping its old copy.
  if (!tv::Pack()) return false;
  Resync();
  return true;
}

bool TTzDbf::ReplaceRec() {
  Enter("ReplaceRec");
  if (Refuse("ReplaceRec")) return false;
  // After a move ran off the first record the engine stands on the next one:
  // the edit belongs to the record the component shows.
  if (at_begin_ || at_end_) PositionEngine();
  // In browse state nothing is copied and Replace writes the engine's field buffer as it stands.
  if (State() == DatasetState::kEdit || State() == DatasetState::kInsert) WriteChangedFields();
  if (!Locked(OnRLockFailedOnPost, "Post", false) || !tv::Replace()) return false;
  AfterChange();
  Resync();
  return true;
}

// ---- Batches of appends ------------------------------------------------------------------

bool TTzDbf::BeginBatch() {
  Enter("BeginBatch");
  if (Refuse("BeginBatch")) return false;
  // CommitBatch has no Refuse check, so it runs on any open table.
  return tv::BeginBatch();
}

bool TTzDbf::CommitBatch() {
  Enter("CommitBatch");
  return tv::CommitBatch();
}

bool TTzDbf::InBatch() const {
  // InBatch skips Enter and never throws: a closed component (area 0) or an empty work-area slot
  // both read as no batch.
  if (area_ == 0) return false;
  const WorkArea* area = Eng().areas.slots[static_cast<std::size_t>(area_)].get();
  return area && area->batch;
}

bool TTzDbf::AppendRec() {
  Enter("AppendRec");
  if (Refuse("AppendRec")) return false;
  // Only a pending Insert can be appended; any other state raises 1103 and leaves the component as
  // it was.
  if (State() != DatasetState::kInsert) {
    RaiseError(1103, "No record inserted [" + name_ + ".AppendRec]");
    return false;
  }
  if (AppendInserted() != kCursorOk) {
    // Resync drops the failed insert and shows the engine's record, while KeepingError keeps the
    // append's error code for the caller.
    KeepingError([this] { Resync(); });
    return false;
  }
  // The appended record is now shown, so the insert state is left without writing the record a
  // second time.
  DropEdit();
  return true;
}

// ---- Moving ------------------------------------------------------------------------------

bool TTzDbf::Go(std::int32_t n) {
  Enter("Go");
  if (!tv::Go(n)) {
    // The engine is past its end; the component keeps showing its record.
    at_begin_ = at_end_ = false;
    return false;
  }
  Resync();
  return true;
}

bool TTzDbf::Skip(int n) {
  // Moves by n go through the dataset's MoveBy, which posts a changed edit, and report success
  // whatever happens; only Skip(0) re-reads the engine's current record.
  if (n != 0) {
    MoveBy(n);
    return true;
  }
  Enter("Skip");
  if (!tv::Skip(0)) return false;
  Resync();
  return true;
}

void TTzDbf::GoTop() {
  // First and Last run through the cursor's set-to-begin and set-to-end overrides.
  First();
}

void TTzDbf::GoBottom() {
  Last();
}

bool TTzDbf::LocateRec(const std::string& field_spec, const std::string& value) {
  Enter("LocateRec");
  bool found = Locate(field_spec, value);
  // An error during the search returns false without moving; a clean miss drops the edit and shows
  // the last record, so a failed search never leaves the component where it was.
  if (Eng().errors.Code() != 0) return false;
  if (found) {
    Resync();
    return true;
  }
  DropEdit();
  Last();
  return false;
}

bool TTzDbf::LocateRec(const std::string& field_spec, double value) {
  Enter("LocateRec");
  bool found = Locate(field_spec, value);
  if (Eng().errors.Code() != 0) return false;
  if (found) {
    Resync();
    return true;
  }
  DropEdit();
  Last();
  return false;
}

bool TTzDbf::LocateRec(const std::string& field_spec, bool value) {
  // Logical values are searched as the text "T" or "F".
  return LocateRec(field_spec, std::string(value ? "T" : "F"));
}

std::int32_t TTzDbf::RecCount() {
  // This operation name appears in the 1103 message of a closed component.
  Enter("TziGetRecordCount");
  return tv::RecCount();
}

// ---- Field values --------------------------------------------------------------------------

std::string TTzDbf::ReadMemo(int index) {
  const TzField& f = fields_[index];
  // The slot of a memo field holds its block number; zero or a negative value means no memo, read
  // as an empty string.
  const std::int32_t block = record_.slots[index].integer;
  if (block <= 0) return std::string();
  std::string text;
  if (!CreateBlobStreamAt(f.number, static_cast<std::uint64_t>(block), Oem())) return std::string();
  // One chunk buffer for every memo read: a fresh 32 KB buffer per memo
  // (allocated and zeroed) cost more than reading a typical memo.
  static thread_local std::string buf(kMemoChunk, '\0');
  for (;;) {
    // Chunks are appended until a read returns 0; a negative read aborts, closes the stream and
    // returns empty text.
    std::int64_t got = ReadBlobStream(buf.data(), buf.size());
    if (got < 0) {
      KeepingError([] { DestroyBlobStream(); });
      return std::string();
    }
    if (got == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(got));
  }
  DestroyBlobStream();
  return text;
}

void TTzDbf::SetMemoText(int index, const std::string& text) {
  // Keep::kInsert leaves the engine on the record being inserted, so the memo's number lands in
  // its buffers.
  Enter("CreateBlobStream", Keep::kInsert);
  const TzField& f = fields_[index];
  // A text that cannot be stored is reported at once: the commit that usually
  // follows would clear the error code and the text would be lost unseen.
  // The field keeps its previous memo.
  if (!WriteMemoText(f.number, Oem(), text))
    throw DatasetError("Dataset error: " + Eng().errors.TakeMessage());
  // The slot takes the memo number the engine now stores for the field, and Modify marks it
  // changed so the post writes it.
  record_.slots[index].integer = static_cast<std::int32_t>(GetFieldNumber(f.number));
  Modify(index);
}

std::string TTzDbf::FieldGet(const std::string& name) {
  const int index = FieldIndex(name);
  Enter("FieldGet");
  // Memo text comes from the memo file on each call; every other kind is formatted from the typed
  // slot.
  if (fields_[index].kind == FieldKind::kMemo) return ReadMemo(index);
  return SlotText(fields_[index], record_.slots[index]);
}

std::string TTzDbf::FieldGetShort(const std::string& name) {
  // A value of 10 characters or fewer comes back whole.
  return FieldGet(name).substr(0, 10);
}

bool TTzDbf::FieldGetBool(const std::string& name) {
  const int index = FieldIndex(name);
  Enter("FieldGetBool");
  return SlotBool(fields_[index], record_.slots[index]);
}

std::int32_t TTzDbf::FieldGetInt(const std::string& name) {
  const int index = FieldIndex(name);
  Enter("FieldGetInt");
  return SlotInt(fields_[index], record_.slots[index]);
}

void TTzDbf::ReplaceStr(const std::string& name, const std::string& text) {
  const int index = FieldIndex(name);
  Enter("ReplaceStr", Keep::kInsert);
  // Each Replace command first makes the change a pending edit; it reaches the table only when
  // posted.
  Edit();
  SetFieldText(index, text);
}

void TTzDbf::ReplaceBool(const std::string& name, bool value) {
  const int index = FieldIndex(name);
  Enter("ReplaceBool", Keep::kInsert);
  Edit();
  SetFieldBool(index, value);
}

void TTzDbf::ReplaceInt(const std::string& name, std::int32_t value) {
  const int index = FieldIndex(name);
  Enter("ReplaceInt", Keep::kInsert);
  Edit();
  SetFieldInt(index, value);
}

void TTzDbf::ReplaceDate(const std::string& name, const std::string& date) {
  const int index = FieldIndex(name);
  Enter("ReplaceDate", Keep::kInsert);
  Edit();
  // Only the first 10 characters of the text are stored.
  SetFieldText(index, date.substr(0, 10));
}

// ---- File commands ------------------------------------------------------------------------

bool TTzDbf::FlushDbf() {
  Enter("FlushDbf");
  return tv::FlushDbf();
}

bool TTzDbf::PackMemoFile() {
  Enter("PackMemoFile");
  if (Refuse("PackMemoFile")) return false;
  // The record number is taken before the pack; afterwards the component returns to it when it
  // still exists, e.g. record 7 of a table now holding 9, and otherwise simply resynchronises.
  const std::int32_t rec = RecNo();
  if (!tv::PackMemoFile()) return false;
  if (rec >= 1 && rec <= tv::RecCount()) return Go(rec);
  Resync();
  return true;
}

std::string TTzDbf::Peek(int field, std::int32_t record) {
  Enter("Peek");
  return tv::Peek(field, record);
}

bool TTzDbf::RLock() {
  Enter("RLock");
  PositionEngine();
  // The lock is taken on the record the component shows, after the engine was put on it.
  return tv::RLock(RecNo());
}

bool TTzDbf::UnLock() {
  Enter("UnLock");
  return tv::UnLock();
}

// ---- Index commands -------------------------------------------------------------------------

bool TTzDbf::Reindex() {
  Enter("Reindex");
  if (Refuse("Reindex")) return false;
  if (!IndexReindex()) return false;
  Resync();
  return true;
}

std::string TTzDbf::CurrentTag() {
  Enter("CurrentTag");
  // Tag names are cut to 10 characters, here and in SetOrderToTag.
  return IndexCurrentTag().substr(0, 10);
}

bool TTzDbf::SetOrderToTag(const std::string& tag) {
  Enter("SetOrderToTag");
  PositionEngine();
  if (!IndexSetOrderToTag(tag.substr(0, 10))) return false;
  Resync();
  return true;
}

bool TTzDbf::FindKey(const std::string& key, bool exact) {
  Enter(exact ? "FindExact" : "Find");
  bool found = false;
  // The key is cut to 100 characters; a false return means an error, while `found` tells whether
  // the key matched.
  if (!IndexFind(key.substr(0, 100), exact, found)) return false;
  // The search ran past the last key: the edit is dropped and the last record shown instead of an
  // empty one.
  if (dEOF()) {
    DropEdit();
    Last();
    return found;
  }
  Resync();
  return found;
}

bool TTzDbf::Find(const std::string& key) {
  // Find and FindExact differ only in the exact flag passed to FindKey.
  return FindKey(key, false);
}

bool TTzDbf::FindExact(const std::string& key) {
  return FindKey(key, true);
}

}  // namespace tv
