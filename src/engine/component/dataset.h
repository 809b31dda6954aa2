// The record-buffer dataset under the table component: one typed copy of the
// current record (field_values.h), the edit states, the Eof/Bof flags and the
// field objects by name, bound to a cursor whose operations a subclass
// provides (TTzDbf binds them to an engine work area).
//
// Edit states and the method behind each transition:
//
//                 Open                      Edit (the table shows a record)
//   kInactive -----------> kBrowse ----------------------------------> kEdit
//       ^       <---------  |  ^  <-- Post (cursor post edit: written) --'  |
//       |         Close     |  |  <-- Cancel (changes dropped) ------------'
//       |                   |  |
//       |                   |  +--- Post (cursor append: written) ------.
//       |                   |  +--- Cancel (nothing written) ----------.|
//       |                   '--- Insert, or Edit on an empty table --> kInsert
//       '---- Close, from any state (pending changes dropped)
//
// Moves (First, Last, MoveBy) begin with CheckBrowseMode: an edit or insert
// with a changed field is posted, one without is cancelled.
//
// Eof and Bof:
//   First   Bof true; Eof true only when no record is visible.
//   Last    Eof true (the last record is current and readable); Bof false
//           unless no record is visible.
//   MoveBy  n > 0 does nothing while Eof; n < 0 nothing while Bof. Otherwise
//           both are cleared and the cursor is asked n times for the next
//           (prior) record; when it has none the current record stays and
//           Eof (Bof) becomes true.
//
// A failed cursor operation throws DatasetError: codes 1401, 1402 and 1403
// as "Dataset error: " + number, 1404 as "The FileName property of the
// dataset not set", any other code as "Dataset error: " + the engine's
// pending error message (which is then cleared).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "component/dataset_error.h"
#include "component/field_values.h"

namespace tv {

enum class DatasetState { kInactive, kBrowse, kEdit, kInsert };

// Cursor results besides engine error codes.
constexpr int kCursorOk = 0;
constexpr int kCursorOpenFailed = 1401;
constexpr int kCursorAtBegin = 1402;
constexpr int kCursorAtEnd = 1403;
constexpr int kCursorNoFileName = 1404;

class RecordDataset {
 public:
  RecordDataset() = default;
  virtual ~RecordDataset() = default;
  RecordDataset(const RecordDataset&) = delete;
  RecordDataset& operator=(const RecordDataset&) = delete;

  DatasetState State() const { return state_; }
  bool Active() const { return state_ != DatasetState::kInactive; }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool Modified() const { return modified_; }

  void First();
  void Last();
  int MoveBy(int distance);  // the number of records moved (negative backwards)
  void Edit();
  void Insert();
  void Post();
  void Cancel();
  void CheckBrowseMode();

  // Field objects by name (at most 10 characters are used; any letter case).
  // Throws ".DbfFields undefined. Set Active to TRUE" before the first open,
  // "Field 'NAME' not found" for a name the table does not have.
  int FieldIndex(const std::string& name) const;
  const TzField& FieldByName(const std::string& name) const { return fields_[FieldIndex(name)]; }
  TzField& FieldByName(const std::string& name) { return fields_[FieldIndex(name)]; }
  const std::vector<TzField>& Fields() const { return fields_; }
  const TypedRecord& Record() const { return record_; }

  // Setting a field the platform's way: only in edit or insert state
  // ("Dataset not in edit or insert mode"), never a read-only field ("Field
  // 'NAME' cannot be modified").
  void SetFieldText(int index, const std::string& text);
  void SetFieldInt(int index, std::int32_t value);
  void SetFieldBool(int index, bool value);

 protected:
  // ---- The cursor -------------------------------------------------------------
  virtual int CursorSetToBegin() = 0;
  virtual int CursorSetToEnd() = 0;
  // Fill `rec` and return kCursorOk, or return kCursorAtEnd / kCursorAtBegin
  // (no record; `rec` untouched) or an engine error code.
  virtual int CursorNext(TypedRecord& rec) = 0;
  virtual int CursorPrior(TypedRecord& rec) = 0;
  // A blank record for an insert.
  virtual int CursorInitRecord(TypedRecord& rec) = 0;
  // Write the record (changed fields) to the table; `rec` then holds it as written.
  virtual int CursorPostEdit(TypedRecord& rec) = 0;
  virtual int CursorAppend(TypedRecord& rec) = 0;
  // Pending changes were dropped: the cursor's own copy of the record must
  // be read again.
  virtual void CursorDropChanges() = 0;
  // A field of the typed record changed (copy it on at once).
  virtual void FieldChanged(int index) = 0;
  virtual bool ReadOnlyDataset() const { return false; }
  // Memo fields are set through the cursor's memo streams.
  virtual void SetMemoText(int index, const std::string& text) = 0;

  // Throws for a non-zero cursor result (see above).
  static void Check(int code);

  // For the binding: open with these fields and no current record yet.
  void BeginOpen(std::vector<TzField> fields);
  void EndClose();
  // Empty the record buffer: no current record, Eof and Bof true.
  void ClearBuffers();
  // Show `rec` as the current record in browse state, dropping any edit.
  void ShowRecord(const TypedRecord& rec);
  // Leave edit or insert state without touching the record (the caller
  // re-reads it).
  void DropEdit();
  // Post's step for an insert: the cursor appends the record, which then
  // is the current one (still in insert state); the cursor's result.
  int AppendInserted();
  void Modify(int index);
  bool HasRecord() const { return has_record_; }

  std::vector<TzField> fields_;
  TypedRecord record_;
  bool eof_ = true;
  bool bof_ = true;

 private:
  bool Fetch(bool forward);
  void EnsureEditable(int index) const;
  // Every change of state goes through here: only the transitions drawn above.
  void SetState(DatasetState next);
  // What holds between commands: no record means both ends; an edit has a
  // record; only an edit or insert has changes; the record has a slot per
  // field while open; a closed dataset has nothing.
  bool Coherent() const;

  DatasetState state_ = DatasetState::kInactive;
  bool has_record_ = false;
  bool modified_ = false;
  bool opened_once_ = false;
  // Names already looked up, exactly as callers wrote them, with their
  // field: the same few names are asked for at every record.
  static constexpr std::size_t kNamesKept = 64;
  mutable std::vector<std::pair<std::string, int>> names_;
  TypedRecord saved_;  // the record as it was when the edit began
  bool saved_has_record_ = false;
};

}  // namespace tv
