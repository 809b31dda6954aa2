// Index operations on the table of the current work area: opening the
// table's multiple-index file, building and rebuilding it, choosing the tag
// that orders the table, seeking keys, and the key upkeep that the record
// commands run through the table's index (dbf/table_index.h).
//
// The open index of a table lives in its work area (WorkArea::index).
// Every operation reports failures through the error channel; nothing throws.
//
// Where the current tag stands (see index/tag.h) follows the table:
//
//   SetIndexTo ---------> first visible entry of tag 1 (or both ends: empty)
//   SetOrderToTag/Set_Order_To --> the current record's entry (SyncIndex)
//   Find  ---------------> first visible entry >= key; not found: after-last
//   GoTop/GoBottom/Skip -> First/Last/Next/Prior through the table's index
//   Append/Replace ------> the record's new entry
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "index/mdx_index.h"

namespace tv {

// ---- Index lists -------------------------------------------------------------
// Two lines per tag: "NAME,D,U,key expression" ("T" means yes), then the FOR
// condition (empty when none). A missing last FOR line counts as empty.
std::vector<TagDef> ParseIndexList(const std::vector<std::string>& lines);
// The same form for tag definitions: "NAME,F,F,expr" and the FOR line.
std::vector<std::string> DescribeTags(const std::vector<TagDef>& tags);

// ---- Opening and closing -----------------------------------------------------
// The table's own index path: its path with the extension "MDX" (or the file
// of that name in another letter case when one exists).
std::string TableIndexPath(const std::string& table_path);

// Opens an index for the current table: "" is the table's own; a relative
// path is taken from the table's directory; no extension gets "MDX". Tag 1
// becomes the order and the table goes to its first visible record.
bool SetIndexTo(const std::string& path);
// Writes what is pending and closes the current table's index.
bool CloseIndex();
bool IndexIsOpen();
// The open index of the current table, or nullptr (tools and checks).
MdxIndex* OpenIndex();

// ---- Building ----------------------------------------------------------------
struct MakeIndexOptions {
  BuildOptions build;
  // Called while the tags are built: the title "Indexing <path>..." and how
  // far the current tag is, 0..100.
  std::function<void(const std::string& title, int percent)> progress;
};

// Builds a new index for the current table from `tags` into `path` ("" is
// the table's own). The new file is written under a temporary name in the
// same directory, flushed to disk and renamed over `path` only when every
// tag was built, so a failure or a crash leaves the previous file (or none).
// An index of the table open on that file is closed first.
bool MakeIndex(const std::vector<TagDef>& tags, const std::string& path,
               const MakeIndexOptions& options = {});
// AddIndexTag: adds one tag to the current table's open index (replacing a
// tag of that name). The file is rebuilt as by MakeIndex, so a failure
// leaves it as it was.
bool AddIndexTag(const TagDef& tag, const MakeIndexOptions& options = {});
// Rebuilds every tag of the current table's open index from its own
// definitions, reopens it and restores the current order by name.
bool Reindex();

// When the production index is built at open.
enum class IndexOpenMode { kNotFound, kAlways, kVerifyHeader, kNever };

struct IndexActivationOptions {
  std::vector<std::string> index_list;  // empty: open only when the table's header says so
  IndexOpenMode mode = IndexOpenMode::kNotFound;
  // Before a build, with the index path; `cancel` leaves the table without
  // an index and clears its production-index flag.
  std::function<void(const std::string& path, bool& cancel)> before_make;
  std::function<void(const std::string& path)> after_make;
  std::function<void(const std::string& title, int percent)> progress;
  BuildOptions build;
};

// Opens, verifies or builds the current table's production index.
bool ActivateTableIndex(const IndexActivationOptions& options);

// ---- Order -------------------------------------------------------------------
// Makes the named tag the order ("" selects natural order).
bool SetOrderToTag(const std::string& name);
// The same by number, 0 (natural order) to the tag count.
bool Set_Order_To(int number);
// The current tag's name / number; "" and 0 in natural order.
std::string CurrentTag();
int CurrentOrder();

// ---- Seeking -----------------------------------------------------------------
// Seeks `text` in the current tag and moves the table: to the first visible
// record with the key, or past its end when there is none (with `near`, to
// the nearest following entry instead). `exact` pads a character key with
// blanks to the key length. True when the seek ran (`found` tells the
// result, also kept for Found()); false on an error, the table unmoved.
bool SeekText(const std::string& text, bool exact, bool& found, bool near = false);
// Find / FindExact: the found flag (false on an error too).
bool Find(const std::string& text);
bool FindExact(const std::string& text);
// The found flag of the last seek on the current table.
bool Found();

// A key as text for messages and listings: character keys as stored (right-
// trimmed), numbers in decimal, dates as YYYYMMDD ("" when empty).
std::string KeyText(const Tag& tag, const std::string& key);

// ---- Checking ----------------------------------------------------------------
// Verifies the current table's open index against its records: every node
// well formed, keys in order, and every record (deleted ones too) holding
// exactly one entry per tag with its key (none when its FOR condition fails,
// none for a key a unique tag already holds). Each problem is one line in
// `problems`. False when the check could not run (error channel set).
bool CheckIndex(std::vector<std::string>& problems);

}  // namespace tv
