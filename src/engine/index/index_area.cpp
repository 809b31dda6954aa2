// The table's index (IndexArea): the table's moves in tag order, and the key
// upkeep that Append, Replace, FlushDbf, Pack and close run.
//
//   command         method          tag operation
//   GoTop           First           First            (count + 1 when empty)
//   GoBottom        Last            Last
//   Skip(+n)        Next            Next             (after-last at the end)
//   Skip(-n)        Prior           Prior            (before-first at the start)
//   Append          NewKeys(true)   AppendNewKey     (AppendIndex per tag, rollback)
//                                   HoldNewKeys      in a batch: AddPending per tag
//   Replace before  OldKeys         SyncIndex, remember each tag's key
//   Replace after   NewKeys(false)  CompareKeys      (RemoveKey + InsertKey)
//   Pack            Rebuild         Reindex
//   FlushDbf        Flush           Flush            (blocks held back, header)
//   close           Close           Close
//
// A move that starts from a record the table reached by record number (Go)
// first puts the tag on that record's entry.
#include "index/index_area.h"

#include <unistd.h>

#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

std::int32_t EndOf(const WorkArea& area) {
  return area.rec_count + 1;
}

// The record number of the entry the tag stands on; count + 1 at an end.
std::int32_t RecordOf(WorkArea& area, Tag& tag, Step step, const char* op) {
  if (step != Step::kEntry) return EndOf(area);
  if (tag.current_recno < 1 || tag.current_recno > static_cast<std::uint32_t>(area.rec_count)) {
    RaiseError(222, "Index file corrupted. " + tag.where + " [" + op + "]");
    tag.after_last = true;
    return EndOf(area);
  }
  return static_cast<std::int32_t>(tag.current_recno);
}

enum class Aligned { kOnRecord, kOnSuccessor, kAtEnd, kError };

// Puts the tag on the current record's entry when it stands elsewhere; a
// record without an entry leaves it on the entry that would follow it.
Aligned Align(WorkArea& area, IndexArea& ix, Tag& tag) {
  if (area.rec_no < 1 || area.rec_no > area.rec_count) return Aligned::kOnRecord;
  const auto recno = static_cast<std::uint32_t>(area.rec_no);
  if (!tag.before_first && !tag.after_last && tag.current_recno == recno) return Aligned::kOnRecord;
  std::string key;
  bool in = true, found = false;
  if (!RecordKey(ix, tag, key, in)) return Aligned::kError;
  Step step = ix.index.SeekRecord(tag, key, recno, found);
  if (step == Step::kError) return Aligned::kError;
  if (found) return Aligned::kOnRecord;
  return step == Step::kEntry ? Aligned::kOnSuccessor : Aligned::kAtEnd;
}

// The current tag on the current record's (new) entry, quietly.
void Reposition(WorkArea& area, IndexArea& ix) {
  Tag* tag = CurrentTagOf(ix);
  if (!tag) return;
  tag->before_first = tag->after_last = true;
  Align(area, ix, *tag);
}

// AppendNewKey: the new record's key into every tag; on a failure the keys
// already inserted are taken out again, in reverse order.
bool AppendNewKey(WorkArea& area, IndexArea& ix) {
  const auto recno = static_cast<std::uint32_t>(area.rec_no);
  const int count = ix.index.TagCount();
  std::vector<std::string> keys(static_cast<std::size_t>(count));
  std::vector<bool> ins(static_cast<std::size_t>(count), false);
  int reached = 0;  // the last tag an insertion was tried in
  bool ok = true;
  for (int n = 1; n <= count && ok; ++n) {
    Tag& tag = *ix.index.GetTag(n);
    bool in = true;
    ok = RecordKey(ix, tag, keys[static_cast<std::size_t>(n - 1)], in);
    if (ok && in) {
      reached = n;
      ins[static_cast<std::size_t>(n - 1)] = true;
      if (tag.has_for) tag.SetForHasKeys(true);
      ok = ix.index.InsertKey(tag, keys[static_cast<std::size_t>(n - 1)], recno);
    }
  }
  if (!ok) {
    const int code = Eng().errors.Code();
    const std::string detail = Eng().errors.Detail();
    // The failed insertion may have placed its entry before a later write failed.
    for (int n = reached; n >= 1; --n) {
      Tag& tag = *ix.index.GetTag(n);
      if (!ins[static_cast<std::size_t>(n - 1)]) continue;
      RemoveResult r = ix.index.RemoveKey(tag, keys[static_cast<std::size_t>(n - 1)], recno);
      // A unique tag may have kept another record's entry.
      if (r == RemoveResult::kError || (r == RemoveResult::kNotFound && !tag.unique && n != reached)) {
        RaiseError(254, "Index file corrupted. " + tag.where + " [AppendNewKey]");
        return false;
      }
    }
    if (code != 0) RaiseError(code, detail);
    ix.index.file().WriteHeader();
    return false;
  }
  if (!ix.index.file().WriteHeader()) return false;
  Reposition(area, ix);
  return true;
}

