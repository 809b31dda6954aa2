#include "ui/appexception.h"

#include "platform/ansi.h"
#include "platform/dialogs.h"
#include "store/errorreport.h"

namespace tv {

AppExceptionHandler::AppExceptionHandler(Dialogs& dialogs, std::function<QString()> title,
                                         std::function<void()> close_main_window,
                                         std::function<void()> reread_locale)
    : dialogs_(dialogs),
      title_(std::move(title)),
      close_(std::move(close_main_window)),
      reread_locale_(std::move(reread_locale)) {}

void AppExceptionHandler::AppException(const QString& class_name, const QString& message) {
  ++depth_;
  if (reread_locale_) reread_locale_();
  QString title;
  try {
    title = title_ ? title_() : QString();
  } catch (...) {
    title.clear();  // the settings themselves may be what failed
  }
  const std::string t = ToAnsiLossy(title);
  const std::string caption = ErrorCaption(t);
  const std::string message_text = ToAnsiLossy(message);

  // A fatal error's notice and report are both shown before the window
  // closes: closing it ends the event loop, and every box with it.
  const FatalError fatal = ClassifyError(message_text);
  if (fatal != FatalError::None) dialogs_.ShowMessage(FromAnsi(FatalNotice(fatal, caption)));

  const std::string report = ErrorReportText(t, ErrorStamp(), ToAnsiLossy(class_name), message_text);
  const Dialogs::Answer answer = dialogs_.MessageDlg(FromAnsi(caption), FromAnsi(report),
                                                     Dialogs::Kind::Error, Dialogs::Abort | Dialogs::Ignore);
  const bool chose = answer == Dialogs::Answer::Abort || answer == Dialogs::Answer::Ignore;
  if (!chose) dialogs_.ShowMessage(QStringLiteral("You did not select an option so exiting Application"));
  --depth_;
  if (close_ && (fatal != FatalError::None || answer != Dialogs::Answer::Ignore)) close_();
}

}  // namespace tv
