// The crash test's shared pieces: the entry table as the application opens
// it, the deterministic content of an entry, the operation log the writer
// leaves, and the model of what the table must hold after a kill.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tv {
class TTzDbf;
}

namespace crash {

// Configures `t` as the application's entry table "tips.dbf" in `dir`:
// exclusive, OEM, deleted records hidden, record count from the file size,
// production index with NODEID, PARENTID and LIST, built when missing.
void ConfigureEntryTable(tv::TTzDbf& t, const std::string& dir);

// The content of entry `id` at version `ver`; the keywords name both, so a
// record tells which version it holds.
std::string Keywords(int id, int ver);
std::string Text(int id, int ver);
int ParentOf(int id);
// Reads "n<id>v<ver>" back; false for anything else.
bool ParseKeywords(const std::string& keywords, int& id, int& ver);

// A 64-bit mix for seeds (splitmix64).
std::uint64_t Mix(std::uint64_t x);

// One line of the writer's log: "B <kind> [<id> [<ver>]]" before an
// operation starts, "D" once it has returned (after its flush).
struct Op {
  char kind = 0;  // A append, R replace, X delete, P pack, M memo pack, I reindex,
                  // O reopen without index file, S start-up (open and pack),
                  // L load: a batch of `ver` appends from node `id` on
  int id = 0;     // A, R, X (X of id 0 deletes one blank record), L
  int ver = 0;    // A, R; L: the batch's size
  std::string Line() const;
};

// The log read back: the operations that completed, and the one that was
// under way when the writer died (if any). A torn last line is dropped.
struct Log {
  std::vector<Op> done;
  std::optional<Op> pending;
  std::string failure;  // an "F ..." line: the writer stopped on an error
};
Log ReadLog(const std::string& path);
Log ParseLog(const std::string& text);

// One live record as read after recovery.
struct Record {
  int recno = 0;
  int nodeid = 0;
  int parentid = 0;
  std::string keywords;  // right-trimmed
  std::string text;
};

// What the start-up recovery came across.
struct RecoveryStats {
  long memo_repairs = 0;  // a memo pack completed at open
  long dbt_renamed = 0;   // "tips.$$$" took the place of a missing "tips.dbt"
  long journals = 0;      // a journal of a record rewritten in place was left
};

// The start-up's first step: "tips.$$$" takes the place of a missing
// "tips.dbt" in `dir`. False, with `why`, when the rename fails.
bool RenameMemoLeftover(const std::string& dir, RecoveryStats& stats, std::string& why);

// The start-up recovery on the current engine: the step above, then the
// table opens and packs; then every live record,
// into `records`. With `index_problems`, the index is checked against the
// table too ("tvdbf check" in this process). False, with `why`, when the
// table does not open, pack or read.
bool Recover(const std::string& dir, std::vector<Record>& records, RecoveryStats& stats, std::string& why,
             std::vector<std::string>* index_problems = nullptr);

// What the table holds: the version of every entry, and the blank records
// left by appends that died before their fields were written.
class Model {
 public:
  void Apply(const Op& op);
  // Checks `records` against the model, allowing either outcome for
  // `pending`; returns the problems found (empty when all is well).
  // With `torn` (after a power cut), the records that a pending append or
  // batch was writing may also be torn, part old bytes and part new, or
  // never written (see powercut_main.cpp); such a record is counted there and
  // not checked. A replace under way must leave its record whole: a torn
  // one is a problem.
  std::vector<std::string> Check(const std::vector<Record>& records, const std::optional<Op>& pending,
                                 int* torn = nullptr) const;
  // Takes the state from checked records.
  void Reset(const std::vector<Record>& records);
  std::size_t size() const { return versions_.size(); }
  int blanks() const { return blanks_; }

 private:
  std::map<int, int> versions_;
  int blanks_ = 0;
};

}  // namespace crash
