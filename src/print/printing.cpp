/*
 * Runs the Print command: Confirmed checks that a printer exists and asks the user only when the
 * current printer is not the first listed; Print then writes a heading and every paragraph of the
 * text pane through a TextPrintJob on the printer that the PrinterChoice opens. The choice
 * defaults to the desktop's printers; SetPrinters swaps it before a click.
 */
#include "print/printing.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTreeWidget>

#include "codepage/codepage.h"
#include "platform/ansi.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/statuspanels.h"
#include "print/textjob.h"
#include "store/errorreport.h"
#include "store/fields.h"
#include "store/settings.h"
#include "util/dates.h"
#include "util/fulldate.h"
#include "util/text.h"
#include "util/times.h"

namespace tv {
namespace {

// Drops trailing characters that QChar counts as space: "Tip one \t" becomes "Tip one", and an
// all-blank name becomes empty.
QString RightTrimmed(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

// The wait cursor and the status text of a job in progress, taken away
// however the job ends.
class BusyPrinting {
 public:
  // Uses status panel 2. The override cursor is pushed on Qt's stack, so the destructor pops it
  // exactly once, also while an exception unwinds Print.
  BusyPrinting(StatusPanels& status, const QString& entry) : status_(status) {
    status_.Set(2, QStringLiteral("Printing ") + entry + QStringLiteral("...Standby"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyPrinting() {
    QApplication::restoreOverrideCursor();
    status_.Set(2, QString());
  }
  BusyPrinting(const BusyPrinting&) = delete;
  BusyPrinting& operator=(const BusyPrinting&) = delete;

 private:
  StatusPanels& status_;
};

}  // namespace

QString PrintErrorText(const QString& stamp, const QString& class_name, const QString& message) {
  return QStringLiteral("Print Error Detected\r\rDate Stamp       : ") + stamp +
         QStringLiteral("\r\rError Class       : ") + class_name + QStringLiteral("\rError Message  : ") +
         message + QStringLiteral("\r\rAction                : Install a printer or set a default printer.");
}

Printing::Printing(Parts parts, Settings& settings, StatusPanels& status, Dialogs& dialogs)
    : parts_(parts),
      settings_(settings),
      status_(status),
      dialogs_(dialogs),
      printers_(std::make_unique<SystemPrinters>()) {}

Printing::~Printing() = default;

void Printing::SetPrinters(std::unique_ptr<PrinterChoice> printers) {
  printers_ = std::move(printers);
}

QString Printing::Title() const {
  return FromAnsi(RTrim(settings_.Text(setting_field::kAppTitle)));
}

// Without a current item the entry is empty and printing still proceeds.
void Printing::printtoolbuttonClick() {
  const QTreeWidgetItem* node = parts_.tree->currentItem();
  const QString entry = node ? RightTrimmed(node->text(0)) : QString();
  if (!Confirmed(entry)) return;
  Print(entry);
}

bool Printing::Confirmed(const QString& entry) {
  try {
    const QStringList printers = printers_->Printers();
    // A desk without a printer would otherwise "print" into nothing.
    if (printers.isEmpty()) throw PrinterError("No printer is installed");
    // With printers {A, B}, current 1 gives "B" and the user is asked; current 0 or -1 gives an
    // empty name and the job prints without asking.
    const QString name = DefaultPrinterName(printers, printers_->Current());
    if (name.isEmpty()) return true;
    return dialogs_.MessageDlg(Title(), QStringLiteral("Print ") + entry + QStringLiteral(" Are you sure?"),
                               Dialogs::Kind::Confirmation,
                               Dialogs::Yes | Dialogs::No) == Dialogs::Answer::Yes;
  } catch (const std::exception& e) {
    // Any std::exception from reading the printers or from the dialog, the PrinterError above
    // included, ends as an error box with nothing printed.
    dialogs_.MessageDlg(
        Title(), PrintErrorText(FromAnsi(ErrorStamp()), ExceptionClassName(e), QString::fromUtf8(e.what())),
        Dialogs::Kind::Error, Dialogs::Ok);
    return false;
  }
}

void Printing::Print(const QString& entry) {
  // Destroyed last, after the job and the printer, so the cursor and status come back even when
  // Open or the job throws.
  BusyPrinting busy(status_, entry);
  const std::unique_ptr<QPrinter> printer = printers_->Open();
  TextPrintJob job(*printer);
  job.SetFont(QStringLiteral("Courier"), 8, false);
  SetCenturyOn();  // four-digit years from here on, in the heading too
  job.SetFont(QStringLiteral("Courier"), 8, true);
  job.WriteLine(QString());
  job.WriteLine(QStringLiteral("Print Generated ") + FromAnsi(OemToAnsi(FullDate(Today()))) +
                QStringLiteral(" ") + FromAnsi(AmPm(TimeNow())));
  job.WriteLine(QString());
  job.SetFont(QStringLiteral("Courier"), 9, false);
  // An empty pane has no lines at all: the heading alone is printed.
  const QTextDocument* text = parts_.text->document();
  // A QTextDocument always has at least one block, so without this check an empty pane would add a
  // blank line.
  if (!parts_.text->toPlainText().isEmpty())
    for (QTextBlock line = text->begin(); line.isValid(); line = line.next()) job.WriteLine(line.text());
  job.Close();
}

}  // namespace tv
