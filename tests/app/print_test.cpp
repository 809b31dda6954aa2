// Printing: the shown tip goes to the printer as a PDF, which is read back
// with pdftotext (heading, every line, nothing cut off at the page's edge or
// bottom) and pdffonts (a bold and a regular face); the confirmation asked
// only when a printer other than the first is current; a desk without a
// printer gets the error box and no job; No and a failing job leave the
// status bar and the cursor as they were.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app_fixture.h"
#include "codepage/codepage.h"
#include "engine.h"
#include "platform/application.h"
#include "print/printing.h"
#include "util/dates.h"
#include "util/fulldate.h"

using namespace tv;
using namespace tvtest;

namespace {

// A printer list of the test's choosing; the job goes to a PDF file.
class PdfPrinters : public PrinterChoice {
 public:
  // Holds the names the print code is offered, the index of the current one (-1 for none, as in
  // the no-printer and "none is current" cases) and the PDF path that every opened job writes to.
  PdfPrinters(QStringList names, int current, QString pdf)
      : names_(std::move(names)), current_(current), pdf_(std::move(pdf)) {}
  QStringList Printers() const override { return names_; }
  int Current() const override { return current_; }
  // Each call counts itself and runs the hook before the failure check, so a test sees the
  // window's state at the moment a job starts even when the job then fails; otherwise it returns a
  // high-resolution printer whose output is the PDF file.
  std::unique_ptr<QPrinter> Open() override {
    ++opened;
    if (on_open) on_open();
    if (fail_open) throw PrinterError("The printer is out of paper");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf_);
    return printer;
  }
  // Tests read 0 here as proof that no job was started.
  int opened = 0;
  bool fail_open = false;
  std::function<void()> on_open;

 private:
  QStringList names_;
  int current_;
  QString pdf_;
};

