// The unfinished-pack mark of a memo file, and the repair of a table whose
// memo pack ended while the new block numbers were being written into it.
//
// PackMemoFile builds the new memo file with the mark set, renames it over
// the old one, writes the new numbers into the table and only then clears
// the mark. A memo file that still carries the mark when its table is opened
// is therefore one that PackMemoFile wrote, laid out in record order; the
// numbers its records must hold follow from that layout alone (see
// memorenumber.cpp), whatever mix of old and new numbers the table holds.
//
// Where the mark lies (bytes that are zero in every memo file we create):
//   kind      OFFSET  SIZE  CONTENT
//   dBASE IV  4       4     "TVPK" while a pack is unfinished, else zero
//   dBASE III 4       4     the same
//   FoxPro    8       4     the same
#pragma once

#include "memo/memofile.h"

namespace tv {

struct WorkArea;

// Sets (or clears) the mark; not flushed. Failure: path + " [" + operation + "]".
bool SetPackMark(MemoFile& file, bool on, const char* operation);
// Whether the file carries the mark.
bool HasPackMark(MemoFile& file);

// Writes into `area`'s table the block numbers that the layout of `memo` (a
// file PackMemoFile wrote) gives its memo fields, flushes the table and
// clears the mark. A layout that does not fit the table's memo fields
// changes nothing and fails with code 1003: path + " [RenumberMemo]".
bool RenumberFromLayout(WorkArea& area, MemoFile& memo);

}  // namespace tv
