// Opening, selecting and closing work areas; field queries; locks.
#include "dbf/workarea.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "dbf/area_util.h"
#include "dbf/fieldbuf.h"
#include "dbf/open_mark.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

// Writes what is pending and releases the area's files; the area stays allocated.
bool CloseTable(WorkArea& area) {
  // Closes in a fixed order: the open batch, the index, the memo, the header, the journal, the
  // open mark, and last the table file.
  Engine& eng = Eng();
  bool ok = true;
  // An open batch is committed. Held records that cannot be written leave
  // the table, so that its header counts only records in the file.
  if (area.batch && !CommitBatchOn(area)) {
    // The dropped records stand at the end of the count: with rec_count 100 and held_count 5, the
    // header written below counts 95.
    area.rec_count -= area.held_count;
    area.held.clear();
    area.held_count = 0;
    ok = false;
  }
  // What the index or the memo fails to write here is in the error channel;
  // the table closes all the same, but keeps its open mark (dbf/open_mark.h):
  // the next session finds it as a crash would have left it.
  bool clean = ok;
  // A failed index or memo close clears only `clean`, so the table still closes but keeps its open
  // mark; `ok` stays true for this case.
  if (area.index && !area.index->Close()) clean = false;
  area.index.reset();
  area.locked_records.clear();
  area.lock = LockState::kNone;
  if (area.memo && !area.memo->Close()) clean = false;
  area.memo.reset();
  // The Peek/Poke cache matches on the area's address, so it is emptied when its owner closes.
  if (eng.areas.peek.owner == &area) eng.areas.peek = PeekCache{};
  // The header is rewritten only for a changed, writable table; kAppended tells WriteDbfHeader
  // that records were added.
  if (area.file.IsOpen() && area.change != ChangeState::kClean && !area.read_only) {
    int before = eng.errors.Code();
    if (!WriteDbfHeader(area.file, area.info, area.rec_count, area.change == ChangeState::kAppended)) {
      // A new code from WriteDbfHeader is raised again, now naming this file and alias; with no
      // code before or after, 31 is raised. An earlier code that stayed unchanged is left as it
      // is.
      if (eng.errors.Code() != before || before == 0)
        RaiseError(eng.errors.Code() ? eng.errors.Code() : 31,
                   "File:  " + area.path + " [CloseDbf(" + area.alias + ")]");
      ok = false;
    } else {
      // The count written is now taken as on disk, and the journal no longer holds a table write
      // that still waits for a flush.
      TableOnDisk(area);
    }
  }
  // The journal closes while the table file is still open, because its Retire may need to sync the
  // table first.
  if (area.file.IsOpen() && !CloseJournal(area)) ok = false;
  // The mark is cleared only when everything before succeeded, so any failure leaves the table
  // marked as a crash would.
  if (ok && clean && !ClearOpenMark(area)) ok = false;
  area.file.Close();
  return ok;
}

}  // namespace

WorkArea* CurrentTable() {
  WorkAreas& a = Eng().areas;
  // current can be any area number, even one holding no table; a value outside 1..33 gives
  // nullptr.
  if (a.current < 1 || a.current > kWorkAreaCount) return nullptr;
  return a.slots[a.current].get();
}

int CurrentArea() {
  return Eng().areas.current;
}

WorkArea* RequireTable(const std::string& op) {
  WorkArea* area = CurrentTable();
  if (!area) RaiseError(215, "No database in use [" + op + "]  WorkArea = " + std::to_string(CurrentArea()));
  return area;
}

int AreaOfAlias(const std::string& alias) {
  std::string want = AsciiUpper(alias);
  for (int i = 1; i <= kWorkAreaCount; ++i) {
    const auto& slot = Eng().areas.slots[i];
    // Aliases are stored upper-cased (OpenArea), so the comparison ignores letter case.
    if (slot && slot->alias == want) return i;
  }
  return 0;
}

bool Select(int area) {
  Eng().errors.ResetCode();
  WorkAreas& a = Eng().areas;
  // Any area 1..33 may be selected whether or not it holds a table.
  if (area >= 1 && area <= kWorkAreaCount) {
    a.current = area;
    return true;
  }
  if (area == 0) {
    for (int i = 1; i <= kWorkAreaCount; ++i) {
      if (!a.slots[i]) {
        a.current = i;
        return true;
      }
    }
    RaiseError(220, "No free workarea available [Select(0)]");
    return false;
  }
  RaiseError(220, "Invalid workarea selected = [Select(" + std::to_string(area) + ")]");
  return false;
}

