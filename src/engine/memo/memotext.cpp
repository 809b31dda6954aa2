/*
 * Splits memo text into lines at CR, CR LF or 0x8D, cutting over-long lines after their last blank
 * that fits within the width.
 */
#include "memo/memotext.h"

namespace tv {

std::vector<std::string> MemoTextLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) width = kMemoLineWidth;
  std::string line;
  auto wrap = [&] {
    // Cut an over-long line after its last blank within the width.
    while (line.size() > width) {
      std::size_t cut = line.find_last_of(' ', width - 1);
      // With width 10, "abc defghijk" finds the blank at index 3, so "abc " goes out and
      // "defghijk" stays.
      cut = cut == std::string::npos ? width : cut + 1;
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == 0x8D) {
      wrap();
      lines.push_back(std::move(line));
      line.clear();
      // Skipping the LF keeps CR LF to one break, not an extra empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() > width) wrap();
  }
  wrap();
  // An empty last line is dropped, but empty lines between breaks are kept.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace tv
