// The key source over a work area: tag key expressions and FOR conditions are
// compiled by the expression unit against the table open in that area, and
// evaluated on its current record.
#pragma once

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

  int area() const { return area_; }

 private:
  int area_;
};

}  // namespace tv
