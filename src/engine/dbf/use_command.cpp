// The text form of Use, for xBase-style callers: "NAME [EXCLUSIVE] [ALIAS A]".
//
// The option words are recognised anywhere in the text, in any letter case,
// when a blank precedes them: " EXCLUSIVE" (followed by a blank or the end)
// and " ALIAS " (the alias is the next word). What remains, trimmed, is the
// file name. A text holding "LINKED LIST" or "VIRTUAL FILE" asks for an
// in-memory table, which this engine does not have (code 1101).
//
// Because the words are searched in the whole text, a path holding one of
// them ("/home/ann/My Exclusive Notes/tips.dbf") loses it here; programs that
// know their path build a UseRequest and call UseTable instead.
#include "dbf/area_util.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

// Removes the first occurrence of `word` (upper case, starting with a blank)
// that ends at a blank or the end of the text; returns where it was, or npos.
std::size_t TakeWord(std::string& cmd, std::string& upper, const std::string& word) {
  std::size_t pos = 0;
  while ((pos = upper.find(word, pos)) != std::string::npos) {
    std::size_t end = pos + word.size();
    if (end == upper.size() || upper[end] == ' ' || word.back() == ' ') {
      cmd.erase(pos, word.size());
      upper.erase(pos, word.size());
      return pos;
    }
    ++pos;
  }
  return std::string::npos;
}

}  // namespace

bool Use(const std::string& command, unsigned char* field_buffer, std::size_t buffer_size,
         const UseOptions& options) {
  Eng().errors.ResetCode();
  if (TrimBlanks(command).empty()) return CloseArea();
  if (!BufferGiven(field_buffer, buffer_size, command)) return false;
  std::string cmd = " " + command;
  std::string upper = AsciiUpper(cmd);
  if (upper.find("LINKED LIST") != std::string::npos || upper.find("VIRTUAL FILE") != std::string::npos) {
    RaiseError(1101, "In-memory tables are not supported [USE(" + command + ")]");
    return false;
  }
  UseRequest request;
  request.exclusive = TakeWord(cmd, upper, " EXCLUSIVE") != std::string::npos;
  std::size_t at = TakeWord(cmd, upper, " ALIAS ");
  if (at != std::string::npos) {
    std::size_t b = at;
    while (b < cmd.size() && cmd[b] == ' ') ++b;
    std::size_t e = cmd.find(' ', b);
    if (e == std::string::npos) e = cmd.size();
    request.alias = cmd.substr(b, e - b);
    cmd.erase(at, e - at);
  }
  request.path = TrimBlanks(cmd);
  if (request.path.empty()) {  // options alone: the area is only closed
    CloseArea();
    return true;
  }
  request.read_only = options.read_only;
  request.auto_fix_rec_count = options.auto_fix_rec_count;
  request.oem = options.oem;
  request.field_buffer = field_buffer;
  request.buffer_size = buffer_size;
  return OpenArea(request, command);
}

}  // namespace tv
