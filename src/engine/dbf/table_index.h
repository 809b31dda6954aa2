// The open index of a table, as the table commands see it. The index unit
// implements it (IndexArea, index/index_area.h) and attaches one to the work
// area when it opens an index file (SetIndexTo, ActivateTableIndex, and again
// after Reindex or AddIndexTag rebuilt it); the work area owns it until the
// index or the table closes.
//
// Record numbers are 1-based; "count + 1" means the tag has no (further)
// entry. The moves are asked only while Active() says a tag orders the table.
//
//   table command     method
//   GoTop / GoBottom  First / Last
//   Skip(+n)          Next, then AtEnd     (after-last at the end)
//   Skip(-n)          Prior, then AtBegin  (before-first at the start)
//   Replace           OldKeys before the write, NewKeys(false) after it
//   Append            NewKeys(true) after the write
//   FlushDbf          Sync, before the table's header (what changed reaches the disk)
//   BeginBatch        SetBatch(true)
//   CommitBatch       Sync, after the table's header; then SetBatch(false)
//   Pack              Rebuild, after the records are compacted
//   close             Close
//
// A move that starts from a record the table reached by record number (Go)
// first puts the tag on that record's entry.
#pragma once

#include <cstdint>

namespace tv {

class TableIndex {
 public:
  virtual ~TableIndex() = default;

  // Whether a tag orders the table (not the natural order).
  virtual bool Active() = 0;
  // The record of the first / last entry; count + 1 when the tag is empty.
  [[nodiscard]] virtual std::int32_t First() = 0;
  [[nodiscard]] virtual std::int32_t Last() = 0;
  // The record of the entry after / before the current record's. At an end
  // the tag stands after its last / before its first entry, which AtEnd /
  // AtBegin report.
  [[nodiscard]] virtual std::int32_t Next() = 0;
  [[nodiscard]] virtual std::int32_t Prior() = 0;
  virtual bool AtEnd() = 0;
  virtual bool AtBegin() = 0;
  // With the stored record in the buffers, before Replace writes it: puts the
  // order's tag on its entry and remembers every tag's key of it.
  [[nodiscard]] virtual bool OldKeys() = 0;
  // After the record is written: the new record's key into every tag
  // (`appended`), or the entries whose key changed since OldKeys moved.
  [[nodiscard]] virtual bool NewKeys(bool appended) = 0;
  // Writes out what the index holds back (blocks, anchors, header).
  [[nodiscard]] virtual bool Flush() = 0;
  // Flush, then the file's data to disk.
  [[nodiscard]] virtual bool Sync() = 0;
  // A batch of appends (BeginBatch, dbf/workarea.h): while on, NewKeys(true)
  // leaves the file's header to the next Flush and the order's tag to be
  // put on its entry again by the next move.
  virtual void SetBatch(bool on) = 0;
  // Writes what is pending and closes the file; the work area then drops it.
  [[nodiscard]] virtual bool Close() = 0;
  // After Pack, when records may have new numbers: rebuilds every tag and
  // reopens the file, so that the work area holds a new index object. When
  // the rebuild fails the file no longer fits the table: it is removed, the
  // production-index flag cleared, and the work area holds no index. Either
  // way this object is gone when the call returns.
  [[nodiscard]] virtual bool Rebuild() = 0;
};

}  // namespace tv
