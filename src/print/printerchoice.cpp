/*
 * Reports the system's printers and their default. Open creates a high-resolution QPrinter on the
 * default printer, or failing that on the first installed one, and throws PrinterError when none
 * is installed or the chosen one is not usable.
 */
#include "print/printerchoice.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tv {

QString DefaultPrinterName(const QStringList& printers, int current) {
  // Indexes of 0 and below, or past the end of the list, give an empty name.
  if (current <= 0 || current >= printers.size()) return {};
  return printers[current];
}

QStringList SystemPrinters::Printers() const {
  return QPrinterInfo::availablePrinterNames();
}

int SystemPrinters::Current() const {
  const QString name = QPrinterInfo::defaultPrinterName();
  // -1 when no default is set or the default is not in the list, as indexOf reports.
  return name.isEmpty() ? -1 : static_cast<int>(Printers().indexOf(name));
}

std::unique_ptr<QPrinter> SystemPrinters::Open() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (all.isEmpty()) throw PrinterError("No printer is installed");
    info = all.first();
  }
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid())
    throw PrinterError("The printer " + info.printerName().toStdString() + " is not usable");
  return printer;
}

}  // namespace tv
