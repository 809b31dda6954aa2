/*
 * Builds and shows the report of an error that nothing else caught. The title comes from the
 * settings table when it is open, the texts are converted to ANSI strings for the report helpers,
 * and a fatal message gets its notice before the Abort/Ignore box. The answer and the fatal class
 * together decide whether the main window closes, and depth_ counts the reports in progress.
 */
#include "ui/appexception.h"

#include <QLocale>
#include <QWidget>

#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "store/errorreport.h"
#include "store/fields.h"
#include "store/programstate.h"
#include "store/settings.h"

namespace tv {

AppExceptionHandler::AppExceptionHandler(Dialogs& dialogs, Settings& settings, ProgramState& state,
                                         QWidget* main_window)
    : dialogs_(dialogs), settings_(settings), state_(state), main_window_(main_window) {}

QString AppExceptionHandler::Title() {
  try {
    // An inactive settings table gives an empty title without reading the field.
    return settings_.Dbf().Active() ? FromAnsi(settings_.Text(setting_field::kAppTitle)) : QString();
  } catch (...) {
    return {};  // the settings themselves may be what failed
  }
}

void AppExceptionHandler::AppException(const QString& class_name, const QString& message) {
  ++depth_;
  state_.ShortDateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
  const std::string t = ToAnsiLossy(Title());
  const std::string caption = ErrorCaption(t);
  const std::string message_text = ToAnsiLossy(message);

  // A fatal error's notice and report are both shown before the window
  // closes: closing it ends the event loop, and every box with it.
  const FatalError fatal = ClassifyError(message_text);
  // The fatal class is worked out from the message text alone.
  if (fatal != FatalError::None) dialogs_.ShowMessage(FromAnsi(FatalNotice(fatal, caption)));

  const std::string report = ErrorReportText(t, ErrorStamp(), ToAnsiLossy(class_name), message_text);
  const Dialogs::Answer answer = dialogs_.MessageDlg(FromAnsi(caption), FromAnsi(report),
                                                     Dialogs::Kind::Error, Dialogs::Abort | Dialogs::Ignore);
  const bool chose = answer == Dialogs::Answer::Abort || answer == Dialogs::Answer::Ignore;
  if (!chose) dialogs_.ShowMessage(QStringLiteral("You did not select an option so exiting Application"));
  --depth_;
  // A fatal error closes the window whatever the answer; otherwise every answer but Ignore closes
  // it, including no answer.
  if (main_window_ && (fatal != FatalError::None || answer != Dialogs::Answer::Ignore)) main_window_->close();
}

}  // namespace tv
