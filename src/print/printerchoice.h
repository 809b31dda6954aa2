// Which printer a print job goes to. The desktop's list comes from
// QPrinterInfo; tests hand in a list of their own and a PDF printer.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>

class QPrinter;

namespace tv {

// A printer that is missing or cannot take a job.
class PrinterError : public std::runtime_error {
 public:
  explicit PrinterError(const std::string& message) : std::runtime_error(message) {}
};

class PrinterChoice {
 public:
  virtual ~PrinterChoice() = default;
  // The installed printers' names, in the platform's order.
  virtual QStringList Printers() const = 0;
  // The position of the current (default) printer in Printers(); -1 for none.
  virtual int Current() const = 0;
  // The current printer, or the first of the list when none is current, set
  // up for a job. Throws PrinterError when there is none.
  virtual std::unique_ptr<QPrinter> Open() = 0;
};

// The name shown in the print confirmation: empty when there is no current
// printer and when the current one is the first of the list (the usual
// single-printer desk, which prints without asking); else its name.
QString DefaultPrinterName(const QStringList& printers, int current);

// The desktop's printers (CUPS through QPrinterInfo).
class SystemPrinters : public PrinterChoice {
 public:
  QStringList Printers() const override;
  int Current() const override;
  std::unique_ptr<QPrinter> Open() override;
};

}  // namespace tv