// In a batch: every tag's key of the new record waits with the tag's
// pending keys (MdxIndex::AddPending); a key that cannot be worked out adds
// none. The next move puts the order's tag on the record's entry (Align).
bool HoldNewKeys(WorkArea& area, IndexArea& ix) {
  const auto recno = static_cast<std::uint32_t>(area.rec_no);
  const int count = ix.index.TagCount();
  std::vector<std::string>& keys = ix.new_keys;
  std::vector<bool>& ins = ix.new_in;
  keys.resize(static_cast<std::size_t>(count));
  ins.assign(static_cast<std::size_t>(count), false);
  for (int n = 1; n <= count; ++n) {
    bool in = true;
    if (!RecordKey(ix, *ix.index.GetTag(n), keys[static_cast<std::size_t>(n - 1)], in)) return false;
    ins[static_cast<std::size_t>(n - 1)] = in;
  }
  bool ok = true;
  for (int n = 1; n <= count && ok; ++n) {
    if (!ins[static_cast<std::size_t>(n - 1)]) continue;
    Tag& tag = *ix.index.GetTag(n);
    if (tag.has_for) tag.SetForHasKeys(true);
    ok = ix.index.AddPending(tag, keys[static_cast<std::size_t>(n - 1)], recno);
  }
  if (Tag* tag = CurrentTagOf(ix)) tag->before_first = tag->after_last = true;
  return ok;
}

// CompareKeys: every tag whose key (or FOR result) changed moves the entry.
bool CompareKeys(WorkArea& area, IndexArea& ix) {
  const auto recno = static_cast<std::uint32_t>(area.rec_no);
  const int count = ix.index.TagCount();
  if (ix.old_keys.size() != static_cast<std::size_t>(count)) return true;  // no remembered keys
  bool ok = true;
  for (int n = 1; n <= count && ok; ++n) {
    Tag& tag = *ix.index.GetTag(n);
    const std::string& old_key = ix.old_keys[static_cast<std::size_t>(n - 1)];
    const bool old_in = ix.old_in[static_cast<std::size_t>(n - 1)];
    std::string key;
    bool in = true;
    if (!RecordKey(ix, tag, key, in)) {
      ok = false;
      break;
    }
    if (!tag.unique && old_in) {
      bool found = false;
      Step step = ix.index.SeekRecord(tag, old_key, recno, found);
      if (step == Step::kError) return false;
      if (!found) {
        RaiseError(254, "Record number " + std::to_string(recno) + " not found in index. " + tag.where +
                            " [CompareKeys]");
        return false;
      }
    }
    // A record whose key and FOR result stayed leaves the tag untouched.
    if (old_in == in && (!in || key == old_key)) continue;
    if (old_in) {
      RemoveResult r = ix.index.RemoveKey(tag, old_key, recno);
      if (r == RemoveResult::kError) return false;
      if (r == RemoveResult::kNotFound && !tag.unique) {
        RaiseError(254, "Record number " + std::to_string(recno) + " not found in index. " + tag.where +
                            " [CompareKeys]");
        return false;
      }
    }
    if (in) {
      if (tag.has_for) tag.SetForHasKeys(true);
      ok = ix.index.InsertKey(tag, key, recno);
    }
  }
  ix.old_keys.clear();
  ix.old_in.clear();
  if (!ix.index.file().WriteHeader()) return false;
  Reposition(area, ix);
  return ok;
}

}  // namespace

