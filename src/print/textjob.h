// A plain-text print job: lines written one after another down the page in
// the job's current font. A line wider than the page wraps (at a word when it
// can), and a full page starts the next one; nothing is cut off.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

class QPrinter;

namespace tv {

class TextPrintJob {
 public:
  // Starts the job; throws PrinterError when the printer refuses it.
  explicit TextPrintJob(QPrinter& printer);
  // A job that was not closed is abandoned: nothing half-done is printed.
  ~TextPrintJob();
  TextPrintJob(const TextPrintJob&) = delete;
  TextPrintJob& operator=(const TextPrintJob&) = delete;

  void SetFont(const QString& family, int points, bool bold);
  void WriteLine(const QString& line);
  // Ends the job, which sends it to the printer; throws PrinterError when
  // that fails.
  void Close();

 private:
  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  double y_ = 0;  // where the next line starts on the page, in device pixels
  bool closed_ = false;
};

}  // namespace tv
