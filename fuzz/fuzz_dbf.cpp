// Opens arbitrary bytes as a table and reads every record and field, in both
// natural and hidden-deleted order, then packs a copy.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"

namespace {

std::string TablePath() {
  // The path is built once per process from its id and reused for every input.
  static const std::string path = "/dev/shm/fuzz_dbf_" + std::to_string(getpid()) + ".dbf";
  return path;
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Zero bytes skips fwrite but still counts as written; a failed close also makes the write fail.
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void ReadEverything() {
  int fields = tv::FieldCount();
  // At most 2000 records are read. Field 0 goes only to Peek; the text and number getters get
  // fields 1 to fields.
  for (std::int32_t n = 1; n <= tv::RecCount() && n <= 2000; ++n) {
    if (!tv::Go(n)) break;
    for (int f = 0; f <= fields; ++f) {
      (void)tv::Peek(f, n);
      if (f > 0) {
        (void)tv::GetFieldText(f);
        (void)tv::GetFieldNumber(f);
      }
    }
  }
  // A second walk runs with SetIgnoreDel(true), then moves from the bottom and runs a Locate on
  // the first field.
  tv::SetIgnoreDel(true);
  tv::GoTop();
  for (int i = 0; i < 2000 && !tv::dEOF(); ++i) tv::Skip(1);
  tv::GoBottom();
  tv::Skip(-3);
  if (fields > 0) tv::Locate(tv::Field(1) + " NOCASE CONTAINED", std::string("a"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::ScopedEngine engine;
  tv::Eng().errors.SetReportAtOnce(false);
  const std::string path = TablePath();
  if (!WriteAll(path, data, size)) return 0;
  // The first pass opens read-only without fixing the record count. The second opens writable with
  // the fix and OEM on, and only that pass deletes record 1 and packs, if at most 2000 records
  // remain.
  for (bool fix : {false, true}) {
    tv::UseOptions options;
    options.read_only = !fix;
    options.auto_fix_rec_count = fix;
    options.oem = fix;
    if (tv::Use(path + " EXCLUSIVE", nullptr, 0, options)) {
      ReadEverything();
      if (fix && tv::RecCount() <= 2000) {
        tv::Go(1);
        tv::DeleteRec();
        tv::Pack();
      }
    }
    // Areas are closed after each pass, even when Use failed.
    tv::CloseAllAreas();
  }
  unlink(path.c_str());
  return 0;
}
