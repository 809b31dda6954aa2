// Pack: removes the records marked deleted by moving the live ones down, then
// cuts the file, and lets the memo and index units follow.
#include <vector>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

bool Pack() {
  Engine& eng = Eng();
  eng.errors.ResetCode();
  WorkArea* area = RequireTable("Pack");
  if (!area) return false;
  if (area->rec_count <= 0) return true;
  const std::string failure = "Error packing " + area->path;
  if (!area->exclusive) {
    if (!area->file.LockExclusive()) {
      RaiseOsError(failure);
      return false;
    }
    area->exclusive = true;
  }
  if (eng.areas.peek.owner == area) eng.areas.peek = PeekCache{};

  const std::size_t reclen = area->info.record_length;
  const std::int32_t count = area->rec_count;
  const std::int32_t chunk = static_cast<std::int32_t>(std::max<std::size_t>(1, (1u << 20) / reclen));
  std::vector<unsigned char> buf(static_cast<std::size_t>(chunk) * reclen);
  std::int32_t kept = 0;
  std::int32_t write_at = 0;  // 0 until the first deleted record
  for (std::int32_t first = 1; first <= count; first += chunk) {
    std::int32_t n = std::min(chunk, count - first + 1);
    if (!area->file.ReadExactAt(area->info.RecordOffset(first), buf.data(),
                                static_cast<std::size_t>(n) * reclen)) {
      if (errno == 0)
        RaiseError(213, failure);
      else
        RaiseOsError(failure);
      return false;
    }
    for (std::int32_t k = 0; k < n; ++k) {
      const unsigned char* rec = buf.data() + static_cast<std::size_t>(k) * reclen;
      if (rec[0] == '*') {
        if (write_at == 0) write_at = first + k;
        continue;
      }
      ++kept;
      if (write_at != 0) {
        if (!area->file.WriteAt(area->info.RecordOffset(write_at), rec, reclen)) {
          RaiseOsError(failure);
          return false;
        }
        ++write_at;
      }
    }
  }
  if (!area->file.Truncate(area->info.RecordOffset(static_cast<std::int64_t>(kept) + 1))) {
    RaiseOsError(failure);
    return false;
  }
  area->rec_count = kept;
  area->change = ChangeState::kAppended;
  if (!WriteDbfHeader(area->file, area->info, kept, true)) return false;
  area->change = ChangeState::kClean;

  if (kept == 0) {
    SetEmptyPosition(*area);
  } else if (!ReadRecord(*area, 1)) {
    return false;
  }
  if (area->info.has_memo && eng.memo_hooks.pack && !eng.memo_hooks.pack(*area)) return false;
  if (area->index_ext && eng.index_hooks.rebuild && !eng.index_hooks.rebuild(*area)) return false;
  return true;
}

}  // namespace tv
