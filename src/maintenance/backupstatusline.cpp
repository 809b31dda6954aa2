#include "maintenance/backupstatusline.h"

#include <QDate>
#include <QFile>

#include "maintenance/backupset.h"

namespace tv {

QString BackupStatusLine::NewestGoodBackup() const {
  const auto set = backup::NewestGoodBackupSet(QFile::encodeName(dir_).toStdString());
  if (!set) return {};
  const QDate made(set->day.year, set->day.month, set->day.day);
  const qint64 age = made.daysTo(QDate::currentDate());
  const QString days = age == 1 ? QStringLiteral("1 day old") : QStringLiteral("%1 days old").arg(age);
  return QStringLiteral("%1, %2, passed its check (%3 files)")
      .arg(QString::fromStdString(set->suffix), days)
      .arg(set->files.size());
}

}  // namespace tv
