// Writing one backup set so that it can be trusted (backupset.h has the
// names and the check file).
//
// Each file is copied into a staging directory beside the data files
// (".backup.staging") under its own name and flushed to disk; the copies are
// checked there (setcheck.h); only then are they renamed to their dated
// names, and the check file is written last (temporary name, flush, rename,
// directory flush). A kill at any moment therefore leaves either the set as
// it was before, or files without a check file (unchecked, never good), or
// the whole new set with its check file.
//
// A day's earlier set is replaced by the day's next run; its check file goes
// first, so the mixture of old and new copies a kill may leave never counts
// as good. A new set that fails its check never replaces a good set of the
// same day: its copies are dropped and the good one stays.
//
//   BackupWriter w(dir, today);
//   w.Begin();  w.CopyStage(1);  w.CopyStage(2);  w.CopyStage(3);
//   w.Finish();  -> Good or Failed (Problems() says why)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "maintenance/backupset.h"

namespace tv::backup {

class BackupWriter {
 public:
  BackupWriter(std::string dir, Day day);

  // The record count each table copy must hold (from the open table, before
  // the copy); a table without one is not compared.
  void ExpectRecords(const std::string& source, std::int32_t count) { expected_[source] = count; }

  // Empties the staging directory of what an interrupted run left.
  bool Begin();
  // Copies the sources of stage 1..3 into the staging directory, each
  // flushed to disk. False when a copy failed (Problems() says which).
  bool CopyStage(int stage);
  // Checks the staged copies, puts them in place and writes the check file.
  SetState Finish();

  const std::vector<std::string>& Problems() const { return problems_; }
  const std::string& Suffix() const { return suffix_; }

 private:
  std::string Staged(const char* source) const { return staging_ + "/" + source; }
  bool Copy(const Member& member);
  void Drop();

  std::string dir_, staging_, suffix_;
  std::map<std::string, std::int32_t> expected_;
  std::vector<CheckFile::Entry> copied_;  // under their dated names
  std::vector<std::string> problems_;
};

}  // namespace tv::backup
