/*
 * Writes the one-byte open mark at header offset 14 and flushes each write, keeping the area's
 * header copy in step. The open_mark flag records whether this area set the mark, and only then is
 * it cleared.
 */
#include "dbf/open_mark.h"

#include "errors/errors.h"

namespace tv {
namespace {

bool WriteMark(WorkArea& area, unsigned char value, const char* op) {
  // For dBASE II, read-only or unopened files nothing is written, and this counts as success.
  if (area.info.dbase2 || area.read_only || !area.file.IsOpen()) return true;
  if (!area.file.WriteAt(kOpenMarkOffset, &value, 1) || !area.file.Sync()) {
    RaiseOsError("File:  " + area.path + " [" + op + "]");
    return false;
  }
  area.info.header[kOpenMarkOffset] = value;
  return true;
}

}  // namespace

bool OpenMarkFound(const WorkArea& area) {
  return !area.info.dbase2 && area.open_mark_found;
}

bool SetOpenMark(WorkArea& area) {
  if (!WriteMark(area, 1, "SetOpenMark")) return false;
  area.open_mark = !area.info.dbase2 && !area.read_only;
  return true;
}

bool ClearOpenMark(WorkArea& area) {
  if (!area.open_mark) return true;
  if (!WriteMark(area, 0, "ClearOpenMark")) return false;
  area.open_mark = false;
  return true;
}

}  // namespace tv
