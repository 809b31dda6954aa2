// TTzDbf: properties, activation, closing, and the cursor that binds the
// record-buffer dataset to the engine work area.
//
// Cursor marks (the engine may stand elsewhere than the shown record):
//   at_begin_  set by set-to-begin (engine GoTop) and by a prior-record call
//              that ran off the first record; the engine then stands on the
//              record after the first, so that the next move forward lands
//              there. The next next-record call re-reads it and clears it.
//   at_end_    set by set-to-end (engine GoBottom) and by a next-record call
//              that ran off the last record (the engine steps back onto the
//              last one). The next prior-record call re-reads it and clears it.
//   A post edit is refused (1402, 1403) while either is set.
#include "component/tzdbf.h"

#include <cstdio>

#include "dbf/fieldbuf.h"
#include "dbf/open_mark.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

int LastCode() {
  int code = Eng().errors.Code();
  return code ? code : 1103;
}

}  // namespace

TTzDbf::TTzDbf(std::string name) : name_(std::move(name)) {}

TTzDbf::~TTzDbf() {
  try {
    Close();
  } catch (...) {
  }
}

// ---- Properties --------------------------------------------------------------------

void TTzDbf::Reopen(const std::function<void()>& change) {
  const bool was_open = Active();
  if (was_open) Close();
  change();
  if (was_open) Open();
}

void TTzDbf::SetDbfFileName(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  // A name ending in "." keeps no extension.
  if (!trimmed.empty() && trimmed.back() != '.') trimmed = WithDbfExtension(trimmed);
  Reopen([&] { file_name_ = trimmed; });
}

void TTzDbf::SetExclusive(bool on) {
  if (on == exclusive_) return;
  Reopen([&] { exclusive_ = on; });
}

void TTzDbf::SetHideDeletedRecs(bool on) {
  hide_deleted_ = on;
  if (!Active()) return;
  Enter("SetHideDeletedRecs");
  SetIgnoreDel(on);
  AfterChange();
  Resync();
}

