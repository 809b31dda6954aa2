// The journal of records rewritten in place. A record that is on disk and is
// written over where it stands (Replace, Poke) can be torn by a power cut:
// the disk may keep some of its pages new and some old, and then neither
// version is left. Before such a write the bytes it replaces, and the bytes
// it writes, go to a file beside the table ("tips.dbf" -> "tips.dbf.journal"),
// which is flushed to disk; the table write follows. Opening the table puts
// the old bytes back when the table holds neither version there.
//
//   OFFSET     SIZE  CONTENT
//   0          4     "TVJ1"
//   4          8     where the bytes stand in the table, LE64
//   12         4     their count n, LE32
//   16         n     the bytes before the write
//   16 + n     n     the bytes written
//   16 + 2n    4     CRC-32 of everything before it, LE32
//
// A journal whose checksum fails was torn while it was written, before the
// table was touched: it is ignored. An entry stays in the file after its
// table write reached the disk, and costs nothing there, as long as the table
// holds the written bytes at its place: a rollback finds them and leaves
// them. Whatever else is about to change those bytes (a deletion flag, a
// pack, new memo numbers) retires the entry first, for good (Retire), and so
// does the close, which removes the file.
//
// Nothing else of a replace is written in place: a memo is always written
// as new blocks at the memo file's end, flushed before the record refers to
// them, so the old record's memo stays whole; the index is rebuilt by the
// pack every start runs.
//
// Only a table held exclusively is journalled and recovered: another program
// may be writing a shared one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/file.h"

namespace tv {

class RecordJournal {
 public:
  // The journal's name for a table file.
  static std::string PathFor(const std::string& table_path);

  // At the table's open: the journal it will use (made at its first entry).
  void Attach(const std::string& table_path);

  // Before `n` bytes at `offset` of `table` are written over with `bytes`:
  // the entry goes to the journal, which is flushed to disk. An earlier entry
  // whose table write may not be on disk yet is put there first (table.Sync).
  // Writing what is there already needs no entry. False with errno set.
  bool Keep(File& table, std::uint64_t offset, const void* bytes, std::size_t n);
  // The table's file was flushed to disk: the entry's write is there.
  void TableSynced() { pending_ = false; }
  // The entry leaves the journal for good (the file is emptied and flushed),
  // after its table write is put on disk. False with errno set.
  bool Retire(File& table);
  // Retire, then remove the file. A failure leaves the file for the next
  // open to recover from.
  bool Close(File& table);

  enum class Recovery { kNone, kKept, kRolledBack, kFailed };
  // At the open of a table held exclusively for writing: an intact entry
  // whose place in `table` holds neither its old nor its new bytes is rolled
  // back (and the table flushed); the journal is then emptied and removed.
  // kKept: an entry was there and the table held one of its versions;
  // kFailed: errno set.
  static Recovery Recover(const std::string& table_path, File& table);

 private:
  std::string path_;
  File file_;
  bool live_ = false;     // the file holds an entry
  bool pending_ = false;  // the entry's table write may not be on disk yet
};

}  // namespace tv
