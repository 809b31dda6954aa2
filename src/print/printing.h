// Printing: the entry shown in the text pane goes to the current printer as
// plain text under a short heading. The toolbar's Print and the tree popup's
// Print both land in printtoolbuttonClick.
#pragma once

#include <QString>
#include <memory>

#include "print/printerchoice.h"

class QPlainTextEdit;
class QTreeWidget;

namespace tv {

class Dialogs;
class Settings;
class StatusPanels;

class Printing {
 public:
  struct Parts {
    QTreeWidget* tree = nullptr;     // tv: the selected entry names the job
    QPlainTextEdit* text = nullptr;  // tzMemo1: what is printed
  };
  Printing(Parts parts, Settings& settings, StatusPanels& status, Dialogs& dialogs);
  ~Printing();

  // The desktop's printers unless a test hands in its own.
  void SetPrinters(std::unique_ptr<PrinterChoice> printers);

  // Asks for confirmation when a printer other than the first is current,
  // reports a missing printer, then prints the heading "Print Generated " +
  // date and time (Courier 8, bold) and every line of the text pane (Courier
  // 9). The date and time come from the engine's clock. Failures of the job
  // itself go to the application's error report.
  void printtoolbuttonClick();

 private:
  QString Title() const;
  // The confirmation; false when the user said No or an error was shown.
  bool Confirmed(const QString& entry);
  void Print(const QString& entry);

  Parts parts_;
  Settings& settings_;
  StatusPanels& status_;
  Dialogs& dialogs_;
  std::unique_ptr<PrinterChoice> printers_;
};

// The message shown when no printer can be found or asked about, lines
// separated by carriage returns.
QString PrintErrorText(const QString& stamp, const QString& class_name, const QString& message);

}  // namespace tv
