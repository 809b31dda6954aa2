// The memo file of an open table, as the table commands see it. The memo unit
// implements it (MemoArea, memo/memoarea.h); the engine attaches one to every
// table that Use opens with its memo flag set (NewTableMemo, engine.h), and
// the work area owns it until the table closes.
//
//   table command   method
//   Use             Open, right after the table (a failure fails the Use)
//   Pack            Pack, after the records are compacted
//   Locate          TextLines, on a memo field of the record in the buffer
//   BeginBatch      SetBatch(true)
//   a batch's records reach the table      Flush, before them
//   CommitBatch     Flush, then SetBatch(false)
//   close           Close
//
// A memo whose file could not be opened (or reopened after a pack) stays
// attached with its file closed; its methods then fail with code 1019.
#pragma once

#include <string>
#include <vector>

namespace tv {

class TableMemo {
 public:
  virtual ~TableMemo() = default;

  // Opens the memo file beside the table and completes a memo pack that
  // ended before the table had all its new block numbers.
  [[nodiscard]] virtual bool Open() = 0;
  // Ends the memo stream and closes the file.
  [[nodiscard]] virtual bool Close() = 0;
  // Rewrites the memo file so that it holds only the memos records refer to.
  [[nodiscard]] virtual bool Pack() = 0;
  // The memo of the record buffer's field `field` (1-based) as lines, its
  // bytes as stored.
  [[nodiscard]] virtual bool TextLines(int field, std::vector<std::string>& lines) = 0;
  // A batch of appends (BeginBatch, dbf/workarea.h): while on, new memos
  // are gathered and written a large piece at a time, none is flushed to
  // disk by itself, and the header's next-free field waits for Flush.
  virtual void SetBatch(bool on) = 0;
  // Writes what the batch holds back and flushes the file to disk.
  [[nodiscard]] virtual bool Flush() = 0;
};

}  // namespace tv
