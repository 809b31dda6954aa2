/*
 * Subclasses QApplication so that any exception thrown during event delivery is caught and passed
 * to one process-wide handler, or written to stderr when no handler is set. Report is the shared
 * path for both notify and callers that caught an error themselves, and it names the exception by
 * its demangled class.
 */
#include "platform/application.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tv {

TvApplication::TvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TvApplication::Handler& TvApplication::Installed() {
  // A function-local static exists before the first SetExceptionHandler call and is shared by
  // every caller.
  static Handler handler;
  return handler;
}

void TvApplication::SetExceptionHandler(Handler handler) {
  Installed() = std::move(handler);
}

QString ExceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free. On failure the status is non-zero, and
  // the mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
  const int colons = name.lastIndexOf(QLatin1String("::"));
  // Namespaces are stripped, so "tv::DatasetError" becomes "DatasetError".
  return colons >= 0 ? name.mid(colons + 2) : name;
}

void TvApplication::Report(QObject* sender, const std::exception& e) {
  const QString message = QString::fromStdString(e.what());
  // An empty std::function tests false, so the stderr branch is taken.
  if (Installed()) {
    Installed()(sender, ExceptionClassName(e), message);
  } else {
    std::fprintf(stderr, "tipvault: %s: %s\n", qPrintable(ExceptionClassName(e)), qPrintable(message));
  }
}

bool TvApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    Report(receiver, e);
  } catch (...) {
    // A non-standard exception is reported as "runtime_error" with the message "Unknown error".
    const std::runtime_error unknown("Unknown error");
    Report(receiver, unknown);
  }
  // This is reached only after an exception, and the event is reported as not handled.
  return false;
}

}  // namespace tv
