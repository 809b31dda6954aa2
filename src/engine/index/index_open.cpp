// Opening and closing a table's index, choosing its order, and SyncIndex.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"
#include "util/text.h"

namespace tv {

namespace {

// Uppercases byte by byte, passing each char through unsigned char so that bytes above 127 are not
// handed to toupper as negative values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  return RTrim(LTrim(s));
}

// The message for error 220, raised both for a tag number outside the range and for a tag name
// that FindTag does not know.
std::string InvalidOrder(const WorkArea& area, const std::string& call) {
  return "Invalid Index Order Specified: SET_ORDER_TO. [" + call + "] (DBF=" + area.path + ")";
}

}  // namespace

// A path for SetIndexTo: "" is the table's own index; a relative path is
// taken from the table's directory; a name without extension gets "MDX".
std::string ResolveIndexPath(const WorkArea& area, const std::string& given) {
  std::string path = Trim(given);
  if (path.empty()) return TableIndexPath(area.path);
  std::filesystem::path p(path);
  // A relative path is joined to the table's directory: for the table /data/t.dbf, "idx/x" becomes
  // /data/idx/x.MDX.
  if (p.is_relative()) p = std::filesystem::path(area.path).parent_path() / p;
  if (!p.has_extension()) p.replace_extension("MDX");
  return FindIndexFile(p.string());
}

IndexArea* IndexOf(WorkArea& area) {
  return static_cast<IndexArea*>(area.index.get());
}

Tag* CurrentTagOf(IndexArea& ix) {
  // Order 0 is natural order and has no tag, so callers must handle nullptr; SeekText raises error
  // 254 on it.
  return ix.order == 0 ? nullptr : ix.index.GetTag(ix.order);
}

void RaiseNotOpen(const WorkArea* area, const std::string& operation) {
  // A null area still gives a message, with an empty DBF path.
  RaiseError(221, "Index not open. (DBF=" + std::string(area ? area->path : "") + ") [" + operation + "]");
}

std::string TableIndexPath(const std::string& table_path) {
  // A new index takes the letter case of the table's extension (tips.dbf ->
  // tips.mdx, TEST.DBF -> TEST.MDX); an existing one is found in either case.
  std::filesystem::path p(table_path);
  std::string ext = p.extension().string();
  // Lower case only when the extension is non-empty and has no upper-case letter: ".dbf" gives
  // "mdx", while ".Dbf" or no extension at all gives "MDX".
  bool lower =
      !ext.empty() && std::none_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isupper(c); });
  p.replace_extension(lower ? "mdx" : "MDX");
  return FindIndexFile(p.string());
}

bool RecordKey(IndexArea& ix, Tag& tag, std::string& key, bool& in) {
  in = true;
  // When the FOR condition passes but sets `in` to false, the key is still computed; a failure to
  // evaluate the condition returns false before any key is made.
  if (tag.for_expr && !tag.for_expr->Passes(in)) return false;
  return ix.index.ComputeKey(tag, key);
}

bool SyncIndex(WorkArea& area, IndexArea& ix, Tag& tag) {
  // With no current record (past the end, or an empty table) there is no entry to position on, so
  // this succeeds.
  if (area.rec_no < 1 || area.rec_no > area.rec_count) return true;
  std::string key;
  bool in = true;
  if (!RecordKey(ix, tag, key, in)) return false;
  // A record that fails the FOR condition has no entry in this tag, so nothing is sought.
  if (!in) return true;
  const auto recno = static_cast<std::uint32_t>(area.rec_no);
  bool found = false;
  Step step = ix.index.Seek(tag, key, found);
  if (step == Step::kError) return false;
  if (!found) {
    RaiseError(212, "Key: \"" + KeyText(tag, key) + "\" not in index: " + tag.where +
                        ". [SyncIndex-1] Record: " + std::to_string(recno));
    return false;
  }
  // A unique tag holds each key once, so the key match is where the tag stays, even when that
  // entry names another record.
  if (tag.unique) return true;
  // In a non-unique tag several entries may share the key, so the record number picks this
  // record's own entry.
  step = ix.index.SeekRecord(tag, key, recno, found);
  if (step == Step::kError) return false;
  if (!found) {
    RaiseError(
        212, "Record with key: \"" + KeyText(tag, key) + "\" not in index: " + tag.where + ". [SyncIndex-2]");
    return false;
  }
  return true;
}

