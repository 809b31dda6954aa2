/*
 * Runs the benchmark's operations against the entry table through the table component. Create
 * opens the table held in table_, and the later operations reuse it, each selecting the tag order
 * it needs before it moves. Every operation checks its result against the data set's expected
 * counts with Expect, and a failed component call becomes an error through Require. Delete stores
 * its count in deleted_, which Pack uses to work out the records that should remain, so Pack
 * depends on a Delete on the same table. The durable operations open their own table under another
 * alias and close it before returning.
 */
#include "tipvault_target.h"

#include "component/tzdbf.h"
#include "engine.h"
#include "entry_writer.h"
#include "util/dates.h"
#include "util/text.h"

namespace tvbench {

namespace {

// The entry table's definition, as the application creates it.
const std::vector<std::string> kFields = {
    "parentid,N,10,0", "nodeid,N,10,0",   "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
    "is_html,L,1,0",   "favourite,C,1,0", "ctime,C,25,0",    "info,M,10,0",  "faccess,D,8,0",
};
// Entries come in pairs: a tag definition followed by a blank entry; the tag names are the ones
// Order selects later.
const std::vector<std::string> kTags = {
    "NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", "",
};

// `alias` names the component (and its work area's alias).
std::unique_ptr<tv::TTzDbf> OpenEntryTable(const std::string& dir, const char* alias) {
  auto t = std::make_unique<tv::TTzDbf>(alias);
  t->SetDbfFileName(dir + "/tips.dbf");
  t->DbfFields = kFields;
  t->IndexList = kTags;
  t->CreateIndex = tv::TCreateIndex::ciNotFound;
  t->SetExclusive(true);
  t->SetHideDeletedRecs(true);
  t->AutoFixRecCount = true;
  t->TableLanguage = tv::TTableLanguage::tlOem;
  t->ShowProgress = false;
  t->Open();
  return t;
}

// Reads the fixed fields of the current record; returns its node id.
std::int32_t ReadFixed(tv::TTzDbf& t) {
  // Summing into a volatile keeps each field read from being dropped as unused, although only the
  // node id goes back to the caller.
  volatile std::size_t sink = 0;
  sink = sink + static_cast<std::size_t>(t.FieldGetInt("parentid"));
  sink = sink + t.FieldGet("keywords").size();
  sink = sink + t.FieldGetBool("is_tip") + t.FieldGetBool("is_folder") + t.FieldGetBool("is_html");
  sink = sink + t.FieldGet("favourite").size() + t.FieldGet("ctime").size() + t.FieldGet("faccess").size();
  return t.FieldGetInt("nodeid");
}

void Order(tv::TTzDbf& t, const char* tag) {
  // A false result becomes a failure whose message names the tag.
  Require(t.SetOrderToTag(tag), std::string("SetOrderToTag ") + tag);
}

// Skip(1), failing loudly; the message is built only on failure.
void Next(tv::TTzDbf& t) {
  if (!t.Skip(1)) Require(false, "Skip");
}

}  // namespace

TipvaultTarget::TipvaultTarget(const Data& data) : data_(data) {
  // Errors are collected instead of reported at once, and the century is switched on before any
  // table is opened.
  tv::Eng().errors.SetReportAtOnce(false);
  tv::SetCenturyOn();
}

TipvaultTarget::~TipvaultTarget() = default;

std::int64_t TipvaultTarget::Create(const std::string& dir) {
  // A new table starts with no deletions, so a Pack without a Delete expects every entry back.
  deleted_ = 0;
  table_ = OpenEntryTable(dir, "tips");
  return 1;
}

// One batch, as an import loads entries: each record written once, one commit.
std::int64_t TipvaultTarget::Append() {
  Require(table_->BeginBatch(), "BeginBatch");
  for (const Entry& e : data_.entries) AppendEntry(*table_, e);
  Require(table_->CommitBatch(), "CommitBatch");
  // The count must equal the entry count, so a table that already held records fails here.
  Expect("append", "records", static_cast<std::int64_t>(data_.entries.size()), table_->RecCount());
  return table_->RecCount();
}

std::int64_t TipvaultTarget::AppendDurable(const std::string& dir, std::int32_t cap) {
  auto t = OpenEntryTable(dir, "durable");
  // cap limits the records written: with 5000 entries, cap 100 writes 100 and cap 9000 writes
  // 5000. A negative cap converts to a huge size_t, so all entries are written.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cap), data_.entries.size());
  for (std::size_t i = 0; i < n; ++i) {
    WriteEntry(*t, data_.entries[i]);
    // Flushes after every record, not once at the end.
    Require(t->FlushDbf(), "FlushDbf");
  }
  Expect("append_durable", "records", static_cast<std::int64_t>(n), t->RecCount());
  t->Close();
  return static_cast<std::int64_t>(n);
}

std::int64_t TipvaultTarget::ReplaceDurable(const std::string& dir, std::int32_t cap) {
  auto t = OpenEntryTable(dir, "durable");
  // Find looks up node ids through the active tag, so NODEID must be set first.
  Order(*t, "NODEID");
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cap), data_.entries.size());
  std::int64_t found = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = data_.entries[i];
    // Entries that are not found are skipped, and Expect then reports the shortfall.
    if (!t->Find(std::to_string(e.nodeid))) continue;
    t->ReplaceStr("info", e.info + " (edited)");
    Require(t->ReplaceRec(), "ReplaceRec");
    Require(t->FlushDbf(), "FlushDbf");
    ++found;
  }
  Expect("replace_durable", "entries", static_cast<std::int64_t>(n), found);
  t->Close();
  return found;
}

