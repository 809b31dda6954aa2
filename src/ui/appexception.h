// AppException: the one place where an error that no operation caught is
// reported. It shows the formatted report with Abort and Ignore; Abort (or
// leaving the box without a choice) closes the main window, Ignore returns to
// the program as it is. A file sharing violation and the dataset's internal
// 1402 error show a notice first and close the main window after the report,
// whatever the answer.
#pragma once

#include <QString>
#include <functional>

namespace tv {

class Dialogs;

class AppExceptionHandler {
 public:
  // `title` gives RTrim(apptitle) (empty when the settings are not readable);
  // `close_main_window` closes the main window; `reread_locale` re-reads the
  // user's date and time formats.
  AppExceptionHandler(Dialogs& dialogs, std::function<QString()> title,
                      std::function<void()> close_main_window, std::function<void()> reread_locale = {});

  // Reports one error: its class name and message.
  void AppException(const QString& class_name, const QString& message);

  // How many reports are showing (an error raised while one shows is
  // reported too, inside the first).
  int Depth() const { return depth_; }

 private:
  Dialogs& dialogs_;
  std::function<QString()> title_;
  std::function<void()> close_;
  std::function<void()> reread_locale_;
  int depth_ = 0;
};

}  // namespace tv
