// Text helpers for the engine's single-byte (Windows-1252) texts.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// Removes trailing / leading characters with codes 0..32.
std::string RTrim(std::string_view text);
std::string LTrim(std::string_view text);

// `count` copies of `c`; empty for a count of 0 or less. A count the memory
// cannot hold records code 8 and gives the empty text.
std::string Replicate(char c, int count);
// `count` blanks; empty for a count of 0 or less.
std::string Space(int count);

// `a` when `flag` is true, else `b`.
std::string Iif(bool flag, std::string_view a, std::string_view b);

// Whether a file (anything but a directory) of that name exists.
bool FileExist(std::string_view name);

}  // namespace tv
