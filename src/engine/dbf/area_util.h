// Helpers shared by the work-area sources (not part of the public interface).
#pragma once

#include <cstdint>
#include <string>

#include "dbf/workarea.h"

namespace tv {

// Opens `request` into the current area; `shown` names the open in error
// messages (the command text for Use).
bool OpenArea(const UseRequest& request, const std::string& shown);
// A field buffer and its size come together or not at all (else code 220).
bool BufferGiven(const unsigned char* field_buffer, std::size_t buffer_size, const std::string& shown);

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

// A batch's held records (dbf/batch.cpp). The stored bytes of record n when
// the batch holds it back, else nullptr.
unsigned char* HeldRecord(WorkArea& area, std::int32_t n);
// Holds the record buffer's stored bytes back as record rec_count + 1 (the
// caller counts it); writes the held records first when they fill the
// batch's memory.
bool HoldRecord(WorkArea& area, const unsigned char* stored);
// Writes the held records into the file, after the memo file's flush to
// disk. Every command that reads or changes the table's file but through
// ReadRecord and PutDbfRecord calls this first.
bool WriteHeldRecords(WorkArea& area);
// Commits the area's batch (see CommitBatch) and ends it; on a failure the
// batch stays open.
bool CommitBatchOn(WorkArea& area);

// The journal of records rewritten in place (dbf/record_journal.h). Before
// `n` bytes of record `rec` at `offset` are written over with `bytes`: a
// record that is on disk in a table held exclusively keeps its bytes in the
// journal. Raises the error naming `op` when that fails.
bool JournalInPlace(WorkArea& area, std::int32_t rec, std::uint64_t offset, const void* bytes, std::size_t n,
                    const char* op);
// Before the table's bytes change other than through JournalInPlace (a
// deletion flag, a pack, new memo numbers): the journal's entry goes for good.
bool RetireJournal(WorkArea& area, const char* op);
// The table's file, with its header counting rec_count records, was flushed
// to disk.
void TableOnDisk(WorkArea& area);
// At the open, before any record is read: the area takes its journal, and a
// table held exclusively for writing is recovered from what a power cut left
// there. Raises the error when the journal cannot be read or the table put
// right.
bool OpenJournal(WorkArea& area);
// At the close, after the table's header: the journal's entry goes for good
// and so does its file (left for the next open when the table could not be
// flushed). Raises the error on a failure.
bool CloseJournal(WorkArea& area);

// Names and command words: ASCII letters upper-cased; blanks and control
// characters trimmed from both ends.
inline std::string AsciiUpper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

inline std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

}  // namespace tv
