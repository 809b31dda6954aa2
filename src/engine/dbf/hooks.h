// The points where the memo unit and the index unit attach to a work area.
// A unit installs its hooks into the engine (Eng().memo_hooks,
// Eng().index_hooks); an empty hook is simply not called. A unit keeps its
// per-table state in the work area's extension slot for it.
#pragma once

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

// Filled in by the index unit; see dbf/workarea.h for where each is called.
struct IndexHooks;

}  // namespace tv
