/*
 * Prepares the per-user page directory and writes the page file into it, calling lstat, mkdir,
 * chmod and open directly so that no symbolic link in place of the path is followed.
 */
#include "platform/pagedir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace tv {

QString PageDirectory() {
  return QDir::tempPath() + QStringLiteral("/tipvault-") + QString::number(::geteuid());
}

bool EnsurePrivateDirectory(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir);
  struct stat st {};
  // Earlier versions kept the single-instance socket at this very path: a
  // socket of ours left there gives way to the directory.
  if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
    ::unlink(path.constData());
  // A missing path is created with mode 0700. EEXIST is accepted in case another process made it
  // meanwhile, and the path is then examined again.
  if (::lstat(path.constData(), &st) != 0) {
    if (errno != ENOENT) return false;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(path.constData(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;  // a link, a file, someone else's
  // Any group or other bit, as in mode 0755, is cleared back to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
  return true;
}

bool WritePageFile(const QString& path, const QByteArray& bytes) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  // write may store fewer bytes than asked or be interrupted, so the loop resumes where it stopped
  // until every byte is out. It fails on an error or a zero-byte write.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    p += n;
    left -= n;
  }
  return ::close(fd) == 0;
}

}  // namespace tv
