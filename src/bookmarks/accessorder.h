// The rules of the bookmarks' access ages, without widgets: the age of a
// bookmark from its access date, the access order, the colour of an age and
// the access label's text. Dates are texts in the engine's date style, as the
// table component gives them; a blank date (the empty date) means the entry
// was never opened from the bookmarks panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The age of a bookmark that was never opened from the panel.
inline constexpr int kNeverOpened = -1;

// One bookmark as the ordering sees it.
struct BookmarkAccess {
  std::string date;        // the access date text; blank when never opened
  int age = kNeverOpened;  // days from the access date to today
};

// Whether the access date is the blank date (never opened from the panel).
// A text that is no date at all counts as never opened as well.
bool NeverOpened(std::string_view date);

// Days from the access date to today (negative for a date after today);
// kNeverOpened for a date never opened.
int AccessAge(std::string_view date, std::string_view today);

// Today's date in the engine's date style.
std::string DateText(int year, int month, int day);

// The access order as indexes into `bookmarks`: the most recently opened
// first (age 0, 1, 2, ...), bookmarks of equal age in their given order;
// then those dated after today (a clock that was set back), in their given
// order; the never-opened last, in their given order. Ages and dates are
// taken as given: a date after today is told from a never-opened bookmark
// by its date, not by its age.
std::vector<int> AccessOrder(const std::vector<BookmarkAccess>& bookmarks);

// The text colour of a bookmark by its age taken as an unsigned number:
// 0..3 green, 4..5 navy, 6..7 black, anything else (8 and more, and the
// negative ages: never opened, dated after today) red.
enum class AgeColour { Green, Navy, Black, Red };
AgeColour ColourOfAge(int age);

// The access label's text for a bookmark's access date, in the program's
// code page: empty for an empty text (the root), "Last Access - NEVER" for
// the blank date, otherwise the age in words and the date spelled out, e.g.
// "Access - yesterday : Tuesday, December 8th, 2026". A date after today
// reads "Access - after today : " + the date.
std::string AccessLabelText(std::string_view date, std::string_view today);

}  // namespace tv
