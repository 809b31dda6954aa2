/*
 * Derives bookmark ages and how they show: a date that DecodeDate rejects counts as never opened,
 * ages are day differences to today, AccessOrder stable-sorts indexes by a (group, age) rank,
 * ColourOfAge maps an age to a colour band, and AccessLabelText builds the label.
 */
#include "bookmarks/accessorder.h"

#include <algorithm>
#include <numeric>

#include "codepage/codepage.h"
#include "engine.h"
#include "util/dates.h"
#include "util/fulldate.h"
#include "util/text.h"

namespace tv {

bool NeverOpened(std::string_view date) {
  CivilDate unused;
  return !DecodeDate(date, unused);
}

int AccessAge(std::string_view date, std::string_view today) {
  if (NeverOpened(date)) return kNeverOpened;
  return DateDiff(today, date);
}

std::string DateText(int year, int month, int day) {
  // With the century off the year is reduced to two digits, e.g. 2026 becomes 26.
  return DateFrom(Eng().dates.century ? year : year % 100, month, day);
}

std::vector<int> AccessOrder(const std::vector<BookmarkAccess>& bookmarks) {
  // Dated bookmarks by age, then those dated after today, then the never opened.
  const auto rank = [&](int i) {
    const BookmarkAccess& b = bookmarks[static_cast<std::size_t>(i)];
    // Ranks compare as pairs: ages {3, never, -2, 0} give (0,3), (2,0), (1,0), (0,0), so the order
    // is 3, 0, 2, 1.
    if (NeverOpened(b.date)) return std::pair(2, 0);
    if (b.age < 0) return std::pair(1, 0);
    return std::pair(0, b.age);
  };
  std::vector<int> order(bookmarks.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
  return order;
}

AgeColour ColourOfAge(int age) {
  // The unsigned cast turns any negative age into a large value, which falls into the red default.
  switch (static_cast<unsigned>(age)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return AgeColour::Green;
    case 4:
    case 5:
      return AgeColour::Navy;
    case 6:
    case 7:
      return AgeColour::Black;
    default:
      return AgeColour::Red;
  }
}

std::string AccessLabelText(std::string_view date, std::string_view today) {
  if (date.empty()) return {};
  if (NeverOpened(date)) return "Last Access - NEVER";
  // The difference is computed again from the dates, not taken from a stored age.
  const int d = DateDiff(today, date);
  std::string words;
  if (d < 0)
    words = "after today";
  else if (d == 0)
    words = "today";
  else if (d == 1)
    words = "yesterday";
  else if (d <= 6)
    words = std::to_string(d) + " days ago";
  else if (d == 7)
    words = "Last week";
  else
    words = "> week ago";
  return "Access - " + words + " : " + OemToAnsi(FullDate(date));
}

}  // namespace tv
