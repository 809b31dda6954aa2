// tipvault: the program entry. Sets the application title, lets only one copy
// run per user, creates the main window and runs the message loop.
#include <unistd.h>

#include <QFile>
#include <QTimer>
#include <ctime>

#include "help/identity.h"
#include "platform/application.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/sessionend.h"
#include "platform/singleinstance.h"
#include "platform/webview.h"
#include "tree/phasetrace.h"
#include "ui/mainform.h"

namespace {

// The web view's renderer refuses to start as root inside its sandbox; a
// root session (a container, a fresh machine) still gets a working view.
void AllowWebViewAsRoot() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

// Start-up timing for bench/startup_real.sh: with TIPVAULT_STARTUP_TRACE set
// to a file name, the program writes there, once start-up is over and the
// message queue has run dry, the wall-clock time and its peak resident
// memory ("<seconds since the epoch> <VmHWM in kB>"), then one line per
// start-up phase ("<phase> <seconds since the epoch>" when it ended), and
// closes.
void TraceStartup(tv::Tmainform* window) {
  const QString trace = qEnvironmentVariable("TIPVAULT_STARTUP_TRACE");
  if (trace.isEmpty()) return;
  auto* poll = new QTimer(window);
  QObject::connect(poll, &QTimer::timeout, window, [window, poll, trace] {
    if (!window->StartUp().Started()) return;
    poll->stop();
    QTimer::singleShot(0, window, [window, trace] {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      QByteArray peak = "0";
      QFile status(QStringLiteral("/proc/self/status"));
      if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
          if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').value(0);
      QFile out(trace);
      if (out.open(QIODevice::WriteOnly)) {
        out.write(QByteArray::number(static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9, 'f', 6) + ' ' +
                  peak + '\n');
        for (const tv::phase_trace::Phase& phase : tv::phase_trace::Phases())
          out.write(QByteArray::fromStdString(phase.name) + ' ' + QByteArray::number(phase.seconds, 'f', 6) +
                    '\n');
      }
      window->close();
    });
  });
  poll->start(2);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsEmpty("TIPVAULT_STARTUP_TRACE")) tv::phase_trace::Enable();
  tv::phase_trace::Mark("main");
  AllowWebViewAsRoot();
  tv::TvApplication app(argc, argv);
  tv::TvApplication::setApplicationName(QStringLiteral("tipvault"));
  tv::TvApplication::setDesktopFileName(QStringLiteral("tipvault"));
  tv::TvApplication::setWindowIcon(tv::ProgramIcon());

  tv::SingleInstance instance(QStringLiteral("tipvault"));
  if (!instance.Claim()) return 0;  // the running copy has been asked to come to the front

  tv::QtDialogs dialogs;
  tv::phase_trace::Mark("application");
  tv::Tmainform mainform(tv::ProgramDirectory(), dialogs, tv::OfflineWebViewFactory());
  tv::phase_trace::Mark("window created");
  if (mainform.IsClosed()) return 1;  // creation failed and the user chose to end
  QObject::connect(&instance, &tv::SingleInstance::raiseRequested, &mainform, [&mainform] {
    if (mainform.isMinimized()) mainform.showNormal();
    mainform.raise();
    mainform.activateWindow();
  });
  tv::CloseOnTerminateSignal(&mainform);
  tv::CloseOnSessionEnd(&mainform);
  TraceStartup(&mainform);
  mainform.show();
  return tv::TvApplication::exec();
}
