// TTzDbf: the table component. One object per table the application uses; it
// owns one engine work area while open, keeps a typed copy of the current
// record (RecordDataset) and offers the table commands through which the
// application reads and changes its data.
//
// Errors:
//  - A failed open throws DatasetError("Dataset error: " + the engine's
//    message), or "The FileName property of the dataset not set".
//  - A failed command returns (false, or an empty value) without moving the
//    component, leaving its code in the engine's error channel.
//  - Value conversions that fail (a text that is no number, no logical, no
//    date) and the edit-state refusals throw DatasetError.
//  - Any command on a component that is not open records code 1103,
//    "Database is not open [<name>.<command>]", and throws DatasetError with
//    that message.
//
// Resynchronising (after AppendBlank, DeleteRec, Pack, ReplaceRec, Go, Skip(0),
// LocateRec, Find, SetOrderToTag, Reindex) drops a pending edit, then shows
// the engine's current record with Eof and Bof false, or an empty record with
// both true when no record is visible. GoTop, GoBottom and Skip(n != 0)
// instead post an edit that changed a field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "component/dataset.h"
#include "component/field_list.h"
#include "component/index_link.h"

namespace tv {

enum class TTableLanguage { tlOem, tlAnsi };

class TTzDbf : public RecordDataset {
 public:
  // Lock events of shared tables: set `retry` to try again.
  using LockFailedFn = std::function<void(TTzDbf& sender, bool& retry)>;

  explicit TTzDbf(std::string name = std::string());
  ~TTzDbf() override;

  // ---- Published properties --------------------------------------------------
  const std::string& Name() const { return name_; }
  // Trimmed; ".DBF" added when there is no extension. Reopens an open table.
  void SetDbfFileName(const std::string& name);
  const std::string& DbfFileName() const { return file_name_; }
  std::vector<std::string> DbfFields;
  std::vector<std::string> IndexList;
  TCreateIndex CreateIndex = TCreateIndex::ciNotFound;
  bool CreateIfNotFound = true;
  void SetExclusive(bool on);  // reopens an open table
  bool Exclusive() const { return exclusive_; }
  void SetHideDeletedRecs(bool on);  // at once; moves off a now hidden record
  bool HideDeletedRecs() const { return hide_deleted_; }
  TTableLanguage TableLanguage = TTableLanguage::tlOem;
  bool ReadOnly = false;
  bool AutoFixRecCount = false;
  // Marks the table's header while it is open for writing, until a clean
  // close (dbf/open_mark.h).
  bool OpenMark = false;
  bool ShowProgress = true;
  std::function<void(const std::string& index_path, bool& cancel)> OnBeforeMakeIndex;
  std::function<void(const std::string& index_path)> OnAfterMakeIndex;
  // The progress display of index builds (with ShowProgress): the title
  // "Indexing <path>..." and how far the build is, 0..100.
  std::function<void(const std::string& title, int percent)> OnIndexProgress;
  LockFailedFn OnALockFailedOnInsert, OnRLockFailedOnDelete, OnRLockFailedOnPost, OnRLockFailedOnRestore;
  // Message boxes ("Could not create ...", field corrections, lock failures).
  // Without one, notices go to standard error.
  NoticeFn OnNotice;

  // ---- Activation -------------------------------------------------------------
  void Open();  // throws DatasetError
  void Close();
  void SetActive(bool on) { on ? Open() : Close(); }
  int Area() const { return area_; }  // the engine work area while open, else 0
  // The table carried the open mark when it was last opened: the session
  // before did not close it cleanly.
  bool OpenMarkFound() const { return open_mark_found_; }

