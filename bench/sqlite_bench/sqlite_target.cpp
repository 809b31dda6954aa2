/*
 * Carries out each benchmark operation as SQL on one tips table, with one database file for the
 * main run and a separate file for the durable steps. Create opens the connection that Append, the
 * table operations and Finish share through db_; Delete stores how many rows it removed so Pack
 * can check the count left after VACUUM. Each operation checks its result against the worked-out
 * answers through Expect and returns the count the runner reports. A small Statement wrapper
 * prepares, binds, steps and finalizes queries, turning SQLite errors into std::runtime_error.
 */
#include "sqlite_target.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace tvbench {

namespace {

// Column positions 0..8 here are the ones ReadFixed reads; queries that append ", info" get the
// text as column 9.
const char kFixed[] = "parentid, nodeid, keywords, is_tip, is_folder, is_html, favourite, ctime, faccess";

// db may be null when the open itself failed.
[[noreturn]] void Failed(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// May run several statements separated by semicolons; SQLite's message is freed before the throw.
void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error(sql + ": " + text);
  }
}

sqlite3* OpenDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Failed(db, "open " + path);
  // Rollback journal with full sync, so every commit waits for the disk.
  Exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  // IF NOT EXISTS lets ReplaceDurable reopen the file AppendDurable filled and keep its rows.
  Exec(db,
       "CREATE TABLE IF NOT EXISTS tips(parentid INTEGER, nodeid INTEGER, keywords TEXT, is_tip INTEGER,"
       " is_folder INTEGER, is_html INTEGER, favourite TEXT, ctime TEXT, info TEXT, faccess TEXT);"
       "CREATE INDEX IF NOT EXISTS nodeid ON tips(nodeid);"
       "CREATE INDEX IF NOT EXISTS parentid ON tips(parentid);"
       "CREATE INDEX IF NOT EXISTS list ON tips(keywords);");
  return db;
}

// A prepared statement, finalized with its scope.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK) Failed(db, sql);
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Int(int at, std::int64_t v) {
    sqlite3_bind_int64(s_, at, v);
    return *this;
  }
  Statement& Text(int at, const std::string& v) {
    // SQLITE_STATIC means SQLite does not copy the text, so the string must stay alive until Step
    // has run.
    sqlite3_bind_text(s_, at, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Failed(db_, sqlite3_sql(s_));
    return false;
  }
  // Bindings are cleared too, so every use must bind all of its parameters again.
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  std::int64_t Column(int i) const { return sqlite3_column_int64(s_, i); }
  // The view points into SQLite's buffer and is valid only until the next Step or Reset; a NULL
  // column gives an empty view.
  std::string_view ColumnText(int i) const {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s_, i)));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

std::int64_t Count(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM tips");
  s.Step();
  return s.Column(0);
}

// Parameter numbers follow the column order in kInsert.
void Insert(Statement& s, const Entry& e) {
  s.Int(1, e.parentid).Int(2, e.nodeid).Text(3, e.keywords).Int(4, e.is_tip).Int(5, e.is_folder);
  s.Int(6, e.is_html).Text(7, e.favourite).Text(8, e.ctime).Text(9, e.info).Text(10, e.faccess);
  s.Step();
  s.Reset();
}

const char kInsert[] =
    "INSERT INTO tips(parentid, nodeid, keywords, is_tip, is_folder, is_html, favourite, ctime, info, "
    "faccess)"
    " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Reads the fixed columns 0..8 of a row like the component's record copy; the node id.
std::int64_t ReadFixed(const Statement& s) {
  // The volatile sink keeps the column reads from being optimized away, so each seek pays for
  // reading the record.
  volatile std::size_t sink = 0;
  sink = sink + static_cast<std::size_t>(s.Column(0) + s.Column(3) + s.Column(4) + s.Column(5));
  sink = sink + s.ColumnText(2).size() + s.ColumnText(6).size() + s.ColumnText(7).size() +
         s.ColumnText(8).size();
  return s.Column(1);
}

// A case-sensitive byte search of the whole text.
bool HoldsNeedleView(std::string_view text) {
  return ::memmem(text.data(), text.size(), kNeedle, std::strlen(kNeedle)) != nullptr;
}

}  // namespace