std::int64_t TipvaultTarget::Reindex() {
  Require(table_->Reindex(), "Reindex");
  Order(*table_, "NODEID");
  std::int64_t found = 0;
  for (const Entry* e : {&data_.entries.front(), &data_.entries.back()})
    found += table_->Find(std::to_string(e->nodeid)) && table_->FieldGetInt("nodeid") == e->nodeid;
  Expect("reindex", "node ids found again", 2, found);
  return static_cast<std::int64_t>(data_.entries.size());
}

std::int64_t TipvaultTarget::Seek() {
  Order(*table_, "NODEID");
  std::int64_t found = 0;
  for (std::int32_t id : data_.work.seeks)
    found += table_->Find(std::to_string(id)) && ReadFixed(*table_) == id;
  Expect("seek", "entries", static_cast<std::int64_t>(data_.work.seeks.size()), found);
  return found;
}

std::int64_t TipvaultTarget::SeekMemo() {
  Order(*table_, "NODEID");
  std::int64_t found = 0;
  for (std::size_t i = 0; i < data_.work.seek_memos.size(); ++i) {
    const std::int32_t id = data_.work.seek_memos[i];
    if (!table_->Find(std::to_string(id)) || ReadFixed(*table_) != id) continue;
    // expected.seek_memo[i] is the index into entries of the entry the i-th memo seek should
    // reach; the whole memo text must match.
    found += table_->FieldGet("info") == data_.entries[data_.expected.seek_memo[i]].info;
  }
  Expect("seek_memo", "entries with their text", static_cast<std::int64_t>(data_.work.seek_memos.size()),
         found);
  return found;
}

std::int64_t TipvaultTarget::Children() {
  // In PARENTID order, the children of a folder are adjacent, so after Find lands on the first
  // one, Next walks until parentid changes or end of file.
  Order(*table_, "PARENTID");
  std::int64_t children = 0;
  for (std::int32_t folder : data_.expected.folders) {
    // A folder that Find misses adds no children; the return value is the folder count, not the
    // children.
    if (!table_->Find(std::to_string(folder))) continue;
    while (!table_->Eof() && table_->FieldGetInt("parentid") == folder) {
      ++children;
      Next(*table_);
    }
  }
  Expect("children", "children", data_.expected.children, children);
  return static_cast<std::int64_t>(data_.expected.folders.size());
}

std::int64_t TipvaultTarget::KwSeek() {
  Order(*table_, "LIST");
  std::int64_t found = 0;
  for (const std::string& k : data_.work.kwseeks)
    found += table_->FindExact(k) && tv::RTrim(table_->FieldGet("keywords")) == k;
  Expect("kwseek", "names", static_cast<std::int64_t>(data_.work.kwseeks.size()), found);
  return found;
}

std::int64_t TipvaultTarget::Scan() {
  Order(*table_, "NODEID");
  std::int64_t records = 0, bytes = 0;
  // last starts at 0, so ids must be positive and strictly rising: 3 followed by 3 throws.
  std::int32_t last = 0;
  for (table_->GoTop(); !table_->Eof(); Next(*table_)) {
    const std::int32_t id = ReadFixed(*table_);
    if (id <= last) throw WrongAnswer("scan: node ids out of order");
    last = id;
    bytes += static_cast<std::int64_t>(table_->FieldGet("info").size());
    ++records;
  }
  Expect("scan", "records", static_cast<std::int64_t>(data_.entries.size()), records);
  Expect("scan", "memo bytes", data_.expected.memo_bytes, bytes);
  return records;
}

std::int64_t TipvaultTarget::Search() {
  // is_tip is tested first, so memo text is read only for tips.
  Order(*table_, "");
  std::int64_t records = 0, hits = 0;
  for (table_->GoTop(); !table_->Eof(); Next(*table_)) {
    ++records;
    if (table_->FieldGetBool("is_tip") && HoldsNeedle(table_->FieldGet("info"))) ++hits;
  }
  Expect("search", "tips holding the word", data_.expected.needle_tips, hits);
  return records;
}

std::int64_t TipvaultTarget::Update() {
  Order(*table_, "NODEID");
  std::int64_t found = 0;
  for (const tvbench::Update& u : data_.work.updates) {
    if (!table_->Find(std::to_string(u.nodeid))) continue;
    // Only parentid changes, so the NODEID order used by Find stays valid during the loop.
    table_->ReplaceInt("parentid", u.parentid);
    Require(table_->ReplaceRec(), "ReplaceRec");
    ++found;
  }
  Expect("update", "entries", static_cast<std::int64_t>(data_.work.updates.size()), found);
  return found;
}

std::int64_t TipvaultTarget::Delete() {
  Order(*table_, "NODEID");
  std::int64_t found = 0;
  for (std::int32_t id : data_.work.deletes) {
    if (!table_->Find(std::to_string(id))) continue;
    Require(table_->DeleteRec(), "DeleteRec");
    ++found;
  }
  Expect("delete", "entries", static_cast<std::int64_t>(data_.work.deletes.size()), found);
  // Pack reads this count.
  deleted_ = found;
  return found;
}

std::int64_t TipvaultTarget::Pack() {
  Require(table_->Pack(), "Pack");
  // For example, 5000 entries with 120 deleted gives 4880 expected records.
  const std::int64_t left = static_cast<std::int64_t>(data_.entries.size()) - deleted_;
  Expect("pack", "records left", left, table_->RecCount());
  return left;
}

void TipvaultTarget::Finish() {
  // Finish can run before Create or a second time; Close is skipped when no table is held.
  if (table_) table_->Close();
  table_.reset();
}

}  // namespace tvbench