bool CloseArea() {
  WorkAreas& a = Eng().areas;
  WorkArea* area = CurrentTable();
  if (!area) return true;
  bool ok = CloseTable(*area);
  // The slot is freed even when the close failed.
  a.slots[a.current].reset();
  return ok;
}

void CloseAllAreas() {
  WorkAreas& a = Eng().areas;
  // CloseArea acts on the current area, so each slot is made current in turn; the caller's
  // selection is restored, and close failures go only to the error channel.
  int keep = a.current;
  for (int i = 1; i <= kWorkAreaCount; ++i) {
    if (!a.slots[i]) continue;
    a.current = i;
    CloseArea();
  }
  a.current = keep;
}

bool BufferGiven(const unsigned char* field_buffer, std::size_t buffer_size, const std::string& shown) {
  // Pointer and size must come together: (nullptr, 0) and (buffer, n>0) pass, while (nullptr, 10)
  // or (buffer, 0) fail.
  if ((field_buffer == nullptr) == (buffer_size == 0)) return true;
  RaiseError(220, "Buffer is NIL or size is zero, attempting to open " + shown + " [USE]");
  return false;
}

bool OpenArea(const UseRequest& request, const std::string& shown) {
  Engine& eng = Eng();
  eng.errors.ResetCode();
  if (!BufferGiven(request.field_buffer, request.buffer_size, shown)) return false;
  if (request.path.empty()) {
    RaiseError(220, "No table file named [USE]");
    return false;
  }
  // The area is emptied before the open, so an open that fails leaves it empty.
  CloseArea();
  std::string path = FullPath(WithDbfExtension(request.path));
  std::string alias = request.alias.empty() ? std::filesystem::path(path).stem().string() : request.alias;
  alias = AsciiUpper(alias).substr(0, 64);
  // With multi_user off every table opens exclusively, whatever the request says.
  const bool exclusive = request.exclusive || !eng.dbf.multi_user;

  auto area = std::make_unique<WorkArea>();
  area->number = eng.areas.current;
  if (!OpenDbf(path, request.read_only, exclusive, area->file, area->info, area->rec_count,
               request.auto_fix_rec_count))
    return false;
  area->path = path;
  area->alias = alias;
  // A dBase II header has no open-mark byte, so such tables never report one.
  area->open_mark_found = !area->info.dbase2 && area->info.header[kOpenMarkOffset] != 0;
  area->exclusive = exclusive;
  area->read_only = request.read_only;
  area->oem = request.oem;
  // Recovery runs before GoTop below reads any record, so a rolled-back record is what the first
  // read sees.
  if (!OpenJournal(*area)) return false;
  area->record.assign(area->info.record_length, ' ');
  std::size_t needed = LayoutFieldBuffer(area->info);
  if (request.field_buffer) {
    // The caller's buffer must be exactly the layout's size, neither larger nor smaller.
    if (request.buffer_size != needed) {
      RaiseError(266, "Database record/buffer size mismatch: " + shown + " [USE()]" + "\n\r" +
                          "Record Size=" + std::to_string(needed) +
                          ", Buffer Size=" + std::to_string(request.buffer_size));
      return false;
    }
    area->field_buffer = request.field_buffer;
  } else {
    area->own_field_buffer.assign(needed, 0);
    area->field_buffer = area->own_field_buffer.data();
  }
  area->field_buffer_size = needed;
  // This check runs after the current area was closed, so reopening a table under the alias it
  // already had in this area succeeds; a clash with another area fails.
  if (AreaOfAlias(alias) != 0) {
    RaiseError(220, "Alias name \"" + alias + "\" already in use. [USE]");
    return false;
  }
  WorkArea& a = *area;
  // The area goes into its slot before GoTop and the memo open, which act on the current table; if
  // the memo open fails, the table stays in the slot.
  eng.areas.slots[eng.areas.current] = std::move(area);

  if (a.rec_count <= 0) {
    SetEmptyPosition(a);
  } else {
    GoTop();
  }
  if (a.info.has_memo) {
    int code_before = eng.errors.Code();
    a.memo = NewTableMemo(a);
    if (!a.memo->Open()) {
      // The memo's own new code is kept; 1019 is used when it set none.
      int code = eng.errors.Code() != code_before && eng.errors.Code() ? eng.errors.Code() : 1019;
      RaiseError(code, "Problem opening memo file [USE(" + shown + ",<@Buffer>," +
                           std::to_string(request.buffer_size) + ")]");
      return false;
    }
  }
  if (request.open_mark && !request.read_only && !SetOpenMark(a)) return false;
  // A failure that GoTop or the memo reported only through the error channel still makes the open
  // return false.
  return !eng.errors.Failed();
}