std::int64_t SqliteTarget::Create(const std::string& dir) {
  // Reset so Pack in this run does not subtract deletions from an earlier run.
  deleted_ = 0;
  db_ = OpenDatabase(dir + "/tips.sqlite");
  return 1;
}

std::int64_t SqliteTarget::Append() {
  Exec(db_, "BEGIN");
  {
    // The inner scope finalizes the insert statement before COMMIT; every insert shares the one
    // transaction.
    Statement s(db_, kInsert);
    for (const Entry& e : data_.entries) Insert(s, e);
  }
  Exec(db_, "COMMIT");
  Expect("append", "records", static_cast<std::int64_t>(data_.entries.size()), Count(db_));
  return Count(db_);
}

std::int64_t SqliteTarget::AppendDurable(const std::string& dir, std::int32_t cap) {
  sqlite3* db = OpenDatabase(dir + "/tips.sqlite");
  // cap is clamped to the data set: cap 10000 with 300 entries inserts 300.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cap), data_.entries.size());
  {
    Statement s(db, kInsert);
    // With no BEGIN each insert commits on its own, so synchronous=FULL syncs once per row.
    for (std::size_t i = 0; i < n; ++i) Insert(s, data_.entries[i]);  // one transaction each
  }
  const std::int64_t rows = Count(db);
  sqlite3_close(db);
  Expect("append_durable", "records", static_cast<std::int64_t>(n), rows);
  return static_cast<std::int64_t>(n);
}

// Works on the file AppendDurable filled earlier in the same run and expects exactly one changed
// row per entry.
std::int64_t SqliteTarget::ReplaceDurable(const std::string& dir, std::int32_t cap) {
  sqlite3* db = OpenDatabase(dir + "/tips.sqlite");
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cap), data_.entries.size());
  std::int64_t found = 0;
  {
    Statement s(db, "UPDATE tips SET info = ? WHERE nodeid = ?");
    for (std::size_t i = 0; i < n; ++i) {  // one transaction each
      // The temporary string lives until the end of this full expression, so Step reads it before
      // it is destroyed, as SQLITE_STATIC requires.
      s.Text(1, data_.entries[i].info + " (edited)").Int(2, data_.entries[i].nodeid).Step();
      found += sqlite3_changes(db);
      s.Reset();
    }
  }
  sqlite3_close(db);
  Expect("replace_durable", "entries", static_cast<std::int64_t>(n), found);
  return found;
}

// Rebuilds every index, then looks up the first and last entries' node ids through the rebuilt
// index; Step's bool adds 0 or 1. Needs a non-empty data set.
std::int64_t SqliteTarget::Reindex() {
  Exec(db_, "REINDEX");
  Statement s(db_, "SELECT nodeid FROM tips WHERE nodeid = ?");
  std::int64_t found = 0;
  for (const Entry* e : {&data_.entries.front(), &data_.entries.back()}) {
    found += s.Int(1, e->nodeid).Step();
    s.Reset();
  }
  Expect("reindex", "node ids found again", 2, found);
  return static_cast<std::int64_t>(data_.entries.size());
}

std::int64_t SqliteTarget::Seek() {
  Statement s(db_, std::string("SELECT ") + kFixed + " FROM tips WHERE nodeid = ?");
  std::int64_t found = 0;
  for (std::int32_t id : data_.work.seeks) {
    // A seek counts only when a row exists and its node id is the one asked for.
    found += s.Int(1, id).Step() && ReadFixed(s) == id;
    s.Reset();
  }
  Expect("seek", "entries", static_cast<std::int64_t>(data_.work.seeks.size()), found);
  return found;
}

std::int64_t SqliteTarget::SeekMemo() {
  Statement s(db_, std::string("SELECT ") + kFixed + ", info FROM tips WHERE nodeid = ?");
  std::int64_t found = 0;
  for (std::size_t i = 0; i < data_.work.seek_memos.size(); ++i) {
    const std::int32_t id = data_.work.seek_memos[i];
    if (s.Int(1, id).Step() && ReadFixed(s) == id)
      found += std::string(s.ColumnText(9)) == data_.entries[data_.expected.seek_memo[i]].info;
    s.Reset();
  }
  Expect("seek_memo", "entries with their text", static_cast<std::int64_t>(data_.work.seek_memos.size()),
         found);
  return found;
}

