/*
 * Prints plain text with a QPainter on a QPrinter: the constructor begins the painter, SetFont
 * sets the font for later lines, WriteLine lays each line out to the page width and draws its
 * wrapped lines at y_, and Close ends the painter; a job destroyed unclosed is aborted.
 */
#include "print/textjob.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QTextLayout>

#include "print/printerchoice.h"

namespace tv {

TextPrintJob::TextPrintJob(QPrinter& printer) : printer_(printer) {
  if (!painter_.begin(&printer_))
    throw PrinterError("Cannot start a print job on " + printer_.printerName().toStdString());
}

TextPrintJob::~TextPrintJob() {
  if (closed_ || !painter_.isActive()) return;
  printer_.abort();
  painter_.end();
}

void TextPrintJob::SetFont(const QString& family, int points, bool bold) {
  font_ = QFont(family, points);
  font_.setStyleHint(QFont::TypeWriter);
  font_.setBold(bold);
  painter_.setFont(font_);
}

void TextPrintJob::WriteLine(const QString& line) {
  const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTabStopDistance(QFontMetricsF(font_, &printer_).horizontalAdvance(QLatin1Char(' ')) * 8);
  QTextLayout layout(line, font_, &printer_);
  layout.setTextOption(option);
  layout.beginLayout();
  double top = 0;
  for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
    l.setLineWidth(page.width());
    l.setPosition(QPointF(0, top));
    top += l.height();
  }
  layout.endLayout();
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine l = layout.lineAt(i);
    // Skipping the break while y_ is 0 keeps a line taller than the page from leaving a blank page
    // before it.
    if (y_ > 0 && y_ + l.height() > page.height()) {
      if (!printer_.newPage()) throw PrinterError("The printer refused a new page");
      y_ = 0;
    }
    l.draw(&painter_, QPointF(0, y_ - l.y()));
    y_ += l.height();
  }
}

void TextPrintJob::Close() {
  // Set before end so the destructor does not abort a job whose end failed.
  closed_ = true;
  if (!painter_.end()) throw PrinterError("The print job could not be sent to the printer");
}

}  // namespace tv