// Returns only standard output; after 30 seconds without finishing it returns a marker naming the
// program, so a later comparison fails with readable text instead of hanging.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return QStringLiteral("<%1 did not finish>").arg(program);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString PdfText(const QString& pdf) {
  // With -layout the text keeps each printed line on its own line, and "-" sends it to standard
  // output.
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The words of a text, whatever lines and pages they were wrapped onto.
QStringList Words(const QString& text) {
  // SkipEmptyParts drops the empty string that leading or trailing whitespace would otherwise
  // give.
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// 90 words, w1001 to w1090, each 5 characters plus a space: 540 characters, far wider than one
// printed line.
const std::string kLongLine = [] {
  std::string line;
  for (int i = 1; i <= 90; ++i) line += "w" + std::to_string(1000 + i) + " ";
  return line;
}();

const std::string kManyLines = [] {
  std::string text;
  for (int i = 1; i <= 160; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text + kLongLine;
}();

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir_;
  // Owns the started window; it is reset in cleanup before the directory it reads its files from.
  std::unique_ptr<Started> w_;
  // Not owned: it points into the choice handed to the window and is valid only while w_ lives.
  PdfPrinters* printers_ = nullptr;
  QString pdf_;

  // Each call makes a fresh directory with a folder and three tips, starts the window on it, swaps
  // in the PDF printers and selects the named entry, so a print prints that tip.
  void Start(QStringList printers, int current, const char* entry = "Alpha tip") {
    dir_ = std::make_unique<QTemporaryDir>();
    pdf_ = dir_->filePath(QStringLiteral("out.pdf"));
    WriteEntries(dir_->path(), {Folder(1, 0, "Docs"),
                                Tip(2, 1, "Alpha tip", "first line\r\nsecond line\r\n\r\n\tindented line"),
                                Tip(3, 1, "Empty tip", ""), Tip(4, 1, "Long tip", kManyLines)});
    w_ = std::make_unique<Started>(dir_->path());
    auto choice = std::make_unique<PdfPrinters>(std::move(printers), current, pdf_);
    // The pointer is taken before the move, after which choice is empty.
    printers_ = choice.get();
    (*w_)->Print().SetPrinters(std::move(choice));
    Click(**w_, Node((*w_)->tv(), QString::fromLatin1(entry)));
  }

 private Q_SLOTS:
  void init() {
    // A fixed clock makes the heading's date and time known: 16:15:46 prints as 04:15:46 pm.
    Eng().clock = [] { return LocalTime{2026, 12, 13, 16, 15, 46}; };
  }
  // The window goes first because it still uses the directory's files; the real clock is put back
  // for the next test.
  void cleanup() {
    w_.reset();
    dir_.reset();
    Eng().clock = SystemClock;
  }

  void printsHeadingAndEveryLine_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("toolbar button") << QStringLiteral("printtoolbutton");
    QTest::newRow("popup item") << QStringLiteral("popup_print");
  }
  void printsHeadingAndEveryLine() {
    QFETCH(QString, control);
    Start({QStringLiteral("Office")}, 0);
    QString status_while_printing;
    // The status text is read at the moment the job opens, i.e. while printing is under way.
    printers_->on_open = [this, &status_while_printing] { status_while_printing = (*w_)->StatusText(2); };
    if (control == QLatin1String("printtoolbutton")) {
      QToolButton* print = Button(**w_, "printtoolbutton");
      QVERIFY(print->isEnabled());
      QTest::mouseClick(print, Qt::LeftButton);
    } else {
      auto* item = (*w_)->findChild<QAction*>(control);
      QVERIFY(item);
      item->trigger();
    }
    QCOMPARE(w_->dialogs.messages, QStringList());  // the only printer: no question
    QCOMPARE(status_while_printing, QStringLiteral("Printing Alpha tip...Standby"));
    QCOMPARE((*w_)->StatusText(2), QString());
    QVERIFY(!QApplication::overrideCursor());

    const QString text = PdfText(pdf_);
    // The expected date is built by the same conversion the heading uses, then checked against the
    // known day with its four-digit year.
    const QString date = QString::fromLatin1(OemToAnsi(FullDate(Today())).c_str());
    QVERIFY2(date.endsWith(QLatin1String("December 13th, 2026")), qPrintable(date));  // four-digit year
    QVERIFY2(text.contains(QStringLiteral("Print Generated ") + date + QStringLiteral(" 04:15:46 pm")),
             qPrintable(text));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the index of the first line that equals the text once trimmed, or -1 when no line
    // does.
    const auto at = [&lines](const QString& what) {
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == what) return i;
      return -1;
    };
    const int first = at(QStringLiteral("first line"));
    // Greater than 0, not just found: at least one line, the heading, comes before the body.
    QVERIFY2(first > 0, qPrintable(text));
    QVERIFY(at(QStringLiteral("Print Generated ") + date + QStringLiteral(" 04:15:46 pm")) < first);
    QCOMPARE(at(QStringLiteral("second line")), first + 1);
    QVERIFY(at(QStringLiteral("indented line")) > first + 2);  // after the empty line, which is kept

    // The heading in bold Courier, the lines in the regular face.
    const QString fonts = Run(QStringLiteral("pdffonts"), {pdf_});
    QVERIFY2(fonts.contains(QLatin1String("Bold")), qPrintable(fonts));
    // pdffonts lists one line per font, so two matches mean both a bold and a regular monospaced
    // face are embedded.
    QVERIFY2(fonts.count(QLatin1String("Mono")) >= 2 || fonts.count(QLatin1String("Courier")) >= 2,
             qPrintable(fonts));
  }

  void longTextRunsOverPagesAndWraps() {
    Start({QStringLiteral("Office")}, 0, "Long tip");
    QTest::mouseClick(Button(**w_, "printtoolbutton"), Qt::LeftButton);
    const QString pages = Run(QStringLiteral("pdfinfo"), {pdf_});
    // The first digit of the page count must be 2 to 9, so a one-page print fails.
    QVERIFY2(QRegularExpression(QStringLiteral("Pages:\\s+[2-9]")).match(pages).hasMatch(),
             qPrintable(pages));
    const QStringList words = Words(PdfText(pdf_));
    // The word "160" shows the last numbered line was printed, not dropped at the bottom.
    QVERIFY(words.contains(QStringLiteral("160")));
    // The line wider than the page is wrapped, not cut: every word is there, in order.
    const QStringList wanted = Words(QString::fromLatin1(kLongLine.c_str()));
    // The heading comes before the body, so the first long-line word must be past index 0; the
    // next 90 words must then equal the long line word for word.
    const qsizetype start = words.indexOf(wanted.first());
    QVERIFY(start > 0);
    QCOMPARE(words.mid(start, wanted.size()), wanted);
  }

  void emptyPanePrintsTheHeadingAlone() {
    Start({QStringLiteral("Office")}, 0, "Empty tip");
    QTest::mouseClick(Button(**w_, "printtoolbutton"), Qt::LeftButton);
    const QStringList words = Words(PdfText(pdf_));
    // For an empty tip only the heading is printed: it starts with "Print" and ends with the
    // time's "pm".
    QVERIFY2(
        !words.isEmpty() && words.first() == QLatin1String("Print") && words.last() == QLatin1String("pm"),
        qPrintable(words.join(QLatin1Char(' '))));
  }

  // The question is asked only when the current printer has a name under the
  // rule: neither no current printer nor the first of the list.
  void confirmation_data() {
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<int>("current");
    // The answer is carried as an int and cast back to Dialogs::Answer in the test.
    QTest::addColumn<int>("answer");  // Dialogs::Answer
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("printed");
    const QStringList two{QStringLiteral("Office"), QStringLiteral("Laser")};
    const int yes = static_cast<int>(Dialogs::Answer::Yes), no = static_cast<int>(Dialogs::Answer::No);
    QTest::newRow("first is current") << two << 0 << yes << false << true;
    QTest::newRow("none is current") << two << -1 << yes << false << true;
    QTest::newRow("second is current, Yes") << two << 1 << yes << true << true;
    QTest::newRow("second is current, No") << two << 1 << no << true << false;
    // Answer None stands for the box being closed without a choice; like No it prints nothing.
    QTest::newRow("box closed") << two << 1 << static_cast<int>(Dialogs::Answer::None) << true << false;
  }
  void confirmation() {
    QFETCH(QStringList, printers);
    QFETCH(int, current);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, printed);
    Start(printers, current);
    // The fake dialogs hand out this queued answer; messages from start-up are cleared so only the
    // question is counted.
    w_->dialogs.answers = {static_cast<Dialogs::Answer>(answer)};
    w_->dialogs.messages.clear();
    (*w_)->Print().printtoolbuttonClick();
    QCOMPARE(w_->dialogs.messages.size(), asked ? 1 : 0);
    if (asked) QCOMPARE(w_->dialogs.messages.first(), QStringLiteral("Print Alpha tip Are you sure?"));
    // The PDF exists only if a job was opened and written.
    QCOMPARE(QFile::exists(pdf_), printed);
  }

  void noAnswerLeavesTheStatusBar() {
    Start({QStringLiteral("Office"), QStringLiteral("Laser")}, 1);
    (*w_)->findChild<QLabel*>(QStringLiteral("statuspanel2"))->setText(QStringLiteral("as before"));
    w_->dialogs.answers = {Dialogs::Answer::No};
    (*w_)->Print().printtoolbuttonClick();
    QCOMPARE((*w_)->StatusText(2), QStringLiteral("as before"));
    // With No, Open is never called and the status bar keeps its earlier text.
    QCOMPARE(printers_->opened, 0);
  }

  void noPrinterShowsTheErrorAndPrintsNothing() {
    // An empty list with no current printer.
    Start({}, -1);
    (*w_)->findChild<QLabel*>(QStringLiteral("statuspanel2"))->setText(QStringLiteral("as before"));
    w_->dialogs.messages.clear();
    QTest::mouseClick(Button(**w_, "printtoolbutton"), Qt::LeftButton);
    QCOMPARE(w_->dialogs.messages.size(), 1);
    // The error message's lines are separated by '\r'; eight lines including the blank spacer
    // lines.
    const QStringList lines = w_->dialogs.messages.first().split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], QStringLiteral("Print Error Detected"));
    QCOMPARE(lines[1], QString());
    // The error's date stamp carries the time to the minute only, 04:15 pm from the fixed clock.
    QVERIFY2(lines[2].startsWith(QLatin1String("Date Stamp       : ")) &&
                 lines[2].contains(QLatin1String("December 13th")) &&
                 lines[2].endsWith(QLatin1String(" 04:15 pm")),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], QString());
    QCOMPARE(lines[4], QStringLiteral("Error Class       : PrinterError"));
    QCOMPARE(lines[5], QStringLiteral("Error Message  : No printer is installed"));
    QCOMPARE(lines[6], QString());
    QCOMPARE(lines[7], QStringLiteral("Action                : Install a printer or set a default printer."));
    QCOMPARE(printers_->opened, 0);
    QVERIFY(!QFile::exists(pdf_));
    QCOMPARE((*w_)->StatusText(2), QStringLiteral("as before"));
  }

  // A job that fails once started is the application's error report's; the
  // wait cursor and the "Printing" text do not outlive it.
  void failedJobLeavesNoBusyState() {
    Start({QStringLiteral("Office")}, 0);
    // Open now throws after running its hook, so the exception leaves the click handler itself.
    printers_->fail_open = true;
    QVERIFY_THROWS_EXCEPTION(PrinterError, (*w_)->Print().printtoolbuttonClick());
    // Neither the wait cursor nor the "Printing" text may survive the exception, and no PDF is
    // written.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE((*w_)->StatusText(2), QString());
    QVERIFY(!QFile::exists(pdf_));
  }
};

int main(int argc, char** argv) {
  // The application object is built before the test runs, since the windows the tests start need
  // it.
  TvApplication app(argc, argv);
  PrintTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "print_test.moc"
