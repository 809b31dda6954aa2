// The private per-user directory of the page file that the web view shows:
// <temp>/tipvault-<uid>, mode 0700. A directory that is a symbolic link, no
// directory at all or another user's is refused, so nobody else can read the
// page or swap the file under it.
#pragma once

#include <QByteArray>
#include <QString>

namespace tv {

// <temp>/tipvault-<uid>, with <temp> the system's temporary directory ($TMPDIR
// or /tmp).
QString PageDirectory();

// Makes sure `dir` is a private directory of ours: creates it with mode 0700
// when it is missing (or when a socket of ours stands in its place), takes the
// group and other permissions off one of ours.
// False when it is a link, no directory, another user's, or cannot be made.
bool EnsurePrivateDirectory(const QString& dir);

// Writes `bytes` as the whole content of `path` without following a link in
// its place. False when the file cannot be written.
bool WritePageFile(const QString& path, const QByteArray& bytes);

}  // namespace tv
