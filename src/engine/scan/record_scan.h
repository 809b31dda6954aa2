// RecordScan: reading many records of an open table, and their memos, for a
// search. A table command reads a whole record into the work area and its
// typed copy, and a memo field into one string; a search over every record
// needs a few fields of each and looks at each memo once. So the scan reads
// the record bytes straight from the table file (through its read-ahead),
// decodes only the fields asked for, and hands a memo out in pieces into a
// buffer the caller keeps: no memo and no part of the memo file is kept
// beyond the piece asked for.
//
// The scan never moves the work area: its record, buffers and pending state
// stay as they were. Walking a tag for TagOrder moves only the tag's own
// place, which the next table move puts right again (the tag finds the
// area's record by its key).
//
// Errors go through the error channel like every engine command:
//   no table open in the area          code 215 "No table in use [RecordScan]"
//   a record cut short in the file     code 100 "DBF: <alias> [RecordScan(<n>)]"
//   a record number out of range       code 212
//   a tag unknown to the open index    code 240 "Tag not found: <tag> [RecordScan]"
//   a damaged tag (entries out of range, more entries than records)
//                                      code 222 "Index file corrupted. ..."
//   memo errors                        as the memo stream reports them
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memo/memostream.h"

namespace tv {

struct WorkArea;

class RecordScan {
 public:
  // On the table open in work area `area` (1..33). `oem`: its records and
  // memos are stored in the OEM code page (the table component's language).
  bool Open(int area, bool oem);

  // The record numbers of the table in the order of tag `tag`, deleted
  // records included; "" gives record order. Fails for a tag the open index
  // does not have, and for a damaged tag.
  bool TagOrder(const std::string& tag, std::vector<std::int32_t>& records);

  // A field's number (1-based) by name, any letter case; 0 when absent.
  int FieldNo(std::string_view name) const;

  // Reads record n into the scan's record buffer.
  bool Read(std::int32_t n);
  std::int32_t RecNo() const { return recno_; }
  // The record is marked deleted.
  bool Deleted() const { return !record_.empty() && record_[0] == '*'; }
  // The table hides deleted records (its SetIgnoreDel / HideDeletedRecs).
  bool HidesDeleted() const { return hides_deleted_; }

  // Fields of the record read last. Out-of-range field numbers give an empty
  // or false value.
  std::string_view Bytes(int field) const;  // as stored
  bool Logical(int field) const;            // T t Y y
  // A numeric field's integer part; 0 for blanks or anything not a number.
  std::int64_t Integer(int field) const;
  // A character field in the program's code page (not trimmed).
  std::string Text(int field) const;

  // Opens a read stream on the memo of memo field `field` of the record read
  // last. `as_stored`: the bytes as they are in the file, without the OEM
  // translation of the first chunk (see memo/memostream.h); a caller that
  // looks only for ASCII text gets the same answers from them, sooner.
  bool OpenMemo(int field, bool as_stored);
  // The memo's next piece, at most `n` bytes; 0 at its end, -1 on an error.
  // Reads of at least kMemoChunk bytes keep the memo's first chunk from being
  // read twice.
  std::int64_t ReadMemo(char* out, std::size_t n);
  void CloseMemo();

 private:
  WorkArea* Area(const char* operation) const;

  int area_ = 0;
  bool oem_ = false;
  bool hides_deleted_ = false;
  std::int32_t recno_ = 0;
  std::vector<unsigned char> record_;
  MemoStream memo_;
};

}  // namespace tv
