// The current time as text, and 24-hour times as 12-hour texts.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The separator of time texts.
constexpr char kTimeSeparator = ':';

// The engine clock's time as "hh:mm:ss" (24-hour, two digits each).
std::string TimeNow();

// A 24-hour time "hh:mm:ss" (only its first 8 characters count) as a 12-hour
// text: noon is "12:00:00 n.", midnight (00:00:00 or 24:00:00) "12:00:00 m.",
// up to 12 o'clock t + " am", from 13 o'clock the hour less 12 + " pm",
// between 12 and 13 t + " pm", past 24 t + " **". A text that is no time
// counts as 0 (t + " am"). Never reports an error.
std::string AmPm(std::string_view time);

}  // namespace tv
