// Text translation between the files' OEM code page (437) and the program's
// code page (Windows-1252), plus Windows-1252 <-> UTF-8 for the tool and the
// application.
//
// Every character that both code pages have maps to its counterpart; the high
// bytes left over on either side are paired one-to-one in a fixed order, so
// the translation is a permutation of the 256 byte values and any byte
// sequence survives a write and a read unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

unsigned char OemToAnsiChar(unsigned char c);
unsigned char AnsiToOemChar(unsigned char c);

void OemToAnsiInPlace(char* text, std::size_t length);
void AnsiToOemInPlace(char* text, std::size_t length);
std::string OemToAnsi(std::string_view text);
std::string AnsiToOem(std::string_view text);

// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined become
// the C1 control characters of the same value.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. Returns false, leaving `out` unspecified, when the
// text is not valid UTF-8 or holds a character Windows-1252 cannot represent.
bool Utf8ToCp1252(std::string_view text, std::string& out);

// Code page 866 (the Russian names of spelled-out dates) to UTF-8.
std::string Cp866ToUtf8(std::string_view text);

}  // namespace tv
