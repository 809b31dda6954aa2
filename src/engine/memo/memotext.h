// The memo text reader that Locate searches: a memo's raw bytes as lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

constexpr std::size_t kMemoLineWidth = 254;

// Splits memo text into lines. A line ends at CR (a following LF is skipped)
// or at the soft line break 0x8D. A line longer than `width` is cut after its
// last blank within the width (at the width when it has none) and the text
// goes on in the next line.
std::vector<std::string> MemoTextLines(std::string_view text, std::size_t width = kMemoLineWidth);

}  // namespace tv
