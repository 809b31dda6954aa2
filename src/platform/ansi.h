// The Qt boundary: program texts (Windows-1252 std::string) <-> QString.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace tv {

QString FromAnsi(const std::string& text);
// None when the text holds a character Windows-1252 cannot represent.
std::optional<std::string> ToAnsi(const QString& text);
// For texts that came from the program code page in the first place (node
// texts, captions): characters outside it become "?".
std::string ToAnsiLossy(const QString& text);

// Line ends as the files hold them (CR LF) and as a text box shows them (LF).
QString ToStoredLineEnds(const QString& text);
QString ToShownLineEnds(const QString& text);

}  // namespace tv
