// The table's memo and the memo streams on work areas. The memo field of a record:
//
//   OFFSET (in the record)  SIZE  CONTENT
//   field offset            10    first block of the memo, decimal text
//                                 right-aligned; blanks or 0 = no memo
#include "memo/memoarea.h"

#include <unistd.h>

#include "dbf/area_util.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"
#include "memo/memorenumber.h"
#include "memo/memotext.h"

namespace tv {

namespace {

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// The memo file beside a table. Its extension's case normally follows the
// table's; a file written with the other case is found too.
std::string FindMemoPath(const WorkArea& area) {
  std::string path = MemoPathForTable(area.path, area.info.version);
  if (Exists(path)) return path;
  for (const char* ext : {"DBT", "dbt", "FPT", "fpt"}) {
    std::string other = ReplaceExtension(path, ext);
    if ((ext[0] == 'F' || ext[0] == 'f') != (MemoKindForVersion(area.info.version) == MemoKind::kFoxPro))
      continue;
    if (Exists(other)) return other;
  }
  return path;
}

// The current area with a memo file, or nullptr after code 215 or 1019.
WorkArea* MemoTable(const char* operation, MemoArea** memo) {
  WorkArea* area = CurrentTable();
  if (!area) {
    RaiseError(215, std::string("No database in use [") + operation +
                        "]  WorkArea = " + std::to_string(CurrentArea()));
    return nullptr;
  }
  *memo = MemoOf(*area);
  if (!*memo) {
    RaiseNoMemo(*area, operation);
    return nullptr;
  }
  return area;
}

bool CheckMemoField(const WorkArea& area, int field, const char* operation) {
  if (field < 1 || field > area.info.FieldCount() || area.info.fields[field - 1].type != 'M') {
    RaiseError(220, std::string("Invalid field number. [") + operation + "(" + std::to_string(field) + ")]");
    return false;
  }
  return true;
}

// The block number in the record buffer's memo field.
bool BlockInRecord(const WorkArea& area, const MemoFile& file, int field, const char* operation,
                   std::uint64_t& block) {
  block = 0;
  if (area.rec_no < 1 || area.rec_no > area.rec_count) return true;  // empty or at the end
  const FieldInfo& f = area.info.fields[field - 1];
  if (static_cast<std::size_t>(f.offset) + f.length > area.record.size()) return true;
  std::string_view text(reinterpret_cast<const char*>(area.record.data()) + f.offset, f.length);
  if (!ParseMemoRef(text, block)) {
    RaiseError(1003, std::string(text) + " " + file.path() + " Record # " + std::to_string(area.rec_no) +
                         " [" + operation + "]");
    return false;
  }
  return true;
}

// Puts a block number into the current record's memo field, in the record
// buffer and the field buffer.
void SetBlockInRecord(WorkArea& area, int field, std::uint64_t block) {
  const FieldInfo& f = area.info.fields[field - 1];
  if (static_cast<std::size_t>(f.offset) + f.length <= area.record.size()) {
    std::string text = FormatMemoRef(block);
    text.resize(f.length, ' ');
    std::copy(text.begin(), text.end(), area.record.begin() + f.offset);
  }
  if (CurrentTable() == &area) SetFieldNumber(field, static_cast<double>(block));
}

bool OpenStream(int field, MemoMode mode, bool oem, const std::uint64_t* explicit_block) {
  Eng().errors.ResetCode();
  MemoArea* memo = nullptr;
  WorkArea* area = MemoTable("CreateBlobStream", &memo);
  if (!area || !CheckMemoField(*area, field, "CreateBlobStream")) return false;
  if (memo->stream.IsOpen()) memo->stream.Destroy();  // one stream per area
  memo->field = field;
  if (mode == MemoMode::kRead) {
    std::uint64_t block = 0;
    if (explicit_block)
      block = *explicit_block;
    else if (!BlockInRecord(*area, memo->file, field, "CreateBlobDescriptor", block))
      return false;
    return memo->stream.OpenRead(memo->file, block, area->rec_no, oem);
  }
  if (!BlockInRecord(*area, memo->file, field, "CreateBlobStream", memo->old_block)) memo->old_block = 0;
  Eng().errors.ResetCode();
  std::uint64_t block = 0;
  if (!memo->stream.OpenWrite(memo->file, oem, block)) return false;
  SetBlockInRecord(*area, field, block);
  return true;
}

MemoArea* CurrentMemo(const char* operation) {
  Eng().errors.ResetCode();
  MemoArea* memo = nullptr;
  if (!MemoTable(operation, &memo)) return nullptr;
  return memo;
}

}  // namespace

MemoArea* MemoOf(WorkArea& area) {
  auto* memo = static_cast<MemoArea*>(area.memo.get());
  return memo && memo->file.IsOpen() ? memo : nullptr;
}

void RaiseNoMemo(const WorkArea& area, const std::string& operation) {
  RaiseError(1019, area.alias + " No Memo Field [" + operation + "]");
}

bool MemoArea::Open() {
  if (file.IsOpen()) {
    RaiseError(1007, file.path() + " [USE]");
    return false;
  }
  if (!file.Open(FindMemoPath(table), table.info.version, table.exclusive, table.read_only)) return false;
  // A memo pack that ended before the table had all its new block numbers is
  // finished here. A read-only open leaves it to the next open for writing.
  if (!table.read_only && HasPackMark(file)) {
    const bool on_record = table.rec_no >= 1 && table.rec_no <= table.rec_count;
    if (!RenumberFromLayout(table, file) || (on_record && !ReadRecord(table, table.rec_no))) {
      file.Close();
      return false;
    }
  }
  return true;
}

bool MemoArea::Close() {
  bool ok = stream.Destroy();
  return file.Close() && ok;
}

bool MemoArea::TextLines(int field_number, std::vector<std::string>& lines) {
  lines.clear();
  if (!file.IsOpen()) {
    RaiseNoMemo(table, "Locate");
    return false;
  }
  if (!CheckMemoField(table, field_number, "Locate")) return false;
  std::uint64_t block = 0;
  if (!BlockInRecord(table, file, field_number, "Locate", block)) return false;
  // The text as stored: Locate compares it with a value already in the
  // file's code page.
  MemoStream s;
  if (!s.OpenRead(file, block, table.rec_no, false)) return false;
  std::string text, buf(kMemoChunk, '\0');
  for (;;) {
    std::int64_t got = s.Read(buf.data(), buf.size());
    if (got < 0) return false;
    if (got == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(got));
  }
  s.Destroy();
  lines = MemoTextLines(text);
  return true;
}

bool CreateBlobStream(int field, MemoMode mode, bool oem) {
  return OpenStream(field, mode, oem, nullptr);
}

bool CreateBlobStreamAt(int field, std::uint64_t block, bool oem) {
  return OpenStream(field, MemoMode::kRead, oem, &block);
}

std::int64_t ReadBlobStream(void* buffer, std::size_t count) {
  MemoArea* memo = CurrentMemo("ReadBlobStream");
  return memo ? memo->stream.Read(buffer, count) : -1;
}

std::int64_t WriteBlobStream(const void* data, std::size_t count) {
  MemoArea* memo = CurrentMemo("WriteBlobStream");
  return memo ? memo->stream.Write(data, count) : -1;
}

std::int64_t SeekBlobStream(std::int64_t offset, MemoSeek origin) {
  MemoArea* memo = CurrentMemo("SeekBlobStream");
  return memo ? memo->stream.Seek(offset, origin) : -1;
}

bool DestroyBlobStream(std::uint64_t* block) {
  if (block) *block = 0;
  MemoArea* memo = CurrentMemo("DestroyBlobStream");
  if (!memo) return false;
  if (!memo->stream.IsOpen()) return true;
  bool writing = memo->stream.mode() == MemoMode::kWrite;
  std::uint64_t written_block = memo->stream.block();
  bool failed = memo->stream.failed();
  bool kept = false;
  bool ok = memo->stream.Destroy(&kept);
  if (writing) {
    // Nothing written: the memo is empty. A failed write leaves the field as it was.
    if (!kept) written_block = failed || !ok ? memo->old_block : 0;
    SetBlockInRecord(*CurrentTable(), memo->field, written_block);
    if (block) *block = written_block;
  }
  return ok;
}

bool ReadMemoText(int field, bool oem, std::string& text) {
  text.clear();
  if (!CreateBlobStream(field, MemoMode::kRead, oem)) return false;
  std::string buf(kMemoChunk, '\0');
  for (;;) {
    std::int64_t got = ReadBlobStream(buf.data(), buf.size());
    if (got < 0) {
      DestroyBlobStream();
      return false;
    }
    if (got == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(got));
  }
  return DestroyBlobStream();
}

bool WriteMemoText(int field, bool oem, const std::string& text) {
  if (!CreateBlobStream(field, MemoMode::kWrite, oem)) return false;
  bool ok = WriteBlobStream(text.data(), text.size()) == static_cast<std::int64_t>(text.size());
  int code = Eng().errors.Code();
  std::string detail = Eng().errors.Detail();
  bool destroyed = DestroyBlobStream();
  if (!ok) Eng().errors.Raise(code, detail);  // keep the write's failure, not the destroy's reset
  return ok && destroyed;
}

}  // namespace tv
