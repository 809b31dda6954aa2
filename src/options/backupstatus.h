// What the statistics page asks of the backups: a line about the newest
// backup that passed its check. The backups' own code implements it.
#pragma once

#include <QString>

namespace tv {

class BackupStatus {
 public:
  virtual ~BackupStatus() = default;
  // The age and state of the newest good backup, ready to show; empty when
  // none is known.
  virtual QString NewestGoodBackup() const = 0;
};

}  // namespace tv
