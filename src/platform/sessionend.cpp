#include "platform/sessionend.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

namespace tv {
namespace {

int g_signal_pipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

void CloseOnTerminateSignal(QWidget* window) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(g_signal_pipe[0], &byte, 1);
    window->close();
  });
  struct sigaction action = {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

void CloseOnSessionEnd(QWidget* window) {
  // Qt 6 closes no window by itself when the session ends: the session
  // manager asks for the data (commitDataRequest) and then ends the event
  // loop, or the X connection goes.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                   [window](QSessionManager&) { window->close(); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { window->close(); });
}

}  // namespace tv
