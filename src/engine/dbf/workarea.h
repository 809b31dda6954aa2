// Work areas: the 33 numbered slots that each hold one open table, and the
// record-at-a-time commands that act on the current one.
//
// Every command acts on the current area (Eng().areas.current) and reports
// failures through the error channel; most return false on failure. A table
// reaches its memo file and its open index through the area's `memo` and
// `index` (dbf/table_memo.h, dbf/table_index.h).
//
// Record positions of an open area:
//
//   rec_no = 0          empty table (bof and eof both set)
//   rec_no = 1..count   on a record (bof/eof tell whether a move ran off an end)
//   rec_no = count + 1  past the last record (eof set, buffers blank)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/record_journal.h"
#include "dbf/table_index.h"
#include "dbf/table_memo.h"
#include "io/file.h"

namespace tv {

constexpr int kWorkAreaCount = 33;

enum class ChangeState { kClean, kHeaderChanged, kAppended };
enum class LockState { kNone, kFileLocked, kRecordLocked };

struct WorkArea {
  int number = 0;     // 1..33
  std::string path;   // full path of the table file
  std::string alias;  // upper case, at most 64 characters
  File file;
  TableInfo info;                     // header copy, field table, memo flag, date
  std::vector<unsigned char> record;  // raw record buffer; byte 0 is the deletion flag

  // The typed copy of the current record (see dbf/fieldbuf.h for its layout).
  // Points either into own_field_buffer or at the caller's buffer.
  unsigned char* field_buffer = nullptr;
  std::size_t field_buffer_size = 0;
  std::vector<unsigned char> own_field_buffer;

  std::int32_t rec_count = 0;
  std::int32_t durable_count = 0;  // records on disk as of the table's last flush (or its open)
  std::int32_t rec_no = 0;
  bool bof = true;
  bool eof = true;
  ChangeState change = ChangeState::kClean;

  bool exclusive = false;
  bool read_only = false;
  bool oem = false;             // records are stored in the OEM code page
  bool ignore_deleted = false;  // hide records marked deleted
  LockState lock = LockState::kNone;
  std::vector<std::int32_t> locked_records;

  // Locate/Continue: the last search, for Continue.
  bool has_locate = false;
  int locate_field = 0;  // 1-based
  bool locate_nocase = false, locate_exact = false, locate_contained = false;
  std::string locate_value;  // as compared (already OEM for OEM tables)

  std::unique_ptr<TableMemo> memo;    // set while open when the memo flag is set
  std::unique_ptr<TableIndex> index;  // set while an index is open
  RecordJournal journal;              // records rewritten in place (exclusive tables)

  // A batch of appends (BeginBatch .. CommitBatch): the records appended
  // last, rec_count - held_count + 1 .. rec_count, as stored, wait here
  // until the memos they refer to are on disk (dbf/batch.cpp).
  bool batch = false;
  std::vector<unsigned char> held;
  std::int32_t held_count = 0;