bool UseTable(const UseRequest& request) {
  // Messages name the open as the equivalent command would.
  std::string shown = request.path;
  if (request.exclusive) shown += " EXCLUSIVE";
  if (!request.alias.empty()) shown += " ALIAS " + request.alias;
  return OpenArea(request, shown);
}

// ---- Field queries ------------------------------------------------------------

namespace {
const FieldInfo* FieldAt(int field, const char* op) {
  WorkArea* area = RequireTable(op);
  if (!area) return nullptr;
  // Field numbers are 1-based: for a table of 5 fields, 0 and 6 are rejected.
  if (field < 1 || field > area->info.FieldCount()) {
    RaiseError(220, std::string("Invalid field number. [") + op + "(" + std::to_string(field) + ")]");
    return nullptr;
  }
  return &area->info.fields[field - 1];
}
}  // namespace

char FieldType(int field) {
  const FieldInfo* f = FieldAt(field, "FieldType");
  return f ? f->type : ' ';
}
int FieldLen(int field) {
  const FieldInfo* f = FieldAt(field, "FieldLen");
  return f ? f->length : 0;
}
int FieldDec(int field) {
  const FieldInfo* f = FieldAt(field, "FieldDec");
  return f ? f->decimals : 0;
}
std::string Field(int field) {
  const FieldInfo* f = FieldAt(field, "Field");
  return f ? f->name : std::string();
}
int FieldNo(const std::string& name) {
  WorkArea* area = RequireTable("FieldNo");
  if (!area) return 0;
  std::string want = AsciiUpper(TrimBlanks(name));
  for (int i = 0; i < area->info.FieldCount(); ++i) {
    if (area->info.fields[i].name == want) return i + 1;
  }
  return 0;
}
int FieldCount() {
  WorkArea* area = RequireTable("FieldCount");
  return area ? area->info.FieldCount() : 0;
}

// ---- Locks: exclusive tables only note the records --------------------------------

bool RLock(std::int32_t record) {
  WorkArea* area = RequireTable("RLock");
  if (!area) return false;
  // A record that is already noted is not added a second time.
  if (std::find(area->locked_records.begin(), area->locked_records.end(), record) ==
      area->locked_records.end())
    area->locked_records.push_back(record);
  // A record lock never replaces a file lock already held.
  if (area->lock == LockState::kNone) area->lock = LockState::kRecordLocked;
  return true;
}

bool FLock() {
  WorkArea* area = RequireTable("FLock");
  if (!area) return false;
  area->lock = LockState::kFileLocked;
  return true;
}

bool UnLock() {
  WorkArea* area = RequireTable("UnLock");
  if (!area) return false;
  area->locked_records.clear();
  area->lock = LockState::kNone;
  return true;
}

bool SetProductionIndexFlag(bool on) {
  WorkArea* area = RequireTable("SetProductionIndexFlag");
  if (!area || area->info.dbase2) return false;
  // Setting the flag to the value it already has changes nothing, so the header is not marked as
  // changed.
  if ((area->info.header[28] != 0) == on) return true;
  area->info.header[28] = on ? 1 : 0;
  // A kAppended state is kept as it is; the close writes the header in either state.
  if (area->change == ChangeState::kClean) area->change = ChangeState::kHeaderChanged;
  return true;
}

void SetOemFlag(bool on) {
  if (WorkArea* area = CurrentTable()) area->oem = on;
}

}  // namespace tv
