// One copy of the program per user. The first copy listens on a local socket
// named after the application title, in the user's runtime directory
// ($XDG_RUNTIME_DIR) or else in the temporary directory with the user id in
// its name (never the page file's directory); a second copy connects,
// asks the first to bring its window to the front, and ends. A socket name
// left behind by a crashed copy (nobody answers) is removed and taken over.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tv {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `key` tells programs apart (the application title, "tipvault").
  explicit SingleInstance(const QString& key, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this copy is now the only one running. False when another copy
  // answered; it has been asked to raise its window.
  bool Claim();

  // The socket's full path.
  QString ServerName() const { return name_; }
  static QString SocketPath(const QString& key);

 Q_SIGNALS:
  // Another copy asked this one to come to the front.
  void raiseRequested();

 private:
  void OnConnection();
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace tv
