// tipvault: the program entry. Sets the application title, lets only one copy
// run per user, creates the main window and runs the message loop.
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/singleinstance.h"
#include "platform/webview.h"
#include "ui/mainform.h"

namespace {

// SIGTERM and SIGINT (session end, kill) close the main window the normal
// way, so the cache file and the settings are written and the tables closed.
int g_signal_pipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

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

// The web view's renderer refuses to start as root inside its sandbox; a
// root session (a container, a fresh machine) still gets a working view.
void AllowWebViewAsRoot() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  AllowWebViewAsRoot();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  tv::TvApplication app(argc, argv);
  tv::TvApplication::setApplicationName(QStringLiteral("tipvault"));

  tv::SingleInstance instance(QStringLiteral("tipvault"));
  if (!instance.Claim()) return 0;  // the running copy has been asked to come to the front

  tv::QtDialogs dialogs;
  tv::Tmainform mainform(tv::ProgramDirectory(), dialogs, tv::OfflineWebViewFactory());
  if (mainform.IsClosed()) return 1;  // creation failed and the user chose to end
  QObject::connect(&instance, &tv::SingleInstance::raiseRequested, &mainform, [&mainform] {
    if (mainform.isMinimized()) mainform.showNormal();
    mainform.raise();
    mainform.activateWindow();
  });
  CloseOnTerminateSignal(&mainform);
  mainform.show();
  return tv::TvApplication::exec();
}
