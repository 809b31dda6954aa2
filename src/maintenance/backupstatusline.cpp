/*
 * Builds the statistics line from the newest good backup set in the program directory: its date
 * suffix, its age in days and its file count.
 */
#include "maintenance/backupstatusline.h"

#include <QFile>

#include "maintenance/backupset.h"
#include "maintenance/maintenance.h"

namespace tv {

QString BackupStatusLine::NewestGoodBackup() const {
  // The directory is encoded to the local 8-bit file-name form used by the backup code.
  const auto set = backup::NewestGoodBackupSet(QFile::encodeName(dir_).toStdString());
  if (!set) return {};
  // The engine's clock, as the runs that date the sets.
  const std::int64_t age = backup::DayNumber(EngineToday()) - backup::DayNumber(set->day);
  const QString days = age == 0   ? QStringLiteral("made today")
                       : age == 1 ? QStringLiteral("1 day old")
                                  : QStringLiteral("%1 days old").arg(age);
  return QStringLiteral("%1, %2, passed its check (%3 files)")
      .arg(QString::fromStdString(set->suffix), days)
      .arg(set->files.size());
}

}  // namespace tv
