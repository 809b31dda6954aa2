// Peek and Poke: one field's bytes straight from / into the file, through a
// cache of whole records (at most 65520 bytes) shared by all tables.
#include <cstring>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

// With a 100-byte record a fill holds 655 records (65520 / 100). A record longer than the cap
// still gets one.
constexpr std::size_t kPeekCacheBytes = 65520;

// Offset and length of field `field` (0 = deletion flag) inside a record.
bool FieldSpan(const WorkArea& area, int field, const char* op, std::int32_t record, std::size_t& at,
               std::size_t& len) {
  // Field 0 is the one-byte deletion flag at offset 0; other numbers must lie in 1..FieldCount.
  if (field == 0) {
    at = 0, len = 1;
    return true;
  }
  if (field < 0 || field > area.info.FieldCount()) {
    RaiseError(220, std::string("Invalid field number. [") + op + "(" + std::to_string(field) + "," +
                        std::to_string(record) + ")]");
    return false;
  }
  at = area.info.fields[field - 1].offset;
  len = area.info.fields[field - 1].length;
  return true;
}

// Makes the cache hold `record` of `area`; false with code 100 on a short read.
bool FillCache(WorkArea& area, std::int32_t record, int field) {
  PeekCache& c = Eng().areas.peek;
  // A hit needs the same area and a record inside the cached window. A fill for one table evicts
  // any other table's cache.
  if (c.owner == &area && record >= c.first && record < c.first + c.count) return true;
  // Held records are written first so the file read below sees them.
  if (!WriteHeldRecords(area)) return false;
  const std::size_t reclen = area.info.record_length;
  std::int32_t per = static_cast<std::int32_t>(std::max<std::size_t>(1, kPeekCacheBytes / reclen));
  std::int32_t n = std::min(per, area.rec_count - record + 1);
  c = PeekCache{};
  c.data.resize(static_cast<std::size_t>(n) * reclen);
  ssize_t got = area.file.ReadAt(area.info.RecordOffset(record), c.data.data(), c.data.size());
  // A short read keeps as many whole records as arrived. Fewer than one record empties the cache
  // and raises 100. Callers must pass a record within 1..rec_count.
  if (got < static_cast<ssize_t>(reclen)) {
    c = PeekCache{};
    RaiseError(
        100, "DBF: " + area.alias + " [Peek(" + std::to_string(field) + "," + std::to_string(record) + ")]");
    return false;
  }
  c.owner = &area;
  c.first = record;
  c.count = static_cast<std::int32_t>(static_cast<std::size_t>(got) / reclen);
  return true;
}

}  // namespace

std::string Peek(int field, std::int32_t record) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Peek");
  if (!area) return std::string();
  std::size_t at = 0, len = 0;
  if (!FieldSpan(*area, field, "Peek", record, at, len)) return std::string();
  // An out-of-range record yields an empty string with no error raised. The bytes returned are as
  // stored, with no OEM conversion.
  if (record < 1 || record > area->rec_count) return std::string();
  if (!FillCache(*area, record, field)) return std::string();
  const PeekCache& c = Eng().areas.peek;
  const unsigned char* rec =
      c.data.data() + static_cast<std::size_t>(record - c.first) * area->info.record_length;
  return std::string(reinterpret_cast<const char*>(rec + at), len);
}

bool Poke(int field, std::int32_t record, const std::string& text) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Poke");
  if (!area) return false;
  std::size_t at = 0, len = 0;
  if (!FieldSpan(*area, field, "Poke", record, at, len)) return false;
  if (record < 1 || record > area->rec_count) {
    RaiseError(212, "Invalid record number = " + std::to_string(record) + " (" + area->path + ")  [Poke]");
    return false;
  }
  // The text is cut or space-padded to the field length: "AB" in a 5-byte field becomes "AB   ".
  std::string bytes = text.substr(0, len);
  bytes.resize(len, ' ');
  if (!WriteHeldRecords(*area)) return false;
  if (!JournalInPlace(*area, record, area->info.RecordOffset(record) + at, bytes.data(), len,
                      ("Poke(" + std::to_string(field) + "," + std::to_string(record) + ")").c_str()))
    return false;
  if (!area->file.WriteAt(area->info.RecordOffset(record) + at, bytes.data(), len)) {
    RaiseOsError("DBF: " + area->alias + " [Poke(" + std::to_string(field) + "," + std::to_string(record) +
                 ")]");
    return false;
  }
  // The cached copy is patched so that a later Peek sees the new bytes without rereading.
  PeekCache& c = Eng().areas.peek;
  if (c.owner == area && record >= c.first && record < c.first + c.count)
    std::memcpy(c.data.data() + static_cast<std::size_t>(record - c.first) * area->info.record_length + at,
                bytes.data(), len);
  // Marking the area changed makes FlushDbf rewrite the header.
  MarkChanged(*area);
  return true;
}

}  // namespace tv