  // The open mark (dbf/open_mark.h): the header carried it when the table
  // was opened; this session set it and clears it at a clean close.
  bool open_mark_found = false;
  bool open_mark = false;
};

// Engine-wide table settings and their values in this system.
struct DbfSettings {
  unsigned char table_kind = 0x8B;  // version byte for a new table with memo
  int memo_block_size = 512;
  bool multi_user = true;  // tables without " EXCLUSIVE" open shared
  bool flush_after_every_write = false;
};

// Whole records of one table kept for Peek/Poke (at most 65520 bytes).
struct PeekCache {
  const WorkArea* owner = nullptr;
  std::int32_t first = 0;  // record number of data[0]; 0 when empty
  std::int32_t count = 0;
  std::vector<unsigned char> data;
};

struct WorkAreas {
  std::array<std::unique_ptr<WorkArea>, kWorkAreaCount + 1> slots;  // [0] unused
  int current = 1;
  PeekCache peek;
};

// Everything an open of a table asks for. The path is a file name and
// nothing else: blanks and words such as EXCLUSIVE or ALIAS in it are part of
// the name.
struct UseRequest {
  std::string path;        // taken as given (not trimmed); ".DBF" added when it has no extension
  bool exclusive = false;  // others denied; tables also open so when multi_user is off
  std::string alias;       // "" takes the file's base name; upper-cased, at most 64 characters
  bool read_only = false;
  bool auto_fix_rec_count = false;  // count from the file size, not the header
  bool oem = false;                 // translate records from/to the OEM code page
  // The caller's field buffer (exactly the size the table needs), or none for
  // one the area allocates.
  unsigned char* field_buffer = nullptr;
  std::size_t buffer_size = 0;
  // Set the open mark while the table is open (dbf/open_mark.h); only for a
  // table opened for writing.
  bool open_mark = false;
};

// What the text form of Use takes besides its command.
struct UseOptions {
  bool read_only = false;
  bool auto_fix_rec_count = false;  // count from the file size, not the header
  bool oem = false;                 // translate records from/to the OEM code page
};

// ---- Areas -------------------------------------------------------------------
// Opens a table into the current area (closing what it held first).
[[nodiscard]] bool UseTable(const UseRequest& request);
// The text form for xBase-style callers (dbf/use_command.cpp): parses
// "NAME [EXCLUSIVE] [ALIAS A]" into a request for UseTable; "" closes the
// current area. The option words are found anywhere in the text, so a file
// name holding one of them cannot be opened this way: use UseTable.
bool Use(const std::string& command, unsigned char* field_buffer = nullptr, std::size_t buffer_size = 0,
         const UseOptions& options = {});
// 1..33 makes an area current; 0 picks the lowest empty one.
bool Select(int area);
int CurrentArea();
// The current area's table, or nullptr (no error raised).
WorkArea* CurrentTable();
// Closes the current area (writes what is pending).
bool CloseArea();
// Closes every open area (engine teardown).
void CloseAllAreas();
// The number of the area holding `alias`, or 0.
int AreaOfAlias(const std::string& alias);

// ---- Records -----------------------------------------------------------------
bool ClearRecord();
bool GetDbfRecord(std::int32_t n);
bool PutDbfRecord(std::int32_t n);
bool Append();
bool Replace();
bool DeleteRec();
bool RecallRec();
bool FlushDbf();

// ---- Batches of appends ------------------------------------------------------
// A batch makes many appends to the current table one commit, the way an
// import loads entries: between BeginBatch and CommitBatch, Append writes
// complete records without flushing anything to disk. Memos are gathered
// and written in large pieces, the new records are held back in memory and
// written after the memos they refer to are on disk, and each tag's new
// keys wait, sorted, until the tag is next used (MdxIndex::AddPending).
// Every other command works as usual during a batch and sees the batch's
// records (a command that reads the table's file writes the held records
// first). The table must be open exclusively (else code 225).
//
// CommitBatch writes the rest and flushes to disk, in this order: the memo
// file, the records and the table's header with its record count, the
// index; then the batch ends. A crash before it returns leaves the table as
// the last commit left it, possibly with some of the batch's records (each
// with its memo). A commit that fails leaves the batch open; closing the
// table commits it, and drops from the table the held records that still
// cannot be written (their keys may stay in the index until the next pack
// or reindex, as those of a failed append do).
bool BeginBatch();
bool CommitBatch();
bool InBatch();

// ---- Navigation --------------------------------------------------------------
bool GoTop();
bool GoBottom();
bool Skip(std::int32_t n);
bool Go(std::int32_t n);
bool dEOF();
bool dBOF();
std::int32_t RecCount();
std::int32_t RecNo();
int RecSize();
bool Deleted();
// Previous setting returned.
bool SetIgnoreDel(bool on);
// After Append/DeleteRec/Replace: a current record that became invisible gives
// way to its successor, or to its predecessor when it was the last.
void AfterChange();
// Whether record buffer contents are visible (not hidden as deleted).
bool IsVisible(const WorkArea& area);

// ---- Pack, Locate ------------------------------------------------------------
bool Pack();
// `value` as text: for a date field a date text, for a numeric field the
// number, for a logical "T"/"F"; memo fields are searched line by line through
// the memo unit. True when found (the record is current); else at the end.
bool Locate(const std::string& field_spec, const std::string& value);
bool Locate(const std::string& field_spec, double value);
bool Continue();

// ---- Raw field access ----------------------------------------------------------
// Field 0 is the deletion flag. Empty text for a record outside 1..count.
std::string Peek(int field, std::int32_t record);
bool Poke(int field, std::int32_t record, const std::string& text);

// ---- Field queries ------------------------------------------------------------
char FieldType(int field);
int FieldLen(int field);
int FieldDec(int field);
std::string Field(int field);          // name
int FieldNo(const std::string& name);  // 0 when absent
int FieldCount();

// ---- Locks (exclusive tables need none) ----------------------------------------
bool RLock(std::int32_t record);
bool FLock();
bool UnLock();

// The production-index flag (header byte 28) of the current table.
bool SetProductionIndexFlag(bool on);
// The OEM flag of the current table (the component sets it before each command).
void SetOemFlag(bool on);

}  // namespace tv
