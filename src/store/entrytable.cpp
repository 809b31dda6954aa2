/*
 * Wraps the tips table: it sets the table up, reads records into EntryRecord and changes entries
 * one at a time, flushing after each change. Bulk reads bypass the table's cursor with a
 * RecordScan over the file in stored order. Lookups and edits move the table's current record
 * through the NODEID or PARENTID tag, or through a plain scan when the tag cannot be set. Several
 * methods depend on that position: Check_If_Folder and Check_If_Tip read the record FindNodeOf
 * found, and DeleteCurrent deletes whatever record is current.
 */
#include "store/entrytable.h"

#include <algorithm>

#include "errors/errors.h"
#include "memo/memofile.h"
#include "store/fields.h"
#include "store/require.h"
#include "util/text.h"

namespace tv {

EntryTable::EntryTable() : dbf_("tips") {
  dbf_.SetDbfFileName("tips.dbf");
  dbf_.DbfFields = EntryTableFields();
  dbf_.IndexList = EntryTableTags();
  dbf_.CreateIndex = TCreateIndex::ciNotFound;
  dbf_.SetExclusive(true);
  dbf_.SetHideDeletedRecs(true);
  dbf_.AutoFixRecCount = true;
  // A start after a session that did not close the table packs it and
  // rebuilds its index (Startup).
  dbf_.OpenMark = true;
  dbf_.TableLanguage = TTableLanguage::tlOem;
}

// Reads the tree's fields from the table's current record, so the caller must have positioned the
// table first.
EntryRecord EntryTable::TreeFields() {
  EntryRecord r;
  r.recno = dbf_.RecNo();
  r.parentid = dbf_.FieldGetInt(entry_field::kParentId);
  r.nodeid = dbf_.FieldGetInt(entry_field::kNodeId);
  r.keywords = dbf_.FieldGet(entry_field::kKeywords);
  r.is_tip = dbf_.FieldGetBool(entry_field::kIsTip);
  r.is_folder = dbf_.FieldGetBool(entry_field::kIsFolder);
  return r;
}

EntryRecord EntryTable::Current(bool with_info) {
  EntryRecord r = TreeFields();
  r.is_html = dbf_.FieldGetBool(entry_field::kIsHtml);
  r.favourite = dbf_.FieldGet(entry_field::kFavourite);
  r.ctime = dbf_.FieldGet(entry_field::kCtime);
  // The memo text is read only on request; Children asks for it never.
  if (with_info) r.info = dbf_.FieldGet(entry_field::kInfo);
  return r;
}

std::vector<EntryRecord> EntryTable::ReadInParentOrder(const std::function<void()>& pump) {
  // The records straight from the file in the order they are stored, and the
  // texts of the tips in that order too: the memo file holds them in about
  // that order, so both are read in large sequential pieces. Only a piece of
  // a text is held at a time.
  RecordScan scan;
  Require(scan.Open(dbf_.Area(), dbf_.TableLanguage == TTableLanguage::tlOem));
  const int f_parentid = scan.FieldNo(entry_field::kParentId), f_nodeid = scan.FieldNo(entry_field::kNodeId),
            f_keywords = scan.FieldNo(entry_field::kKeywords), f_is_tip = scan.FieldNo(entry_field::kIsTip),
            f_is_folder = scan.FieldNo(entry_field::kIsFolder), f_info = scan.FieldNo(entry_field::kInfo);
  // A field number of 0 means the field is missing, so any zero shows the open file is not the
  // entry table.
  if (!f_parentid || !f_nodeid || !f_keywords || !f_is_tip || !f_is_folder || !f_info) {
    RaiseError(220, "Not the entry table: " + dbf_.DbfFileName() + " [ReadInParentOrder]");
    Require(false);
  }
  std::vector<std::int32_t> order;
  // An empty tag name gives the records in stored order.
  Require(scan.TagOrder("", order));
  std::vector<EntryRecord> records;
  records.reserve(order.size());
  // One buffer of two memo chunks plus two bytes serves every tip's text, so memory does not grow
  // with text length.
  std::vector<char> piece(2 * kMemoChunk + 2);
  for (const std::int32_t recno : order) {
    // pump may be empty; when it is set, it runs once per record, before that record is read.
    if (pump) pump();
    Require(scan.Read(recno));
    if (scan.HidesDeleted() && scan.Deleted()) continue;
    EntryRecord r;
    r.recno = recno;
    r.parentid = static_cast<long>(scan.Integer(f_parentid));
    r.nodeid = static_cast<long>(scan.Integer(f_nodeid));
    r.keywords = scan.Text(f_keywords);
    r.is_tip = scan.Logical(f_is_tip);
    r.is_folder = scan.Logical(f_is_folder);
    // Only a tip below a folder is tested for HTML when the tree is built.
    if (r.parentid != 0 && !r.is_folder && r.is_tip) r.html_text = TextIsHtml(scan, f_info, piece);
    records.push_back(std::move(r));
  }
  // As the PARENTID tag gives them, whether or not the index is there.
  SortByParentId(records);
  // After the sort, the table is set to PARENTID order and moved past its last record. When the
  // tag cannot be set, the table's position is left as it was.
  if (dbf_.SetOrderToTag("PARENTID")) {
    dbf_.GoBottom();
    static_cast<void>(dbf_.Skip(1));
  }
  return records;
}

bool EntryTable::TextIsHtml(RecordScan& scan, int field, std::vector<char>& piece) {
  // A text that cannot be read is no HTML, as the table's own read of it
  // gives an empty text; the error stays in the engine's error channel.
  if (!scan.OpenMemo(field, false)) return false;
  // HtmlTest catches tags cut between pieces, and reading stops once the verdict is true, so a
  // long HTML text need not be read to its end.
  HtmlTest test;
  for (;;) {
    const std::int64_t got = scan.ReadMemo(piece.data(), piece.size());
    if (got < 0) {
      scan.CloseMemo();
      return false;
    }
    if (got == 0) break;
    test.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    if (test.Html()) break;
  }
  scan.CloseMemo();
  return test.Html();
}

bool EntryTable::AnyDeleted() {
  RecordScan scan;
  std::vector<std::int32_t> order;
  // The scan reads the file directly, so records the table hides are checked too; the first
  // deleted record ends the walk.
  Require(scan.Open(dbf_.Area(), false));
  Require(scan.TagOrder("", order));
  for (const std::int32_t recno : order) {
    Require(scan.Read(recno));
    if (scan.Deleted()) return true;
  }
  return false;
}

std::vector<std::int32_t> EntryTable::BookmarkedRecords() {
  RecordScan scan;
  std::vector<std::int32_t> order, bookmarked;
  Require(scan.Open(dbf_.Area(), false));
  const int favourite = scan.FieldNo(entry_field::kFavourite);
  Require(scan.TagOrder("", order));
  for (const std::int32_t recno : order) {
    Require(scan.Read(recno));
    // The favourite field's raw bytes must be exactly "Y", and deleted records never count.
    if (!scan.Deleted() && scan.Bytes(favourite) == "Y") bookmarked.push_back(recno);
  }
  return bookmarked;
}

std::vector<EntryRecord> EntryTable::Children(long parentid) {
  std::vector<EntryRecord> children;
  // With the tag, the children come in index order after a seek. Without it, every visible record
  // is checked and they come in record order.
  if (!dbf_.SetOrderToTag("PARENTID")) {
    // No index to seek in: the same records by a scan, in record order.
    for (dbf_.GoTop(); !dbf_.Eof();) {
      if (dbf_.FieldGetInt(entry_field::kParentId) == parentid) children.push_back(Current(false));
      if (!dbf_.Skip(1)) break;
    }
    return children;
  }
  if (!dbf_.Find(std::to_string(parentid))) return children;
  // The loop stops at the first record with a different parent id, or at the end of the table.
  while (!dbf_.Eof() && dbf_.FieldGetInt(entry_field::kParentId) == parentid) {
    children.push_back(Current(false));
    if (!dbf_.Skip(1)) break;
  }
  return children;
}

long EntryTable::NextNodeId() {
  // Without the tag, the result is the highest id among visible records plus one: ids 3, 9 and 4
  // give 10, and an empty table gives 1.
  if (!dbf_.SetOrderToTag("NODEID")) {
    long highest = 0;
    for (dbf_.GoTop(); !dbf_.Eof();) {
      highest = std::max<long>(highest, dbf_.FieldGetInt(entry_field::kNodeId));
      if (!dbf_.Skip(1)) break;
    }
    return highest + 1;
  }
  // In NODEID order the last record holds the highest id; Eof together with Bof means there is no
  // visible record.
  dbf_.GoBottom();
  if (dbf_.Eof() && dbf_.Bof()) return 1;  // no visible record
  return static_cast<long>(dbf_.FieldGetInt(entry_field::kNodeId)) + 1;
}

bool EntryTable::FindNode(long nodeid) {
  if (!dbf_.SetOrderToTag("NODEID")) {
    for (dbf_.GoTop(); !dbf_.Eof();) {
      if (dbf_.FieldGetInt(entry_field::kNodeId) == nodeid) return true;
      if (!dbf_.Skip(1)) break;
    }
    return false;
  }
  return dbf_.Find(std::to_string(nodeid));
}

bool EntryTable::LocateNode(long nodeid) {
  // On the indexed path FindNode returns the seek's result unchecked, so this also requires a
  // current record holding exactly that id.
  return FindNode(nodeid) && !dbf_.Eof() && dbf_.FieldGetInt(entry_field::kNodeId) == nodeid;
}

bool EntryTable::HasDuplicate(long parentid, std::string_view name, EntryKind kind, std::optional<long> self,
                              bool trim_both) {
  return IsDuplicate(Children(parentid), name, kind, self, trim_both);
}

long EntryTable::AddEntry(const NewEntry& entry) {
  // The id is taken before the append because NextNodeId moves the current record; after
  // AppendBlank, each replace writes to the new blank record.
  const long nodeid = NextNodeId();
  Require(dbf_.AppendBlank());
  // On a DatasetError from any write, the blank record is deleted and flushed before the error is
  // rethrown, so a failed add does not keep a blank entry whenever that delete succeeds.
  try {
    dbf_.ReplaceStr(entry_field::kKeywords, entry.keywords);
    dbf_.ReplaceInt(entry_field::kParentId, static_cast<std::int32_t>(entry.parentid));
    dbf_.ReplaceInt(entry_field::kNodeId, static_cast<std::int32_t>(nodeid));
    dbf_.ReplaceBool(entry_field::kIsFolder, entry.is_folder);
    // An entry is a tip exactly when it is not a folder, and only a tip is given a text.
    dbf_.ReplaceBool(entry_field::kIsTip, !entry.is_folder);
    if (!entry.is_folder) dbf_.ReplaceStr(entry_field::kInfo, entry.info);
    dbf_.ReplaceBool(entry_field::kIsHtml, entry.is_html);
    dbf_.ReplaceStr(entry_field::kCtime, entry.ctime);
    // A favourite of 0 leaves the field as the blank record has it.
    if (entry.favourite != 0) dbf_.ReplaceStr(entry_field::kFavourite, std::string(1, entry.favourite));
    Require(dbf_.ReplaceRec());
    Require(dbf_.FlushDbf());
  } catch (const DatasetError&) {
    // The blank record goes again; its own failure adds nothing to report.
    if (dbf_.DeleteRec()) (void)dbf_.FlushDbf();
    throw;
  }
  return nodeid;
}

void EntryTable::UpdateEntry(long nodeid, const std::string& keywords,
                             const std::optional<std::string>& info) {
  if (!LocateNode(nodeid))
    throw DatasetError("Dataset error: the entry " + std::to_string(nodeid) + " is no longer in the table");
  dbf_.ReplaceStr(entry_field::kKeywords, keywords);
  // Without info the memo keeps its text and only the name changes.
  if (info) dbf_.ReplaceStr(entry_field::kInfo, *info);
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
}

void EntryTable::DeleteCurrent() {
  // Deletes whatever record is current, so the caller must position the table first.
  Require(dbf_.DeleteRec());
  Require(dbf_.FlushDbf());
}

void EntryTable::PackTable(bool memo) {
  Require(dbf_.Pack());
  if (memo) Require(dbf_.PackMemoFile());
}

void EntryTable::MoveEntry(std::int32_t recno, long parentid) {
  // recno is a physical record number, like those ReadInParentOrder and BookmarkedRecords return.
  Require(dbf_.Go(recno));
  dbf_.ReplaceInt(entry_field::kParentId, static_cast<std::int32_t>(parentid));
  Require(dbf_.ReplaceRec());
  Require(dbf_.FlushDbf());
}

std::optional<long> EntryTable::FindNodeOf(const std::optional<NodeRef>& node, const QString& tree_top_name) {
  // No node, or the tree top recognised by its text, has no entry.
  if (!node || node->text == tree_top_name) return std::nullopt;
  const std::optional<long> id = NodeIdFromData(node->data.toStdString());
  // A found id leaves the table on that record, which the Check_If methods then read their field
  // from.
  if (!id || !FindNode(*id)) return std::nullopt;
  return id;
}

bool EntryTable::Check_If_Folder(const std::optional<NodeRef>& node, const QString& tree_top_name) {
  // A node whose text begins with "Search Results" is never a folder, whatever its data holds.
  if (node && node->text.left(14) == QLatin1String("Search Results")) return false;
  return FindNodeOf(node, tree_top_name) && dbf_.FieldGetBool(entry_field::kIsFolder);
}

bool EntryTable::Check_If_Tip(const std::optional<NodeRef>& node, const QString& tree_top_name) {
  return FindNodeOf(node, tree_top_name) && dbf_.FieldGetBool(entry_field::kIsTip);
}

}  // namespace tv
