// The few index operations the table component needs, on the table of the
// current work area. The component reaches the index unit only through these
// (implemented over index/index_ops.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tv {

// When the production index is built at open.
enum class TCreateIndex { ciNotFound, ciAlways, ciVerifyHeader, ciNever };

struct IndexActivation {
  // Two lines per tag: "NAME,D,U,key expression", then the FOR condition.
  std::vector<std::string> index_list;
  TCreateIndex mode = TCreateIndex::ciNotFound;
  bool show_progress = true;
  // Before a build, with the index path; setting `cancel` leaves the table
  // without an index.
  std::function<void(const std::string& path, bool& cancel)> before_make;
  std::function<void(const std::string& path)> after_make;
  // While a build runs (only with show_progress): "Indexing <path>..." and
  // how far the current tag is, 0..100.
  std::function<void(const std::string& title, int percent)> progress;
};

// With tags listed: sets the table's production-index flag and opens,
// verifies or builds its index by the mode. With none: opens the existing
// index when the table's header says it has one. False (with the engine
// error) when the index cannot be had.
bool ActivateIndex(const IndexActivation& activation);
// Makes a tag (at most 10 characters, any letter case) the table's order; ""
// selects natural order.
bool IndexSetOrderToTag(const std::string& name);
// The current tag's name, "" in natural order (or without an index).
std::string IndexCurrentTag();
// Seeks `key` in the current tag; `exact` pads a character key to the full key
// length for this one seek. True when the seek ran (`found` tells the result;
// not found leaves the table past its end); false on an error, table unmoved.
bool IndexFind(const std::string& key, bool exact, bool& found);
// Rebuilds every tag of the open index and keeps the current order.
bool IndexReindex();

}  // namespace tv
