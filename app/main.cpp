// tipvault: the program entry. Sets the application title, lets only one copy
// run per user, creates the main window and runs the message loop.
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/singleinstance.h"
#include "platform/webview.h"
#include "ui/application.h"
#include "ui/mainform.h"

int main(int argc, char* argv[]) {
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
  mainform.show();
  return tv::TvApplication::exec();
}
