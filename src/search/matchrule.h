// The rule that decides whether a tip's text is a search hit, without Qt:
// the search pattern of a term, and a matcher that takes the text in pieces
// (a memo is read a piece at a time and never held whole).
//
// The rule, for one text:
//   1. Unless the case must match, the text is compared lowered (ASCII
//      letters only), as the pattern already is.
//   2. Only the first occurrence of the pattern counts; none: no hit.
//   3. "Show ALL combinations": the occurrence is a hit wherever it stands,
//      also inside a longer word.
//   4. Otherwise ("Exact word on its own.") the characters just before and
//      just after the first occurrence must both be boundaries: a blank or a
//      control character, or the start or end of the text. Punctuation is no
//      boundary. A first occurrence inside a word is no hit, even when a
//      later one stands alone.
//
// Texts are in the program's code page (Windows-1252) or, for a pattern of
// ASCII characters only, as stored in the OEM code page: the two code pages
// share every byte below 128 and map the bytes above among themselves, so
// such a pattern and every boundary are found at the same places in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

struct SearchOptions {
  bool match_case = false;       // "Exact Case Match"
  bool all_combinations = true;  // "Show ALL combinations"
};

// The pattern of a term: lowered (ASCII letters) unless the case must match.
std::string SearchPattern(std::string_view term, bool match_case);
// Lowers ASCII letters in place.
void LowerAscii(char* text, std::size_t length);
// A blank or a control character.
inline bool IsWordBoundary(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}
// Whether every character of `text` is below 128.
bool IsAscii(std::string_view text);

enum class MatchVerdict {
  kNoOccurrence,  // the pattern is not in the text
  kHit,
  kNotOnItsOwn,  // the first occurrence is part of a longer word (or next to punctuation)
};

class TermMatcher {
 public:
  // `pattern` as SearchPattern made it; it must not be empty.
  TermMatcher(std::string pattern, SearchOptions options);

  // Starts on a new text.
  void Reset();
  // The text's next piece. True once the verdict is settled: later pieces
  // cannot change it and need not be read.
  bool Feed(const char* piece, std::size_t length);
  // The verdict, after the last piece.
  MatchVerdict Finish();

  // Whole texts, for callers that hold one.
  MatchVerdict Match(std::string_view text);

  const std::string& Pattern() const { return pattern_; }

 private:
  enum class State { kLooking, kAwaitingAfter, kSettled };
  void Found(bool before_is_boundary);
  void Settle(bool after_is_boundary);
  // The pattern's first occurrence in `text`, its letters in either case
  // unless the case must match; npos when none.
  std::size_t Find(const char* text, std::size_t length) const;
  bool At(const char* text) const;

  std::string pattern_;
  SearchOptions options_;
  unsigned char first_ = 0, first_mask_ = 0, last_ = 0, last_mask_ = 0;
  State state_ = State::kLooking;
  MatchVerdict verdict_ = MatchVerdict::kNoOccurrence;
  bool before_is_boundary_ = false;
  std::string carry_;  // the last pattern-length characters fed, for occurrences across pieces
  std::string junction_;
};

// The flags of the last examined match (kept by the search for stepping
// through occurrences later): a hit sets both from the options (the
// all-combinations flag is cleared by an exact-word hit); a first occurrence
// inside a word sets the all-combinations flag; no occurrence leaves them.
struct LastMatchFlags {
  bool match_case = false;
  bool all_combinations = false;
  void Note(MatchVerdict verdict, const SearchOptions& options);
};

}  // namespace tv
