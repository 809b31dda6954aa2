// Helpers shared by the work-area sources (not part of the public interface).
#pragma once

#include <cstdint>
#include <string>

#include "dbf/workarea.h"

namespace tv {

// The current area's table; raises code 215 (naming `op`) when none is open.
WorkArea* RequireTable(const std::string& op);

// Blank record buffer and field buffer (deletion flag clear).
void BlankBuffers(WorkArea& area);
// Empty table: blank buffers, record 0, both flags.
void SetEmptyPosition(WorkArea& area);
// Past the last record: blank buffers, record count + 1, end flag.
void SetEofPosition(WorkArea& area);
// Marks a record rewrite (header-changed unless already appended).
void MarkChanged(WorkArea& area);

// Reads record n (1..count) into the record buffer, translated from OEM, and
// refreshes the field buffer; raises the GetDbfRecord errors.
bool ReadRecord(WorkArea& area, std::int32_t n);

}  // namespace tv