bool IndexArea::Active() {
  return CurrentTagOf(*this) != nullptr;
}

std::int32_t IndexArea::First() {
  Tag* tag = CurrentTagOf(*this);
  return tag ? RecordOf(table, *tag, index.First(*tag), "_FindFirstRec") : EndOf(table);
}

std::int32_t IndexArea::Last() {
  Tag* tag = CurrentTagOf(*this);
  return tag ? RecordOf(table, *tag, index.Last(*tag), "_FindLastRec") : EndOf(table);
}

std::int32_t IndexArea::Next() {
  Tag* tag = CurrentTagOf(*this);
  if (!tag) return EndOf(table);
  switch (Align(table, *this, *tag)) {
    case Aligned::kOnSuccessor:
      return RecordOf(table, *tag, Step::kEntry, "_FindNextRec");
    case Aligned::kAtEnd:
    case Aligned::kError:
      tag->after_last = true;
      return EndOf(table);
    case Aligned::kOnRecord:
      break;
  }
  return RecordOf(table, *tag, index.Next(*tag), "_FindNextRec");
}

std::int32_t IndexArea::Prior() {
  Tag* tag = CurrentTagOf(*this);
  if (!tag) return 0;
  if (Align(table, *this, *tag) == Aligned::kError) {
    tag->before_first = true;
    return 0;
  }
  Step step = index.Prior(*tag);
  return step == Step::kEntry ? RecordOf(table, *tag, step, "_FindPriorRec") : 0;
}

bool IndexArea::AtEnd() {
  Tag* tag = CurrentTagOf(*this);
  return !tag || tag->after_last;
}

bool IndexArea::AtBegin() {
  Tag* tag = CurrentTagOf(*this);
  return !tag || tag->before_first;
}

// By Replace before the write, with the stored record in the buffers.
bool IndexArea::OldKeys() {
  if (Tag* tag = CurrentTagOf(*this); tag && !SyncIndex(table, *this, *tag)) return false;
  const int count = index.TagCount();
  old_keys.assign(static_cast<std::size_t>(count), std::string());
  old_in.assign(static_cast<std::size_t>(count), false);
  for (int n = 1; n <= count; ++n) {
    bool in = false;
    if (!RecordKey(*this, *index.GetTag(n), old_keys[static_cast<std::size_t>(n - 1)], in)) return false;
    old_in[static_cast<std::size_t>(n - 1)] = in;
  }
  return true;
}

bool IndexArea::NewKeys(bool appended) {
  if (!appended) return CompareKeys(table, *this);
  return table.batch ? HoldNewKeys(table, *this) : AppendNewKey(table, *this);
}

bool IndexArea::Flush() {
  return index.Flush();
}

bool IndexArea::Sync() {
  return index.Sync();
}

void IndexArea::SetBatch(bool on) {
  index.file().HoldHeader(on);
}

bool IndexArea::Close() {
  return index.Close();
}

// After Pack every record may have a new number. When the rebuild fails the
// old file no longer fits the table: it is removed and the production-index
// flag cleared, so that no later open trusts it. ReindexArea reopens the
// file into a new IndexArea (or leaves the table without one): this object is
// gone once it returns, and only `area` is used after it.
bool IndexArea::Rebuild() {
  WorkArea& area = table;
  if (ReindexArea(area)) return true;
  const int code = Eng().errors.Code();
  const std::string detail = Eng().errors.Detail();
  if (IndexArea* reopened = IndexOf(area)) {
    const std::string file_path = reopened->path;
    CloseIndexOn(area);
    ::unlink(file_path.c_str());
  }
  if (CurrentTable() == &area) SetProductionIndexFlag(false);
  RaiseError(code ? code : 254, detail);
  return false;
}

}  // namespace tv
