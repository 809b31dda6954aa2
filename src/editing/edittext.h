// The rules the editing commands apply to what the user typed before it
// goes into the tables: trimming, line ends, the code page, and the names
// as the 60-character keywords field stores them.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace tv {

// Blanks and control characters (line breaks, tabs) off both ends, or off
// the end only.
QString TrimBoth(const QString& text);
QString TrimEnd(const QString& text);

// The first character that the files' code page (Windows-1252) cannot
// hold, or none.
std::optional<QString> FirstUnstorableCharacter(const QString& text);
// The refusal for such a character, naming it.
QString UnstorableMessage(const QString& character);

// The name as the keywords field keeps it (cut to its 60 characters).
QString StoredName(const QString& name);

// The keyword counter above the keyword box: "Keyword : (n)" while n, the
// characters left of 60 after trimming, is 59 or more, "Keywords : (n)" below.
QString KeywordCounter(const QString& keyword);

// The text box's font steps: 8->10->12->14->16 up and back down; `lenient`
// (the modify dialog) also takes the odd sizes 9 to 15 up to the next step.
int BiggerFontSize(int points, bool lenient);
int SmallerFontSize(int points);

}  // namespace tv
