// StorageSurvey: the health of an open table's files, taken in one pass over
// its records: how many records are marked deleted, how much of the memo file
// no record refers to, and whether the open index agrees with the table (the
// check `tvdbf check` runs, index/index_ops.h CheckIndex).
//
// The pass reads every record straight from the file (RecordScan), deleted
// ones too, and hands each to the caller's visitor before going on, so that a
// caller counting its own figures shares the one pass. Like RecordScan it
// never moves the work area: its record, buffers and pending state stay; the
// tags' places are put right by the next table move.
//
// Memo slack is counted in whole blocks: a block belongs to a memo when it
// lies between the memo's first block and the end of its stored length
// (block header included). Every other block after the file's header is
// slack, the file's last block counting only the bytes it has. A memo of a
// dBASE III file has no stored length; its blocks up to the next memo's first
// block (or the end of the file) count as its own.
//
// Errors go through the error channel: those of RecordScan and of
// CheckIndex. A memo field pointing at a block the file does not hold is
// counted (memo_bad_refs), not an error: the survey goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class RecordScan;

struct StorageHealth {
  std::int32_t records = 0;  // in the file, deleted ones included
  std::int32_t deleted = 0;  // marked deleted
  bool has_memo = false;     // the table has a memo file open
  std::uint64_t memo_bytes = 0;
  std::uint64_t memo_slack = 0;    // bytes of the memo file no record refers to
  std::int32_t memo_bad_refs = 0;  // memo fields pointing outside the file or at a bad block
  enum class Index { kAgrees, kDisagrees, kNone } index = Index::kNone;
  std::vector<std::string> index_problems;  // CheckIndex's lines when it disagrees
};

// Surveys the table open in work area `area` (1..33); `oem` as for
// RecordScan::Open. `visit`, when given, sees each record after it is read
// (the scan is positioned on it) and may read its fields and memos; it
// returns false when one of its reads failed, which ends the survey with that
// error.
bool SurveyStorage(int area, bool oem, StorageHealth& health,
                   const std::function<bool(RecordScan&)>& visit = {});

}  // namespace tv
