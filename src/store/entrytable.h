// The entry table tips.dbf through its table component: its field list and
// index tags, reading entries, node id allocation and the kind checks of a
// tree node.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component/tzdbf.h"
#include "scan/record_scan.h"
#include "store/entry.h"

class QString;

namespace tv {

// What the entry table needs to know of a tree node: its text and its node
// data (the TNodeData text: the node id, "0" for the top, "orphan:" + id).
struct NodeRef {
  QString text;
  QString data;
};

// A new entry as the editing commands write it; texts in the code page.
struct NewEntry {
  long parentid = 0;
  std::string keywords;
  bool is_folder = false;
  std::string info;  // tips only
  bool is_html = false;
  std::string ctime;
  char favourite = 0;  // 'N' for a tip; 0 leaves it blank (a folder)
};

class EntryTable {
 public:
  EntryTable();
  TTzDbf& Dbf() { return dbf_; }

  // The record the component is on (the memo text only when asked for).
  EntryRecord Current(bool with_info);

  // Every visible record in PARENTID order (parent id, then record number),
  // with what tree building reads: the record number, both ids, the keywords,
  // the kind flags and, for the tips it tests for HTML, the test on their
  // text (`html_text`; the texts are not kept: info, is_html, favourite and
  // ctime stay empty). Leaves the PARENTID tag selected and the table past
  // its last record. `pump` runs before every record.
  std::vector<EntryRecord> ReadInParentOrder(const std::function<void()>& pump = {});

  // Whether any record of the table is marked deleted.
  bool AnyDeleted();
  // The records, in record order, whose favourite field is "Y" and that are
  // not marked deleted (read straight from the file).
  std::vector<std::int32_t> BookmarkedRecords();

  // The children of a folder, read through the PARENTID tag.
  std::vector<EntryRecord> Children(long parentid);

  // Node id allocation: the highest node id (last record in NODEID order) + 1,
  // 1 for an empty table.
  long NextNodeId();

  // Finds an entry by node id through the NODEID tag; the table is left on it.
  bool FindNode(long nodeid);
  // FindNode, and the record found holds that node id.
  bool LocateNode(long nodeid);

  // Whether `name` would duplicate a sibling of its kind under `parentid`
  // (IsDuplicate over Children(parentid)).
  bool HasDuplicate(long parentid, std::string_view name, EntryKind kind,
                    std::optional<long> self = std::nullopt, bool trim_both = false);

  // Appends the entry under a fresh node id (NextNodeId) and writes it
  // through: commit and flush. Returns the node id. A table that cannot be
  // written throws DatasetError, and the blank record made on the way is
  // removed again, so that nothing half-written stays behind.
  long AddEntry(const NewEntry& entry);
  // Writes the keywords (and the text, when given) of the entry of `nodeid`
  // through: commit and flush. Throws DatasetError when the record is gone or
  // cannot be written.
  void UpdateEntry(long nodeid, const std::string& keywords,
                   const std::optional<std::string>& info = std::nullopt);

  // Marks the record the table is on as deleted and flushes the table.
  // Throws DatasetError when it cannot be written.
  void DeleteCurrent();
  // Packs the table (and, with `memo`, the memo file); throws DatasetError
  // on failure. Each pack writes a complete new file before it replaces the
  // old one, so a crash leaves either.
  void PackTable(bool memo);
  // Gives the entry of record `recno` a new parent and writes it through:
  // commit and flush. Throws DatasetError on failure.
  void MoveEntry(std::int32_t recno, long parentid);

  // Check_If_Folder / Check_If_Tip: false for no node, the top node (its text
  // is the top name) and, for folders, a node whose first 14 characters are
  // "Search Results"; otherwise whether the node's record is found and is a
  // folder (tip). Leaves the table on that record.
  bool Check_If_Folder(const std::optional<NodeRef>& node, const QString& tree_top_name);
  bool Check_If_Tip(const std::optional<NodeRef>& node, const QString& tree_top_name);

 private:
  // The fields tree building uses, of the record the component is on.
  EntryRecord TreeFields();
  // The HTML test on the memo `field` of the record `scan` read last, read
  // in pieces into `piece`.
  static bool TextIsHtml(RecordScan& scan, int field, std::vector<char>& piece);
  std::optional<long> FindNodeOf(const std::optional<NodeRef>& node, const QString& tree_top_name);
  TTzDbf dbf_;
};

}  // namespace tv
