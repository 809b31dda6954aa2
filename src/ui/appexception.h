// AppException: the one place where an error that no operation caught is
// reported. It shows the formatted report with Abort and Ignore; Abort (or
// leaving the box without a choice) closes the main window, Ignore returns to
// the program as it is. A file sharing violation and the dataset's internal
// 1402 error show a notice first and close the main window after the report,
// whatever the answer.
#pragma once

#include <QString>

class QWidget;

namespace tv {

class Dialogs;
class Settings;
struct ProgramState;

class AppExceptionHandler {
 public:
  // The report's title is the settings' apptitle; each report first re-reads
  // the user's date format into `state`.
  AppExceptionHandler(Dialogs& dialogs, Settings& settings, ProgramState& state, QWidget* main_window);

  // Reports one error: its class name and message.
  void AppException(const QString& class_name, const QString& message);

  // How many reports are showing (an error raised while one shows is
  // reported too, inside the first).
  int Depth() const { return depth_; }

 private:
  QString Title();

  Dialogs& dialogs_;
  Settings& settings_;
  ProgramState& state_;
  QWidget* main_window_;
  int depth_ = 0;
};

}  // namespace tv
