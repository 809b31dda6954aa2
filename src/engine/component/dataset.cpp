/*
 * The record-buffer logic of RecordDataset. Moves fetch into a fresh TypedRecord and take it over
 * only on success. An edit keeps a copy of the record for Cancel to restore, and every change of
 * state passes SetState's transition check. Field lookups by name try a small cache of names
 * exactly as written, then a trimmed, upper-cased comparison of the first 10 characters. A
 * TV_INVARIANT check of Coherent after each command ties the has-record, Eof/Bof, modified and
 * state flags together, and Check turns cursor results into DatasetError.
 */
#include "component/dataset.h"

#include <string_view>

#include "engine.h"
#include "util/invariant.h"
#include "util/text.h"

namespace tv {

namespace {

std::string UpperName(const std::string& name) {
  // Trims, cuts to 10 characters and upper-cases ASCII letters only. " keywords " becomes
  // "KEYWORDS" and "parent_id_x" becomes "PARENT_ID_".
  std::string n = RTrim(LTrim(name)).substr(0, 10);
  for (char& c : n) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return n;
}

// UpperName(field) == upper, without building the upper-case copy: called
// for every field read by name.
bool SameUpperName(std::string_view field, const std::string& upper) {
  // Any byte up to 32 counts as a blank, as it does for LTrim and RTrim.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };  // as LTrim/RTrim
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  while (!field.empty() && blank(field.back())) field.remove_suffix(1);
  // The cut comes after the trim, in the same order as UpperName, so both sides compare the same
  // 10 characters.
  field = field.substr(0, 10);
  if (field.size() != upper.size()) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace

// ---- Invariants (util/invariant.h) -------------------------------------------------

void RecordDataset::SetState(DatasetState next) {
  // Computed from the old state, before `next` replaces it.
  const bool editing = state_ == DatasetState::kEdit || state_ == DatasetState::kInsert;
  // Browse to Browse, Edit to Insert and Inactive to Edit all fail this check.
  TV_INVARIANT(next == DatasetState::kInactive ||
                   (state_ == DatasetState::kInactive && next == DatasetState::kBrowse) ||
                   (state_ == DatasetState::kBrowse && next != DatasetState::kBrowse) ||
                   (editing && next == DatasetState::kBrowse),
               "a dataset changes state only as drawn in dataset.h");
  state_ = next;
}

bool RecordDataset::Coherent() const {
  // No record means both Eof and Bof are set.
  if (!has_record_ && !(eof_ && bof_)) return false;
  if (state_ == DatasetState::kEdit && !has_record_) return false;
  if (modified_ && state_ != DatasetState::kEdit && state_ != DatasetState::kInsert) return false;
  if (state_ == DatasetState::kInactive) return !has_record_;
  // While the dataset is open, the record must hold exactly one slot per field.
  return record_.slots.size() == fields_.size();
}

void RecordDataset::Check(int code) {
  switch (code) {
    case kCursorOk:
      return;
    case kCursorOpenFailed:
    case kCursorAtBegin:
    case kCursorAtEnd:
      throw DatasetError("Dataset error: " + std::to_string(code));
    case kCursorNoFileName:
      throw DatasetError("The FileName property of the dataset not set");
    default:
      // Any other code takes the engine's pending message, which also clears it.
      throw DatasetError("Dataset error: " + Eng().errors.TakeMessage());
  }
}

// ---- Opening and the record buffer -------------------------------------------------

void RecordDataset::BeginOpen(std::vector<TzField> fields) {
  fields_ = std::move(fields);
  // The cached indexes belong to the previous field list, so they are dropped.
  names_.clear();
  opened_once_ = true;
  // Only Inactive to Browse passes here. Calling BeginOpen on a dataset already in browse state
  // fails the transition check.
  SetState(DatasetState::kBrowse);
  modified_ = false;
  ClearBuffers();
  TV_INVARIANT(Coherent(), "an open dataset shows no record yet");
}

void RecordDataset::EndClose() {
  SetState(DatasetState::kInactive);
  modified_ = false;
  ClearBuffers();
  TV_INVARIANT(Coherent(), "a closed dataset holds nothing");
}

void RecordDataset::ClearBuffers() {
  record_.Clear(fields_.size());
  has_record_ = false;
  eof_ = bof_ = true;
}

void RecordDataset::ShowRecord(const TypedRecord& rec) {
  // Any edit is dropped first, so its changed flags cannot carry over to the new record.
  DropEdit();
  record_ = rec;
  has_record_ = true;
  eof_ = bof_ = false;
  TV_INVARIANT(Coherent(), "a shown record is the dataset's current one");
}

void RecordDataset::DropEdit() {
  if (state_ == DatasetState::kEdit || state_ == DatasetState::kInsert) SetState(DatasetState::kBrowse);
  modified_ = false;
  for (FieldSlot& s : record_.slots) s.changed = false;
}

// ---- Moving --------------------------------------------------------------------------

bool RecordDataset::Fetch(bool forward) {
  TypedRecord rec;
  // A fresh record is filled, so a failed fetch leaves the current record untouched.
  rec.Clear(fields_.size());
  int code = forward ? CursorNext(rec) : CursorPrior(rec);
  // Running off either end returns false without throwing. Every other non-zero code throws
  // through Check.
  if (code == kCursorAtEnd || code == kCursorAtBegin) return false;
  Check(code);
  record_ = std::move(rec);
  has_record_ = true;
  return true;
}

void RecordDataset::First() {
  CheckBrowseMode();
  ClearBuffers();
  Check(CursorSetToBegin());
  // First clears Eof only when a record was fetched. Bof is set either way.
  if (Fetch(true)) eof_ = false;
  bof_ = true;
  TV_INVARIANT(Coherent(), "First leaves the dataset coherent");
}

void RecordDataset::Last() {
  CheckBrowseMode();
  ClearBuffers();
  Check(CursorSetToEnd());
  if (Fetch(false)) bof_ = false;
  eof_ = true;
  TV_INVARIANT(Coherent(), "Last leaves the dataset coherent");
}

int RecordDataset::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  // A move toward an end already reached, or a distance of 0, moves nothing and changes no flag.
  if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0) return 0;
  eof_ = bof_ = false;
  // MoveBy(3) with two records ahead fetches twice, fails on the third try, sets Eof and returns
  // 2, with the last fetched record current.
  for (; distance > 0; --distance, ++moved) {
    if (!Fetch(true)) {
      eof_ = true;
      break;
    }
  }
  for (; distance < 0; ++distance, --moved) {
    if (!Fetch(false)) {
      bof_ = true;
      break;
    }
  }
  TV_INVARIANT(Coherent(), "MoveBy leaves the dataset coherent");
  return moved;
}

// ---- Edit states -------------------------------------------------------------------

void RecordDataset::Edit() {
  if (state_ == DatasetState::kEdit || state_ == DatasetState::kInsert) return;
  // An inactive dataset throws "Dataset error: 1401".
  if (state_ == DatasetState::kInactive) Check(kCursorOpenFailed);
  if (ReadOnlyDataset()) throw DatasetError("Cannot modify a read-only dataset");
  // With no current record, an edit becomes an insert.
  if (!has_record_) {
    Insert();
    return;
  }
  // The copy that Cancel restores.
  saved_ = record_;
  saved_has_record_ = true;
  modified_ = false;
  SetState(DatasetState::kEdit);
  TV_INVARIANT(Coherent(), "an edit has a record");
}

void RecordDataset::Insert() {
  // An edit or insert already in progress is posted or cancelled before the new insert begins.
  CheckBrowseMode();
  if (state_ == DatasetState::kInactive) Check(kCursorOpenFailed);
  if (ReadOnlyDataset()) throw DatasetError("Cannot modify a read-only dataset");
  TypedRecord rec;
  Check(CursorInitRecord(rec));
  // The shown record and its has-record flag are kept for Cancel. has_record_ itself is unchanged,
  // so an insert into an empty table still has Eof and Bof set.
  saved_ = std::move(record_);
  saved_has_record_ = has_record_;
  record_ = std::move(rec);
  modified_ = false;
  SetState(DatasetState::kInsert);
  TV_INVARIANT(Coherent(), "an insert starts unchanged");
}

void RecordDataset::Post() {
  if (state_ == DatasetState::kEdit) {
    Check(CursorPostEdit(record_));
  } else if (state_ == DatasetState::kInsert) {
    Check(AppendInserted());
  } else {
    return;
  }
  // Clears the changed flags and returns to browse, but only after the cursor call succeeded. On
  // failure, Check has already thrown and the edit remains.
  DropEdit();
  TV_INVARIANT(Coherent(), "a posted record is the current one");
}

int RecordDataset::AppendInserted() {
  const int code = CursorAppend(record_);
  // On failure the flags stay as they were and the caller's Check throws, leaving the dataset in
  // insert state.
  if (code != kCursorOk) return code;
  has_record_ = true;
  eof_ = bof_ = false;
  return kCursorOk;
}

void RecordDataset::Cancel() {
  if (state_ != DatasetState::kEdit && state_ != DatasetState::kInsert) return;
  DropEdit();
  record_ = saved_;
  has_record_ = saved_has_record_;
  // The restored copy comes first, then the cursor is told to re-read its own copy of the record.
  CursorDropChanges();
  TV_INVARIANT(Coherent(), "a cancel shows the record as it was");
}

void RecordDataset::CheckBrowseMode() {
  if (state_ == DatasetState::kEdit || state_ == DatasetState::kInsert) {
    // An edit with a changed field is posted and one without changes is cancelled.
    if (modified_)
      Post();
    else
      Cancel();
  }
}

// ---- Fields --------------------------------------------------------------------------

int RecordDataset::FieldIndex(const std::string& name) const {
  if (!opened_once_) throw DatasetError(".DbfFields undefined. Set Active to TRUE");
  // Names exactly as callers wrote them are looked up first, which avoids the upper-case
  // comparison.
  for (const auto& [given, index] : names_) {
    if (given == name) return index;
  }
  const std::string want = UpperName(name);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (SameUpperName(fields_[i].name, want)) {
      // At most 64 names are cached. Beyond that, lookups still work by scanning the fields.
      if (names_.size() < kNamesKept) names_.emplace_back(name, static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  // The message shows the trimmed, upper-cased, 10-character form of the name.
  throw DatasetError("Field '" + want + "' not found");
}

void RecordDataset::EnsureEditable(int index) const {
  if (state_ != DatasetState::kEdit && state_ != DatasetState::kInsert)
    throw DatasetError("Dataset not in edit or insert mode");
  if (fields_[index].read_only) throw DatasetError("Field '" + fields_[index].name + "' cannot be modified");
}

void RecordDataset::Modify(int index) {
  // Marks the slot changed, sets the modified flag that CheckBrowseMode reads, then lets the
  // subclass copy the value on.
  record_.slots[index].changed = true;
  modified_ = true;
  FieldChanged(index);
}

void RecordDataset::SetFieldText(int index, const std::string& text) {
  EnsureEditable(index);
  // Memo text does not pass through Modify here. The subclass's SetMemoText handles it.
  if (fields_[index].kind == FieldKind::kMemo) {
    SetMemoText(index, text);
    return;
  }
  SetSlotFromText(fields_[index], record_.slots[index], text);
  Modify(index);
}

void RecordDataset::SetFieldInt(int index, std::int32_t value) {
  EnsureEditable(index);
  SetSlotFromInt(fields_[index], record_.slots[index], value);
  Modify(index);
}

void RecordDataset::SetFieldBool(int index, bool value) {
  EnsureEditable(index);
  SetSlotFromBool(fields_[index], record_.slots[index], value);
  Modify(index);
}

}  // namespace tv
