// Record bytes, as the scan decodes them (dbf/dbf_file.cpp has the file):
//   OFFSET        SIZE    CONTENT
//   0             1       deletion flag: '*' deleted, ' ' not
//   field.offset  length  the field's bytes; for the kinds read here:
//                           L  one of T t Y y (true), anything else false
//                           N  blanks, an optional sign and digits, maybe a
//                              decimal point; only the integer part is taken
//                           M  the memo's first block, right-aligned decimal
//                              in 10 characters (blanks: no memo)
//                           C  text in the table's code page, blank-padded
#include "scan/record_scan.h"

#include <algorithm>
#include <cctype>

#include "codepage/codepage.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"
#include "memo/memoarea.h"

namespace tv {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

WorkArea* RecordScan::Area(const char* operation) const {
  WorkArea* area = area_ >= 1 && area_ <= kWorkAreaCount ? Eng().areas.slots[area_].get() : nullptr;
  if (!area)
    RaiseError(215,
               std::string("No database in use [") + operation + "]  WorkArea = " + std::to_string(area_));
  return area;
}

bool RecordScan::Open(int area, bool oem) {
  CloseMemo();
  area_ = area;
  oem_ = oem;
  recno_ = 0;
  record_.clear();
  WorkArea* a = Area("RecordScan");
  if (!a) return false;
  hides_deleted_ = a->ignore_deleted;
  return true;
}

bool RecordScan::TagOrder(const std::string& tag_name, std::vector<std::int32_t>& records) {
  records.clear();
  WorkArea* area = Area("RecordScan");
  if (!area) return false;
  const std::int32_t count = area->rec_count;
  if (tag_name.empty()) {
    records.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t n = 1; n <= count; ++n) records[static_cast<std::size_t>(n - 1)] = n;
    return true;
  }
  IndexArea* ix = IndexOf(*area);
  if (!ix) {
    RaiseNotOpen(area, "RecordScan(" + tag_name + ")");
    return false;
  }
  Tag* tag = ix->index.FindTag(tag_name);
  if (!tag) {
    RaiseError(220, "Invalid Index Order Specified: [RecordScan(" + tag_name + ")] (DBF=" + area->path + ")");
    return false;
  }
  const auto corrupted = [&] {
    RaiseError(222, "Index file corrupted. " + tag->where + " [RecordScan]");
    records.clear();
    tag->before_first = tag->after_last = true;
    return false;
  };
  records.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (Step step = ix->index.First(*tag); step != Step::kEnd; step = ix->index.Next(*tag)) {
    if (step == Step::kError) {
      records.clear();
      return false;
    }
    // A tag holds at most one entry per record: more means a loop in a
    // damaged file, which must not run on.
    if (tag->current_recno < 1 || tag->current_recno > static_cast<std::uint32_t>(count) ||
        records.size() >= static_cast<std::size_t>(count))
      return corrupted();
    records.push_back(static_cast<std::int32_t>(tag->current_recno));
  }
  // The area's record is where it was; its next move finds its entry again.
  tag->before_first = tag->after_last = true;
  return true;
}

int RecordScan::FieldNo(std::string_view name) const {
  const WorkArea* area = area_ >= 1 && area_ <= kWorkAreaCount ? Eng().areas.slots[area_].get() : nullptr;
  if (!area) return 0;
  for (std::size_t i = 0; i < area->info.fields.size(); ++i)
    if (SameName(area->info.fields[i].name, name)) return static_cast<int>(i) + 1;
  return 0;
}

bool RecordScan::Read(std::int32_t n) {
  WorkArea* area = Area("RecordScan");
  if (!area) return false;
  recno_ = 0;
  record_.clear();
  if (n < 1 || n > area->rec_count) {
    RaiseError(212, "Invalid record number = " + std::to_string(n) + " (" + area->path + ")  [RecordScan]");
    return false;
  }
  record_.resize(area->info.record_length);
  const ssize_t got = area->file.ReadAt(area->info.RecordOffset(n), record_.data(), record_.size());
  if (got < 0) {
    record_.clear();
    RaiseOsError("DBF: " + area->alias + " [RecordScan(" + std::to_string(n) + ")]");
    return false;
  }
  if (static_cast<std::size_t>(got) < record_.size()) {
    record_.clear();
    RaiseError(100, "DBF: " + area->alias + " [RecordScan(" + std::to_string(n) + ")]");
    return false;
  }
  recno_ = n;
  return true;
}

std::string_view RecordScan::Bytes(int field) const {
  const WorkArea* area = area_ >= 1 && area_ <= kWorkAreaCount ? Eng().areas.slots[area_].get() : nullptr;
  if (!area || record_.empty() || field < 1 || field > area->info.FieldCount()) return {};
  const FieldInfo& f = area->info.fields[static_cast<std::size_t>(field - 1)];
  // The field table was checked against the record length when the table opened.
  if (static_cast<std::size_t>(f.offset) + f.length > record_.size()) return {};
  return {reinterpret_cast<const char*>(record_.data()) + f.offset, f.length};
}

bool RecordScan::Logical(int field) const {
  const std::string_view b = Bytes(field);
  return !b.empty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y');
}

std::int64_t RecordScan::Integer(int field) const {
  const std::string_view b = Bytes(field);
  std::size_t i = 0;
  while (i < b.size() && b[i] == ' ') ++i;
  bool negative = false;
  if (i < b.size() && (b[i] == '-' || b[i] == '+')) negative = b[i++] == '-';
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < b.size() && b[i] >= '0' && b[i] <= '9' && digits < 18; ++i, ++digits)
    value = value * 10 + (b[i] - '0');
  if (digits == 0) return 0;
  if (i < b.size() && b[i] != '.' && b[i] != ' ') return 0;  // no number
  return negative ? -value : value;
}

std::string RecordScan::Text(int field) const {
  std::string text(Bytes(field));
  if (oem_) OemToAnsiInPlace(text.data(), text.size());
  return text;
}

bool RecordScan::OpenMemo(int field, bool as_stored) {
  CloseMemo();
  WorkArea* area = Area("RecordScan");
  if (!area) return false;
  MemoArea* memo = MemoOf(*area);
  const std::string_view ref = Bytes(field);
  if (!memo || !memo->file.IsOpen() || ref.empty()) {
    RaiseNoMemo(*area, "RecordScan");
    return false;
  }
  std::uint64_t block = 0;
  if (!ParseMemoRef(ref, block)) {
    RaiseError(1003, std::string(ref) + " " + memo->file.path() + " Record # " + std::to_string(recno_) +
                         " [RecordScan]");
    return false;
  }
  return memo_.OpenRead(memo->file, block, recno_, oem_ && !as_stored);
}

std::int64_t RecordScan::ReadMemo(char* out, std::size_t n) {
  return memo_.Read(out, n);
}

void RecordScan::CloseMemo() {
  if (memo_.IsOpen()) memo_.Destroy();
}

}  // namespace tv