bool OpenIndexOn(WorkArea& area, const std::string& path) {
  // Dropping the old index first means that on a failed open the area is left with no index at
  // all.
  CloseIndexOn(area);
  auto ix = std::make_unique<IndexArea>(area);
  if (!ix->index.Open(path)) return false;
  ix->path = ix->index.file().path();
  // Tag 1 becomes the order, or natural order when the file has no tags.
  ix->order = ix->index.TagCount() > 0 ? 1 : 0;
  if (area.batch) ix->SetBatch(true);
  // The index must be owned by the area before GoTop, or GoTop would move in the old order.
  area.index = std::move(ix);
  if (area.rec_count <= 0) return true;
  // On the first visible record in the new order (the table's own move).
  int previous = CurrentArea();
  // GoTop acts on the current work area, so this area is selected for the move and the previous
  // selection is restored afterwards.
  if (previous != area.number) Select(area.number);
  bool ok = GoTop();
  if (previous != area.number) Select(previous);
  return ok;
}

void CloseIndexOn(WorkArea& area) {
  // The result of Close is dropped here; CloseIndex returns it instead.
  if (IndexArea* ix = IndexOf(area)) ix->index.Close();
  area.index.reset();
}

bool SetIndexTo(const std::string& path) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("SetIndexTo");
  if (!area) return false;
  CloseIndexOn(*area);
  return OpenIndexOn(*area, ResolveIndexPath(*area, path));
}

bool CloseIndex() {
  WorkArea* area = CurrentTable();
  if (!area || !IndexOf(*area)) return true;
  IndexArea* ix = IndexOf(*area);
  bool ok = ix->index.Close();
  area->index.reset();
  return ok;
}

bool IndexIsOpen() {
  WorkArea* area = CurrentTable();
  return area && IndexOf(*area);
}

MdxIndex* OpenIndex() {
  WorkArea* area = CurrentTable();
  IndexArea* ix = area ? IndexOf(*area) : nullptr;
  return ix ? &ix->index : nullptr;
}

// ---- Order -------------------------------------------------------------------

bool SetOrderOn(WorkArea& area, int number) {
  IndexArea* ix = IndexOf(area);
  const std::string call = "Set_Order_To(" + std::to_string(number) + ")";
  if (!ix) {
    RaiseNotOpen(&area, call);
    return false;
  }
  // The valid range is 0 to TagCount: with 3 tags, 0 to 3 pass and 4 raises error 220.
  if (number < 0 || number > ix->index.TagCount()) {
    RaiseError(220, InvalidOrder(area, call));
    return false;
  }
  // The order is set before any syncing, so it stays chosen even when a later step fails.
  ix->order = number;
  if (number == 0) return true;
  Tag& current = *ix->index.GetTag(number);
  if (area.rec_no < 1 || area.rec_no > area.rec_count) {
    // Past the end (or an empty table): the new order stands after its last entry.
    current.before_first = area.rec_count <= 0;
    current.after_last = true;
    return true;
  }
  // The record is read again so the key expressions see its current field values.
  if (!ReadRecord(area, area.rec_no)) return false;
  // Every tag on the current record; errors are recorded, the order stays set.
  for (int n = 1; n <= ix->index.TagCount(); ++n) {
    // The other tags are synced first and their errors are ignored; the current tag goes last, so
    // its position is the one that SyncIndex leaves behind.
    if (n != number) SyncIndex(area, *ix, *ix->index.GetTag(n));
  }
  SyncIndex(area, *ix, current);
  return true;
}

bool Set_Order_To(int number) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Set_Order_To");
  return area && SetOrderOn(*area, number);
}

bool SetOrderToTag(const std::string& name) {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("SetOrderToTag");
  if (!area) return false;
  IndexArea* ix = IndexOf(*area);
  const std::string call = "SetOrderToTag(" + name + ")";
  if (!ix) {
    RaiseNotOpen(area, call);
    return false;
  }
  // The name is trimmed, cut to kTagNameMax characters and uppercased before lookup, so " tips "
  // finds "TIPS"; a blank name selects natural order.
  std::string wanted = Upper(Trim(name).substr(0, mdx::kTagNameMax));
  if (wanted.empty()) return SetOrderOn(*area, 0);
  Tag* tag = ix->index.FindTag(wanted);
  if (!tag) {
    RaiseError(220, InvalidOrder(*area, call));
    return false;
  }
  return SetOrderOn(*area, tag->number);
}

std::string CurrentTag() {
  WorkArea* area = CurrentTable();
  IndexArea* ix = area ? IndexOf(*area) : nullptr;
  Tag* tag = ix ? CurrentTagOf(*ix) : nullptr;
  return tag ? tag->name : std::string();
}

int CurrentOrder() {
  WorkArea* area = CurrentTable();
  IndexArea* ix = area ? IndexOf(*area) : nullptr;
  // With no table or no open index, the order reads as 0, natural order.
  return ix ? ix->order : 0;
}

bool Found() {
  WorkArea* area = CurrentTable();
  IndexArea* ix = area ? IndexOf(*area) : nullptr;
  return ix && ix->found;
}

}  // namespace tv
