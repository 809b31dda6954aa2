/*
 * Answers desktop questions through Qt and POSIX: where the program keeps its files, the effective
 * user's account name, and the locale's short date format.
 */
#include "platform/desktop.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace tv {

QString ProgramDirectory() {
  const QString app_dir = QCoreApplication::applicationDirPath();
  // The Qt writability check and a POSIX write check on the real path must both pass.
  if (!app_dir.isEmpty() && QFileInfo(app_dir).isWritable() &&
      ::access(QFile::encodeName(app_dir).constData(), W_OK) == 0)
    return app_dir;
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // This fallback is used when Qt reports no data location.
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  const QString dir = data + QStringLiteral("/tipvault");
  QDir().mkpath(dir);
  return dir;
}

QString ProgramFilePath() {
  return QCoreApplication::applicationFilePath();
}

QString LoggedInUserName() {
  const passwd* pw = ::getpwuid(::geteuid());
  // With no account entry for the user, the name is an empty string.
  if (!pw || !pw->pw_name) return {};
  return QString::fromLocal8Bit(pw->pw_name).trimmed();
}

QString ShortDateFormat() {
  return QLocale::system().dateFormat(QLocale::ShortFormat);
}

}  // namespace tv
