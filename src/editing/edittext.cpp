/*
 * Text helpers for tip and name editing: trimming of spaces and control characters, checking that
 * text converts to the ANSI storage form, an error message naming the first character that cannot
 * be stored, name length limits with a counter caption, and font size steps.
 */
#include "editing/edittext.h"

#include <QList>

#include "platform/ansi.h"
#include "store/entry.h"

namespace tv {
namespace {

// Every UTF-16 unit up to 32 counts as blank, so control characters are trimmed as well as spaces.
bool Blank(QChar c) {
  return c.unicode() <= 32;
}

}  // namespace

QString TrimEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && Blank(text[end - 1])) --end;
  return text.left(end);
}

QString TrimBoth(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && Blank(text[start])) ++start;
  return TrimEnd(text.mid(start));
}

std::optional<QString> FirstUnstorableCharacter(const QString& text) {
  // When the whole text converts there is no need to search character by character.
  if (ToAnsi(text)) return std::nullopt;
  // Step by code point, so that a character outside the basic plane is
  // named whole.
  for (qsizetype i = 0; i < text.size();) {
    // A high surrogate at the very end has no partner, and is taken alone.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(i, length);
    if (!ToAnsi(character)) return character;
    i += length;
  }
  return std::nullopt;
}

QString UnstorableMessage(const QString& character) {
  const char32_t code = character.toUcs4().value(0);
  // A code of 0xE9 gives "e9", then "E9", then "00E9", so the message shows at least four hex
  // digits.
  const QString hex =
      QString::number(static_cast<uint>(code), 16).toUpper().rightJustified(4, QLatin1Char('0'));
  return QStringLiteral("Cannot Save - the character \"%1\" (U+%2) cannot be stored in the data files.")
      .arg(character, hex);
}

QString StoredName(const QString& name) {
  return name.left(kMaxNameLength);
}

QString KeywordCounter(const QString& keyword) {
  // left is the limit minus the trimmed length, so an empty keyword shows the full limit. The
  // singular "Keyword" is used while at most one character has been typed.
  const qsizetype left = kMaxNameLength - TrimBoth(keyword).size();
  return (left >= kMaxNameLength - 1 ? QStringLiteral("Keyword : (%1)") : QStringLiteral("Keywords : (%1)"))
      .arg(left);
}

int BiggerFontSize(int points, bool lenient) {
  // The steps keep sizes even from 8 upward: 10 becomes 12 and 14 becomes 16. When lenient, an odd
  // size from 9 to 15 rounds up, so 9 becomes 10. A size of 16, or 15 when not lenient, is
  // returned unchanged.
  if (lenient && points >= 9 && points <= 15 && points % 2 == 1) return points + 1;
  if (points >= 8 && points <= 14 && points % 2 == 0) return points + 2;
  return points;
}

int SmallerFontSize(int points) {
  // The reverse step: 16 becomes 14 and 10 becomes 8, while odd sizes and sizes below 10 are
  // unchanged.
  if (points >= 10 && points <= 16 && points % 2 == 0) return points - 2;
  return points;
}

}  // namespace tv
