// The benchmark operations on the entry table through the table component,
// the way the application touches its data.
#pragma once

#include <memory>
#include <string>

#include "common/runner.h"

namespace tv {
class TTzDbf;
}

namespace tvbench {

class TipvaultTarget : public Target {
 public:
  explicit TipvaultTarget(const Data& data);
  ~TipvaultTarget() override;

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
  std::unique_ptr<tv::TTzDbf> table_;
  std::int64_t deleted_ = 0;
};

}  // namespace tvbench
