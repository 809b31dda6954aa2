// The application object: every exception that escapes an event handler
// arrives here and goes to the installed handler (the main window's
// AppException) instead of ending the program. Code below the window
// reports an error it has caught with Report.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace tv {

class TvApplication : public QApplication {
 public:
  using Handler = std::function<void(QObject* sender, const QString& class_name, const QString& message)>;

  TvApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Installs the handler of unhandled errors (an empty one removes it).
  static void SetExceptionHandler(Handler handler);
  // Reports an exception as notify would.
  static void Report(QObject* sender, const std::exception& e);

 private:
  static Handler& Installed();
};

// The class name of an exception object, without namespaces ("DatasetError").
QString ExceptionClassName(const std::exception& e);

}  // namespace tv
