// The statistics of the entry table: rows, folders, tips by kind and orphaned
// entries, with the health of its files (storage_survey.h), all from one pass
// over the records that leaves the table where it was.
//
// Only the records the table shows count: a deleted record is neither
// counted nor a parent, so an entry whose parent's record is deleted is
// orphaned. A record marked both folder and tip counts as both, so the
// total can exceed the rows.
#pragma once

#include <cstdint>

#include "scan/storage_survey.h"

namespace tv {

class TTzDbf;

struct EntryStatistics {
  std::int32_t rows = 0;  // the table's record count, deleted records included
  std::int32_t folders = 0;
  std::int32_t tips = 0;
  std::int32_t html_tips = 0;
  std::int32_t text_tips = 0;
  std::int32_t orphans = 0;  // parentid not 0 and no shown record of that node id
  std::int32_t Total() const { return folders + html_tips + text_tips; }
  StorageHealth health;
};

// Counts over the open entry table. False when the table cannot be read (the
// error channel says why).
bool CountEntries(TTzDbf& table, EntryStatistics& stats);

}  // namespace tv
