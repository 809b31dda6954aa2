// The open mark: a table this program holds open for writing carries byte 14
// of its header (dBASE IV's incomplete-transaction flag) set, from the moment
// it is opened until it is closed cleanly. A table found with the byte set
// was left by a session that ended without closing it (a crash, a kill, a
// power cut): whatever that session was writing may be half done.
//
//   OFFSET  SIZE  CONTENT
//   14      1     0x01 while a session holds the table, 0x00 otherwise
//
// Only callers that ask for it set the mark (UseRequest::open_mark); other
// dBASE programs read a table with the byte set as any other (it concerns
// their transactions, and they leave it as they find it). dBASE II tables
// have no such byte and never carry the mark.
#pragma once

#include "dbf/workarea.h"

namespace tv {

inline constexpr int kOpenMarkOffset = 14;

// Whether the table's header, as read when it was opened, carried the mark.
bool OpenMarkFound(const WorkArea& area);
// Sets the mark on disk (flushed) and in the area's header copy, so that
// every later header write keeps it. The area must be open for writing.
bool SetOpenMark(WorkArea& area);
// Clears the mark on disk (flushed); the table is closed cleanly.
bool ClearOpenMark(WorkArea& area);

}  // namespace tv
