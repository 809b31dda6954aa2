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

// One live record as read after recovery.
struct Record {
  int recno = 0;
  int nodeid = 0;
  int parentid = 0;
  std::string keywords;  // right-trimmed
  std::string text;
};

// What the table holds: the version of every entry, and the blank records
// left by appends that died before their fields were written.
class Model {
 public:
  void Apply(const Op& op);
  // Checks `records` against the model, allowing either outcome for
  // `pending`; returns the problems found (empty when all is well).
  std::vector<std::string> Check(const std::vector<Record>& records, const std::optional<Op>& pending) const;
  // Takes the state from checked records.
  void Reset(const std::vector<Record>& records);
  std::size_t size() const { return versions_.size(); }
  int blanks() const { return blanks_; }

 private:
  std::map<int, int> versions_;
  int blanks_ = 0;
};

}  // namespace crash
