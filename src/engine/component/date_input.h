// Date texts typed into a date field: the engine's validation first, then the
// desktop's short date format (the one that goes with the engine's date
// style, util/dates.h PlatformDateFormat).
#pragma once

#include <string>

namespace tv {

// The day number (days since 1899-12-30) of a date text; 0 for the style's
// empty-date text (both right-trimmed). A text the engine accepts as a date
// of the current style is normalised (a two-digit year completed by the
// century window) and then converted; when that fails the DatasetError
// message begins " Invalid (validated) date ". A text the engine does not
// accept is converted as it is; failure: " Invalid date ". Both messages go
// on with the text, the short date format and the engine's date settings.
double DateTextToDays(const std::string& text);

// The desktop's date conversion with the short date format: three numbers
// (or two: day and month of the current year) in the format's order, parted
// by the style's separator, blanks around them allowed; a year of one or two
// digits is completed by the century window. False when it is no date of the
// years 1..9999.
bool ShortFormatToDate(const std::string& text, int& year, int& month, int& day);

}  // namespace tv
