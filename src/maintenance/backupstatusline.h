// The statistics page's line about the newest good backup set, read from the
// program directory when the page asks.
#pragma once

#include <QString>

#include "options/backupstatus.h"

namespace tv {

class BackupStatusLine : public BackupStatus {
 public:
  explicit BackupStatusLine(QString program_dir) : dir_(std::move(program_dir)) {}
  // "2026.12.13, 3 days old, passed its check (4 files)" ("made today" for a set of today); empty when no set
  // is good.
  QString NewestGoodBackup() const override;

 private:
  QString dir_;
};

}  // namespace tv
