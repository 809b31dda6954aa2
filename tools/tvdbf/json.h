// A small JSON reader and writer for tvdbf: one flat object per line, values
// being strings, numbers, true, false or null. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvdbf {

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString } kind = kNull;
  bool boolean = false;
  std::string text;  // the string, or the number's source text
};

using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// Parses one flat object; false with a reason in `error` for anything else.
bool ParseJsonObject(std::string_view text, JsonObject& out, std::string& error);

// `text` as a quoted JSON string (UTF-8 passed through, controls escaped).
std::string JsonQuote(std::string_view text);

}  // namespace tvdbf
