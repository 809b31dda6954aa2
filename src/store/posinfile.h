// Text search in a file, as start-up uses it to check the tree cache file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tv {

// Searches the file's bytes for `text`, reading blocks of 1024 bytes and
// calling `pump` (when given) after each block so that pending window
// messages can run. A matching byte advances the match index m (from 1); a
// byte that breaks the match adds m to a running sum s and starts over
// without comparing that byte again. Returns s when the whole text matched,
// -1 when the file ends first or cannot be opened. Callers treat results
// below 1 as "not found".
long PosInFile(std::string_view text, const std::string& file_name, const std::function<void()>& pump = {});

}  // namespace tv