  // ---- Commands -----------------------------------------------------------------
  // A command that returns false failed (LocateRec, Find and FindExact also
  // when nothing was found) and left its code in the engine's error channel.
  // Post (RecordDataset) writes a pending edit or insert and throws on failure.
  [[nodiscard]] bool AppendBlank();
  [[nodiscard]] bool DeleteRec();
  [[nodiscard]] bool Pack();
  [[nodiscard]] bool ReplaceRec();
  [[nodiscard]] bool Go(std::int32_t n);
  [[nodiscard]] bool LocateRec(const std::string& field_spec, const std::string& value);
  [[nodiscard]] bool LocateRec(const std::string& field_spec, const char* value) {
    return LocateRec(field_spec, std::string(value));
  }
  [[nodiscard]] bool LocateRec(const std::string& field_spec, double value);
  [[nodiscard]] bool LocateRec(const std::string& field_spec, int value) {
    return LocateRec(field_spec, static_cast<double>(value));
  }
  [[nodiscard]] bool LocateRec(const std::string& field_spec, bool value);
  [[nodiscard]] bool Skip(int n = 1);
  void GoTop();
  void GoBottom();
  std::int32_t RecCount();
  std::int32_t RecNo() const { return Record().recno; }
  std::string FieldGet(const std::string& name);
  std::string FieldGetShort(const std::string& name);  // at most 10 characters
  bool FieldGetBool(const std::string& name);
  std::int32_t FieldGetInt(const std::string& name);
  void ReplaceStr(const std::string& name, const std::string& text);
  void ReplaceBool(const std::string& name, bool value);
  void ReplaceInt(const std::string& name, std::int32_t value);
  void ReplaceDate(const std::string& name, const std::string& date);
  [[nodiscard]] bool FlushDbf();
  [[nodiscard]] bool PackMemoFile();
  std::string Peek(int field, std::int32_t record);
  [[nodiscard]] bool RLock();
  [[nodiscard]] bool UnLock();
  [[nodiscard]] bool Reindex();
  std::string CurrentTag();
  [[nodiscard]] bool SetOrderToTag(const std::string& tag);
  [[nodiscard]] bool Find(const std::string& key);
  [[nodiscard]] bool FindExact(const std::string& key);

  // ---- Batches of appends -------------------------------------------------------
  // Loading many entries (tvdbf append, an import) is one batch: BeginBatch,
  // then for each entry Insert, the Replace commands of its fields and
  // AppendRec, then CommitBatch. Each record is written once, complete, and
  // its keys go into the tags once; the memo file, the table and the index
  // are flushed to disk by the commit instead of at every memo (see
  // BeginBatch in dbf/workarea.h). The program's own saves (AppendBlank,
  // the Replace commands, ReplaceRec, FlushDbf) are not batched. Closing the
  // table commits an open batch. The table must be open exclusively.
  [[nodiscard]] bool BeginBatch();
  [[nodiscard]] bool CommitBatch();
  bool InBatch() const;
  // Appends the record being inserted (Insert, then the Replace commands),
  // which then is the current record in browse state. Without an insert
  // pending: code 1103. A failed append leaves the inserted values dropped.
  [[nodiscard]] bool AppendRec();

 protected:
  int CursorSetToBegin() override;
  int CursorSetToEnd() override;
  int CursorNext(TypedRecord& rec) override;
  int CursorPrior(TypedRecord& rec) override;
  int CursorInitRecord(TypedRecord& rec) override;
  int CursorPostEdit(TypedRecord& rec) override;
  int CursorAppend(TypedRecord& rec) override;
  void CursorDropChanges() override;
  void FieldChanged(int index) override;
  bool ReadOnlyDataset() const override { return read_only_open_; }
  void SetMemoText(int index, const std::string& text) override;

 private:
  // Selects the work area and sets the OEM flag; a closed component records
  // 1103 and throws. Only the commands that set fields of the record being
  // inserted keep the engine on it (Keep::kInsert); any other may move it.
  enum class Keep { kNothing, kInsert };
  void Enter(const char* operation, Keep keep = Keep::kNothing);
  bool Oem() const { return TableLanguage == TTableLanguage::tlOem; }
  void Notice(const std::string& text) const;
  void Reopen(const std::function<void()>& change);
  void OpenTable();
  void ActivateIndexes();
  // Copies the engine's current record into `rec`.
  void ReadEngineRecord(TypedRecord& rec) const;
  // Copies the changed fields of the typed record into the engine's field buffer.
  void WriteChangedFields();
  // Puts the engine on the component's current record (when it shows one).
  void PositionEngine();
  void Resync();
  bool Refuse(const char* operation);  // read-only table: code 5
  bool Locked(const LockFailedFn& event, const char* what, bool file_lock);
  bool FindKey(const std::string& key, bool exact);
  std::string ReadMemo(int index);

  std::string name_;
  std::string file_name_;
  bool exclusive_ = false;
  bool hide_deleted_ = false;
  bool read_only_open_ = false;
  bool open_mark_found_ = false;
  int area_ = 0;  // the engine work area while open
  // The cursor's marks: the engine was put on the first (last) record by
  // set-to-begin (set-to-end), or a move ran off that end.
  bool at_begin_ = false;
  bool at_end_ = false;
  // The engine's buffers hold the record being inserted: blanked by
  // CursorInitRecord and each field set since written by FieldChanged, with
  // no other command in between. An append then writes them as they are.
  bool insert_in_engine_ = false;
  // The open table's blank record as CursorInitRecord reads it (every blank
  // record reads the same), once it was read.
  TypedRecord blank_;
  bool have_blank_ = false;
};

}  // namespace tv
