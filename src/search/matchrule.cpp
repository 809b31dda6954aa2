#include "search/matchrule.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tv {

namespace {

// Sixteen bytes side by side (GCC and Clang vector extensions; SSE2 or NEON
// where there is one, plain words elsewhere).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

inline char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

void LowerAscii(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) text[i] = FoldAscii(text[i]);
}

std::string SearchPattern(std::string_view term, bool match_case) {
  std::string pattern(term);
  if (!match_case) LowerAscii(pattern.data(), pattern.size());
  return pattern;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TermMatcher::TermMatcher(std::string pattern, SearchOptions options)
    : pattern_(std::move(pattern)), options_(options) {
  carry_.reserve(pattern_.size());
  junction_.reserve(2 * pattern_.size());
  // A letter of the (lowered) pattern is probed for in both cases: its
  // capital differs only in the case bit.
  const auto probe = [this](char c, unsigned char& value, unsigned char& mask) {
    value = static_cast<unsigned char>(c);
    mask = !options_.match_case && c >= 'a' && c <= 'z' ? 0x20 : 0;
  };
  if (!pattern_.empty()) {
    probe(pattern_.front(), first_, first_mask_);
    probe(pattern_.back(), last_, last_mask_);
  }
}

bool TermMatcher::At(const char* text) const {
  for (std::size_t k = 0; k < pattern_.size(); ++k)
    if ((options_.match_case ? text[k] : FoldAscii(text[k])) != pattern_[k]) return false;
  return true;
}

// The first occurrence: sixteen places at a time are probed for the
// pattern's first and last characters, and only where both fit is the whole
// pattern compared. The text is never lowered or copied.
std::size_t TermMatcher::Find(const char* text, std::size_t length) const {
  const std::size_t m = pattern_.size();
  if (m == 0 || length < m) return std::string::npos;
  const Bytes16 first = Bytes16{} + first_, first_mask = Bytes16{} + first_mask_;
  const Bytes16 last = Bytes16{} + last_, last_mask = Bytes16{} + last_mask_;
  std::size_t i = 0;
  for (; i + 16 + m - 1 <= length; i += 16) {
    Bytes16 head, tail;
    std::memcpy(&head, text + i, 16);
    std::memcpy(&tail, text + i + m - 1, 16);
    const auto both = ((head | first_mask) == first) & ((tail | last_mask) == last);
    std::uint64_t low, high;
    std::memcpy(&low, &both, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&both) + 8, 8);
    if ((low | high) == 0) continue;
    for (std::size_t j = 0; j < 16; ++j)
      if (reinterpret_cast<const unsigned char*>(&both)[j] && At(text + i + j)) return i + j;
  }
  for (; i + m <= length; ++i)
    if (At(text + i)) return i;
  return std::string::npos;
}

void TermMatcher::Reset() {
  state_ = State::kLooking;
  verdict_ = MatchVerdict::kNoOccurrence;
  before_is_boundary_ = false;
  carry_.clear();
}

void TermMatcher::Found(bool before_is_boundary) {
  before_is_boundary_ = before_is_boundary;
  if (options_.all_combinations) {
    verdict_ = MatchVerdict::kHit;
    state_ = State::kSettled;
    return;
  }
  state_ = State::kAwaitingAfter;
}

void TermMatcher::Settle(bool after_is_boundary) {
  verdict_ = before_is_boundary_ && after_is_boundary ? MatchVerdict::kHit : MatchVerdict::kNotOnItsOwn;
  state_ = State::kSettled;
}

bool TermMatcher::Feed(const char* piece, std::size_t length) {
  if (state_ == State::kSettled) return true;
  if (length == 0 || pattern_.empty()) return false;
  if (state_ == State::kAwaitingAfter) {
    Settle(IsWordBoundary(piece[0]));
    return true;
  }
  const std::size_t m = pattern_.size();
  // An occurrence that starts in the tail of the text fed before and ends in
  // this piece. The tail holds every earlier character such an occurrence
  // may start on, and the one before it (or the start of the text).
  if (!carry_.empty() && m > 1) {
    junction_.assign(carry_);
    junction_.append(piece, std::min(length, m - 1));
    const std::size_t at = Find(junction_.data(), junction_.size());
    if (at != std::string::npos) {
      Found(at == 0 ? true : IsWordBoundary(junction_[at - 1]));  // at 0: the start of the text
      if (state_ == State::kSettled) return true;
      const std::size_t after = at + m - carry_.size();  // in this piece
      if (after < length) Settle(IsWordBoundary(piece[after]));
      return state_ == State::kSettled;
    }
  }
  const std::size_t at = Find(piece, length);
  if (at != std::string::npos) {
    const bool before =
        at > 0 ? IsWordBoundary(piece[at - 1]) : carry_.empty() || IsWordBoundary(carry_.back());
    Found(before);
    if (state_ == State::kSettled) return true;
    if (at + m < length) Settle(IsWordBoundary(piece[at + m]));
    return state_ == State::kSettled;
  }
  if (length >= m) {
    carry_.assign(piece + length - m, m);
  } else {
    carry_.append(piece, length);
    if (carry_.size() > m) carry_.erase(0, carry_.size() - m);
  }
  return false;
}

MatchVerdict TermMatcher::Finish() {
  if (state_ == State::kAwaitingAfter) Settle(true);  // the occurrence ends the text
  return verdict_;
}

MatchVerdict TermMatcher::Match(std::string_view text) {
  Reset();
  Feed(text.data(), text.size());
  return Finish();
}

void LastMatchFlags::Note(MatchVerdict verdict, const SearchOptions& options) {
  switch (verdict) {
    case MatchVerdict::kHit:
      match_case = options.match_case;
      all_combinations = options.all_combinations;
      break;
    case MatchVerdict::kNotOnItsOwn:
      all_combinations = true;
      break;
    case MatchVerdict::kNoOccurrence:
      break;
  }
}

}  // namespace tv
