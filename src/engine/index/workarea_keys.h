// The key source over a work area: tag key expressions and FOR conditions are
// compiled by the expression unit against the table open in that area, and
// evaluated on its current record.
#pragma once

#include <cstdint>
#include <vector>

#include "index/key_source.h"

namespace tv {

class WorkAreaKeySource : public KeySource {
 public:
  explicit WorkAreaKeySource(int area) : area_(area) {}

  std::unique_ptr<KeyExpr> CompileKey(const std::string& text) override;
  std::unique_ptr<ForExpr> CompileFor(const std::string& text) override;
  std::uint32_t RecordCount() override;
  // Reads record `recno` into the area's buffers (deleted records too).
  bool GoRecord(std::uint32_t recno) override;

  // A build reads every record in order: with read-ahead on, GoRecord reads
  // up to `bytes` of records with one read and serves the next records from
  // that copy, into the record buffer only (key expressions read nothing
  // else; the build reads the table's current record again when it ends).
  // Only for a source that lives no longer than one build, while nothing
  // writes the table.
  void EnableReadAhead(std::size_t bytes) { read_ahead_bytes_ = bytes; }

  int area() const { return area_; }

 private:
  bool ReadAhead(std::uint32_t recno);

  int area_;
  std::size_t read_ahead_bytes_ = 0;
  std::vector<unsigned char> chunk_;  // records first_ .. first_ + count_ - 1
  std::uint32_t first_ = 0, count_ = 0;
};

}  // namespace tv
