/*
 * Guards a single running copy through a local socket. Claim first connects as a client; when a
 * server answers, it sends "raise" and reports that another copy runs. Otherwise it becomes the
 * server, and OnConnection emits raiseRequested for each incoming "raise".
 */
#include "platform/singleinstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tv {
namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr QByteArrayView kRaise = "raise\n";
}  // namespace

QString SingleInstance::SocketPath(const QString& key) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // With key "tipvault" and runtime directory /run/user/1000, the path is
  // /run/user/1000/tipvault.instance; without one, the uid joins the name in the temporary
  // directory.
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
    return runtime + QLatin1Char('/') + key + QStringLiteral(".instance");
  return QDir::tempPath() + QLatin1Char('/') + key + QLatin1Char('-') + QString::number(::geteuid()) +
         QStringLiteral(".instance");
}

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), name_(SocketPath(key)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim() {
  {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
      probe.write(kRaise.data(), kRaise.size());
      // The request is flushed before disconnecting, so the running copy receives it before this
      // one ends.
      probe.waitForBytesWritten(kConnectTimeoutMs);
      probe.disconnectFromServer();
      return false;
    }
  }
  server_ = new QLocalServer(this);
  // Only the same user may connect to the socket.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // Nobody answered: the name is a leftover of a copy that crashed.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return true;  // run without the guard rather than not at all
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  return true;
}

void SingleInstance::OnConnection() {
  // Drains every pending connection; each socket deletes itself once it disconnects.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().contains("raise")) Q_EMIT raiseRequested();
    });
  }
}

}  // namespace tv
