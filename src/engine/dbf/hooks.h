// The points where the memo unit and the index unit attach to a work area.
// A unit installs its hooks into the engine (Eng().memo_hooks,
// Eng().index_hooks); an empty hook is simply not called. A unit keeps its
// per-table state in the work area's extension slot for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

struct WorkArea;

// Per-table state that a unit hangs on a work area (memo file, open index).
struct AreaExtension {
  virtual ~AreaExtension() = default;
};

struct MemoHooks {
  // By Use, after the table is open, when its memo flag is set. A failure is
  // reported through the error channel; the table stays open without memo file.
  std::function<bool(WorkArea&)> open;
  // By close, when the memo flag is set.
  std::function<void(WorkArea&)> close;
  // By Pack, after the table is compacted, when the memo flag is set.
  std::function<bool(WorkArea&)> pack;
  // By Locate on a memo field: the memo of the current record's field
  // (1-based field number) as lines.
  std::function<bool(WorkArea&, int field, std::vector<std::string>& lines)> text_lines;
};

// By CreateDbf when the field list holds a memo-type field: creates the empty
// memo file `path` (table base name + ".DBT"/".FPT") of the given table kind
// (version byte) and block size; `operation` names the caller in messages.
using MemoCreateHook = std::function<bool(const std::string& path, unsigned char table_kind, int block_size,
                                          const std::string& operation)>;

// Filled in by the index unit. Navigation asks them only while `active` says an
// index order is current; record numbers are 1-based, and "count + 1" means the
// tag has no (further) entry.
struct IndexHooks {
  // Whether an index order (a current tag) is set on this table.
  std::function<bool(WorkArea&)> active;
  // First / last entry of the current order (GoTop, GoBottom, Skip past an end).
  std::function<std::int32_t(WorkArea&)> first;
  std::function<std::int32_t(WorkArea&)> last;
  // Next / previous entry (Skip); at an end the tag sets its at-end /
  // at-beginning state, which at_end / at_begin report.
  std::function<std::int32_t(WorkArea&)> next;
  std::function<std::int32_t(WorkArea&)> prior;
  std::function<bool(WorkArea&)> at_end;
  std::function<bool(WorkArea&)> at_begin;
  // By Replace, before the write, with the stored record in the record buffer:
  // remember every tag's key of the current record (SyncIndex + old keys).
  std::function<bool(WorkArea&)> old_keys;
  // By Replace after the write (CompareKeys, appended = false) and by Append
  // after the new record is written (AppendNewKey, appended = true).
  std::function<bool(WorkArea&, bool appended)> new_keys;
  // By FlushDbf, before the table: writes out what the index holds back.
  std::function<bool(WorkArea&)> flush;
  // By close, when index_ext is set.
  std::function<void(WorkArea&)> close;
  // By Pack, when index_ext is set (Reindex).
  std::function<bool(WorkArea&)> rebuild;
};

}  // namespace tv