void TTzDbf::Notice(const std::string& text) const {
  if (OnNotice)
    OnNotice(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

// ---- Activation --------------------------------------------------------------------

void TTzDbf::Open() {
  if (Active()) return;
  if (file_name_.empty()) Check(kCursorNoFileName);
  Engine& eng = Eng();
  const int previous = CurrentArea();
  if (!Select(0)) {
    std::string message = eng.errors.TakeMessage();
    Select(previous);
    throw DatasetError("Dataset error: " + message);
  }
  area_ = CurrentArea();
  try {
    OpenTable();
  } catch (...) {
    Select(area_);
    CloseArea();
    area_ = 0;
    EndClose();
    throw;
  }
}

void TTzDbf::OpenTable() {
  Engine& eng = Eng();
  if (CreateIfNotFound && !FileExist(file_name_)) {
    if (!CreateTableFromFields(file_name_, DbfFields, name_, [this](const std::string& t) { Notice(t); }))
      Notice("Could not create \"" + file_name_ + "\"");
  }
  Select(area_);
  UseRequest request;
  request.path = file_name_;
  request.exclusive = exclusive_;
  request.alias = name_;
  request.read_only = ReadOnly;
  request.auto_fix_rec_count = AutoFixRecCount;
  request.oem = Oem();
  request.open_mark = OpenMark;
  if (!UseTable(request)) throw DatasetError("Dataset error: " + eng.errors.TakeMessage());
  open_mark_found_ = tv::OpenMarkFound(*CurrentTable());
  ActivateIndexes();

  SetIgnoreDel(hide_deleted_);
  read_only_open_ = ReadOnly;
  std::vector<TzField> fields;
  const TableInfo& info = CurrentTable()->info;
  for (int i = 0; i < info.FieldCount(); ++i) fields.push_back(MakeField(info.fields[i], i + 1));
  BeginOpen(std::move(fields));
  at_begin_ = at_end_ = false;
  have_blank_ = false;
  First();
}

void TTzDbf::ActivateIndexes() {
  Engine& eng = Eng();
  IndexActivation a;
  a.index_list = IndexList;
  a.mode = CreateIndex;
  a.show_progress = ShowProgress;
  a.before_make = OnBeforeMakeIndex;
  a.after_make = OnAfterMakeIndex;
  a.progress = OnIndexProgress;
  bool ok = false;
  {
    ReportAtOnceScope quiet(eng.errors, false);
    ok = ActivateIndex(a);
    // A production-index flag set just now goes to disk with the new index, so
    // that other programs (and a start after a crash) find the index too.
    WorkArea* table = CurrentTable();
    if (ok && !ReadOnly && table && table->change == ChangeState::kHeaderChanged) ok = tv::FlushDbf();
  }
  if (!ok) throw DatasetError("Dataset error: " + eng.errors.TakeMessage());
}

void TTzDbf::Close() {
  if (!Active() && area_ == 0) return;
  if (area_ != 0) {
    int previous = CurrentArea();
    Select(area_);
    CloseArea();
    if (previous != area_) Select(previous);
  }
  area_ = 0;
  at_begin_ = at_end_ = false;
  insert_in_engine_ = false;
  EndClose();
}

void TTzDbf::Enter(const char* operation, Keep keep) {
  Engine& eng = Eng();
  if (!Active() || area_ == 0) {
    RaiseError(1103, "Database is not open [" + name_ + "." + operation + "]");
    throw DatasetError("Dataset error: " + eng.errors.TakeMessage());
  }
  if (keep == Keep::kNothing) insert_in_engine_ = false;
  // Select(area_) and SetOemFlag(Oem()) as every command begins: the code
  // reset, the area current, its language set.
  eng.errors.ResetCode();
  eng.areas.current = area_;
  if (WorkArea* area = eng.areas.slots[static_cast<std::size_t>(area_)].get()) area->oem = Oem();
}

// ---- Between the typed record and the engine --------------------------------------------

void TTzDbf::ReadEngineRecord(TypedRecord& rec) const {
  const WorkArea* area = CurrentTable();
  rec.Clear(fields_.size());
  if (!area) return;
  rec.deleted = !area->record.empty() && area->record[0] == '*';
  rec.recno = area->rec_no >= 1 && area->rec_no <= area->rec_count ? area->rec_no : 0;
  const auto& infos = area->info.fields;
  for (std::size_t i = 0; i < fields_.size() && i < infos.size(); ++i) {
    const TzField& f = fields_[i];
    FieldSlot& s = rec.slots[i];
    switch (f.kind) {
      case FieldKind::kText:
        s.text = GetFieldText(f.number);
        break;
      case FieldKind::kDate: {
        // From the stored "YYYYMMDD", so that a century outside the window survives.
        std::size_t at = infos[i].offset, n = std::min<std::size_t>(infos[i].length, 8);
        if (at + n <= area->record.size())
          s.number =
              StoredDateToDays(std::string(reinterpret_cast<const char*>(area->record.data()) + at, n));
        break;
      }
      case FieldKind::kFloat:
        s.number = GetFieldNumber(f.number);
        break;
      case FieldKind::kInteger:
      case FieldKind::kMemo:
        s.integer = static_cast<std::int32_t>(GetFieldNumber(f.number));
        break;
      case FieldKind::kBoolean:
        s.flag = GetFieldBool(f.number);
        break;
    }
  }
}

void TTzDbf::FieldChanged(int index) {
  Enter("SetFieldValue", Keep::kInsert);
  const TzField& f = fields_[index];
  const FieldSlot& s = record_.slots[index];
  switch (f.kind) {
    case FieldKind::kText:
      tv::SetFieldText(f.number, s.text);
      break;
    case FieldKind::kDate: {
      // Always with a four-digit year: the engine reads it back whatever the century flag.
      std::string text = s.number == 0 ? EmptyDate() : DaysToDateText(s.number, true);
      if (text.empty()) {
        Notice("        Invalid date       ");
        text = EmptyDate();
      }
      tv::SetFieldText(f.number, text);
      break;
    }
    case FieldKind::kFloat:
      SetFieldNumber(f.number, s.number);
      break;
    case FieldKind::kInteger:
    case FieldKind::kMemo:
      SetFieldNumber(f.number, s.integer);
      break;
    case FieldKind::kBoolean:
      tv::SetFieldBool(f.number, s.flag);
      break;
  }
}

void TTzDbf::WriteChangedFields() {
  for (std::size_t i = 0; i < record_.slots.size(); ++i) {
    if (record_.slots[i].changed) FieldChanged(static_cast<int>(i));
  }
}

void TTzDbf::PositionEngine() {
  const WorkArea* area = CurrentTable();
  const std::int32_t rec = record_.recno;
  if (!area || !HasRecord() || rec < 1 || rec > area->rec_count || area->rec_no == rec) return;
  if (!tv::Go(rec)) return;
  at_begin_ = at_end_ = false;
  if (State() == DatasetState::kEdit || State() == DatasetState::kInsert) WriteChangedFields();
}

void TTzDbf::Resync() {
  DropEdit();
  at_begin_ = at_end_ = false;
  const WorkArea* area = CurrentTable();
  if (!area || area->rec_no < 1 || area->rec_no > area->rec_count || !tv::Skip(0)) {
    ClearBuffers();
    return;
  }
  TypedRecord rec;
  ReadEngineRecord(rec);
  ShowRecord(rec);
}

// ---- The cursor --------------------------------------------------------------------------

int TTzDbf::CursorSetToBegin() {
  Enter("TziSetToBegin");
  if (!tv::GoTop()) return LastCode();
  at_begin_ = true;
  at_end_ = false;
  return kCursorOk;
}

int TTzDbf::CursorSetToEnd() {
  Enter("TziSetToEnd");
  if (!tv::GoBottom()) return LastCode();
  at_end_ = true;
  at_begin_ = false;
  return kCursorOk;
}

int TTzDbf::CursorNext(TypedRecord& rec) {
  Enter("TziGetNextRecord");
  if (at_begin_) {
    if (!tv::Skip(0)) return LastCode();
    at_begin_ = false;
  } else if (!dEOF() && !tv::Skip(1)) {
    return LastCode();
  }
  if (dEOF()) {
    if (!dBOF() && !tv::Skip(-1)) return LastCode();
    at_end_ = true;
    return kCursorAtEnd;
  }
  ReadEngineRecord(rec);
  return kCursorOk;
}

int TTzDbf::CursorPrior(TypedRecord& rec) {
  Enter("TziGetPriorRecord");
  if (at_end_) {
    if (!tv::Skip(0)) return LastCode();
    at_end_ = false;
  } else if (!dBOF() && !tv::Skip(-1)) {
    return LastCode();
  }
  if (dBOF()) {
    if (!dEOF() && !tv::Skip(1)) return LastCode();
    at_begin_ = true;
    return kCursorAtBegin;
  }
  ReadEngineRecord(rec);
  return kCursorOk;
}

int TTzDbf::CursorInitRecord(TypedRecord& rec) {
  Enter("TziInitRecord");
  if (!ClearRecord()) return LastCode();
  if (!have_blank_) {
    ReadEngineRecord(blank_);
    have_blank_ = true;
  }
  rec = blank_;
  rec.recno = 0;
  insert_in_engine_ = true;
  return kCursorOk;
}

int TTzDbf::CursorPostEdit(TypedRecord& rec) {
  Enter("TziPostEdit");
  if (at_begin_) return kCursorAtBegin;
  if (at_end_) return kCursorAtEnd;
  WriteChangedFields();
  if (!Locked(OnRLockFailedOnPost, "Post", false) || !Replace()) return LastCode();
  ReadEngineRecord(rec);
  return kCursorOk;
}

int TTzDbf::CursorAppend(TypedRecord& rec) {
  const bool in_engine = insert_in_engine_;
  Enter("TziAppend");
  // Unless the engine's buffers still hold the record, it is set up again.
  if (!in_engine) {
    if (!ClearRecord()) return LastCode();
    WriteChangedFields();
  }
  if (!Locked(OnALockFailedOnInsert, "Insert", true) || !Append()) return LastCode();
  ReadEngineRecord(rec);
  return kCursorOk;
}

void TTzDbf::CursorDropChanges() {
  Enter("TziForceReread");
  tv::Skip(0);
}

bool TTzDbf::Locked(const LockFailedFn& event, const char* what, bool file_lock) {
  const WorkArea* area = CurrentTable();
  if (!area || area->exclusive) return true;
  for (;;) {
    if (file_lock ? FLock() : tv::RLock(record_.recno)) return true;
    bool retry = false;
    if (event)
      event(*this, retry);
    else
      Notice(std::string("Lock failed: ") + what);
    if (!retry) return false;
  }
}

}  // namespace tv
