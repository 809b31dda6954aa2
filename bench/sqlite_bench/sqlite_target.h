// The benchmark operations through SQLite: one table with the entry fields
// (the text as TEXT), three indexes, rollback journal, synchronous=FULL.
// Bulk operations run in one transaction each; append_durable commits every
// row on its own.
#pragma once

#include <string>

#include "common/runner.h"

struct sqlite3;

namespace tvbench {

class SqliteTarget : public Target {
 public:
  explicit SqliteTarget(const Data& data) : data_(data) {}
  ~SqliteTarget() override { Finish(); }

  std::int64_t Create(const std::string& dir) override;
  std::int64_t Append() override;
  std::int64_t AppendDurable(const std::string& dir, std::int32_t cap) override;
  std::int64_t ReplaceDurable(const std::string& dir, std::int32_t cap) override;
  std::int64_t Reindex() override;
  std::int64_t Seek() override;
  std::int64_t SeekMemo() override;
  std::int64_t Children() override;
  std::int64_t KwSeek() override;
  std::int64_t Scan() override;
  std::int64_t Search() override;
  std::int64_t Update() override;
  std::int64_t Delete() override;
  std::int64_t Pack() override;
  void Finish() override;

 private:
  const Data& data_;
  sqlite3* db_ = nullptr;
  std::int64_t deleted_ = 0;
};

}  // namespace tvbench
