/*
 * Converts program texts between Windows-1252 std::string and QString using the code-page UTF-8
 * conversions, and normalises line ends between the stored CR LF form and the shown LF form.
 */
#include "platform/ansi.h"

#include "codepage/codepage.h"

namespace tv {

QString FromAnsi(const std::string& text) {
  return QString::fromStdString(Cp1252ToUtf8(text));
}

std::optional<std::string> ToAnsi(const QString& text) {
  std::string out;
  if (!Utf8ToCp1252(text.toStdString(), out)) return std::nullopt;
  return out;
}

std::string ToAnsiLossy(const QString& text) {
  // The whole text is tried first. Only if that fails is each character converted on its own, and
  // any that fails becomes "?".
  if (auto exact = ToAnsi(text)) return *exact;
  std::string out;
  for (const QChar c : text) {
    std::string one;
    out += Utf8ToCp1252(QString(c).toStdString(), one) ? one : std::string("?");
  }
  return out;
}

QString ToStoredLineEnds(const QString& text) {
  // Normalising first keeps an existing "\r\n" from turning into "\r\r\n". For example,
  // "a\rb\r\nc" becomes "a\r\nb\r\nc".
  QString shown = ToShownLineEnds(text);
  return shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString ToShownLineEnds(const QString& text) {
  QString out = text;
  // Pairs are replaced before lone CRs; in the other order, "\r\n" would become two line breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

}  // namespace tv