std::int64_t SqliteTarget::Children() {
  Statement s(db_, std::string("SELECT ") + kFixed + " FROM tips WHERE parentid = ?");
  std::int64_t children = 0;
  for (std::int32_t folder : data_.expected.folders) {
    s.Int(1, folder);
    while (s.Step()) {
      ReadFixed(s);
      ++children;
    }
    s.Reset();
  }
  Expect("children", "children", data_.expected.children, children);
  // Counts every row under each listed folder, but reports the number of folders.
  return static_cast<std::int64_t>(data_.expected.folders.size());
}

std::int64_t SqliteTarget::KwSeek() {
  // LIMIT 1 because several entries may share a name.
  Statement s(db_, "SELECT keywords FROM tips WHERE keywords = ? LIMIT 1");
  std::int64_t found = 0;
  for (const std::string& k : data_.work.kwseeks) {
    found += s.Text(1, k).Step() && s.ColumnText(0) == k;
    s.Reset();
  }
  Expect("kwseek", "names", static_cast<std::int64_t>(data_.work.kwseeks.size()), found);
  return found;
}

std::int64_t SqliteTarget::Scan() {
  Statement s(db_, std::string("SELECT ") + kFixed + ", info FROM tips ORDER BY nodeid");
  std::int64_t records = 0, bytes = 0, last = 0;
  while (s.Step()) {
    const std::int64_t id = ReadFixed(s);
    // Ids must rise strictly from zero, so duplicate or non-positive ids also fail.
    if (id <= last) throw WrongAnswer("scan: node ids out of order");
    last = id;
    bytes += static_cast<std::int64_t>(std::string(s.ColumnText(9)).size());
    ++records;
  }
  Expect("scan", "records", static_cast<std::int64_t>(data_.entries.size()), records);
  Expect("scan", "memo bytes", data_.expected.memo_bytes, bytes);
  return records;
}

std::int64_t SqliteTarget::Search() {
  Statement s(db_, "SELECT is_tip, info FROM tips");
  std::int64_t records = 0, hits = 0;
  while (s.Step()) {
    ++records;
    // Every row is read, but only tips are searched for the needle; the reported count is rows
    // read.
    if (s.Column(0) && HoldsNeedleView(s.ColumnText(1))) ++hits;
  }
  Expect("search", "tips holding the word", data_.expected.needle_tips, hits);
  return records;
}

std::int64_t SqliteTarget::Update() {
  Exec(db_, "BEGIN");
  std::int64_t found = 0;
  {
    Statement s(db_, "UPDATE tips SET parentid = ? WHERE nodeid = ?");
    for (const tvbench::Update& u : data_.work.updates) {
      s.Int(1, u.parentid).Int(2, u.nodeid).Step();
      // sqlite3_changes gives the rows the last statement changed, so an id that matches nothing
      // adds 0.
      found += sqlite3_changes(db_);
      s.Reset();
    }
  }
  Exec(db_, "COMMIT");
  Expect("update", "entries", static_cast<std::int64_t>(data_.work.updates.size()), found);
  return found;
}

std::int64_t SqliteTarget::Delete() {
  Exec(db_, "BEGIN");
  std::int64_t found = 0;
  {
    Statement s(db_, "DELETE FROM tips WHERE nodeid = ?");
    for (std::int32_t id : data_.work.deletes) {
      s.Int(1, id).Step();
      found += sqlite3_changes(db_);
      s.Reset();
    }
  }
  Exec(db_, "COMMIT");
  Expect("delete", "entries", static_cast<std::int64_t>(data_.work.deletes.size()), found);
  // Kept for Pack's expected row count.
  deleted_ = found;
  return found;
}

std::int64_t SqliteTarget::Pack() {
  Exec(db_, "VACUUM");
  // Without a Delete in this run, deleted_ is still 0 from Create and every row must remain.
  const std::int64_t left = static_cast<std::int64_t>(data_.entries.size()) - deleted_;
  Expect("pack", "records left", left, Count(db_));
  return left;
}

// Clearing db_ makes a second call, as the destructor makes, do nothing.
void SqliteTarget::Finish() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

}  // namespace tvbench
