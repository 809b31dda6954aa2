/*
 * Formats the engine clock as a 24-hour "hh:mm:ss" text and turns such texts into 12-hour ones.
 * ReadTime and TwoDigits parse the fixed layout so that AmPm can compare the time as a count of
 * seconds.
 */
#include "util/times.h"

#include <cstdio>

#include "engine.h"

namespace tv {

namespace {

bool TwoDigits(std::string_view t, std::size_t at, int& value) {
  char a = t[at], b = t[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

// Reads "hh:mm:ss"; false for a text that is no time.
bool ReadTime(std::string_view t, int& h, int& m, int& s) {
  // The size test comes first, so TwoDigits, which reads two characters without a bounds check,
  // never runs past the end.
  return t.size() == 8 && t[2] == kTimeSeparator && t[5] == kTimeSeparator && TwoDigits(t, 0, h) &&
         TwoDigits(t, 3, m) && TwoDigits(t, 6, s);
}

}  // namespace

std::string TimeNow() {
  LocalTime now = Eng().clock();
  char buf[32];
  // Each field is taken modulo 100 so it prints as at most two digits.
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", now.hour % 100, kTimeSeparator, now.minute % 100,
                kTimeSeparator, now.second % 100);
  return buf;
}

std::string AmPm(std::string_view time) {
  std::string t(time.substr(0, 8));
  const std::string sep(1, kTimeSeparator);
  if (t == "12" + sep + "00" + sep + "00") return t + " n.";
  if (t == "00" + sep + "00" + sep + "00" || t == "24" + sep + "00" + sep + "00") {
    return "12" + sep + "00" + sep + "00 m.";
  }
  // The time of day in seconds (minutes and seconds past 59 simply add up).
  int h = 0, m = 0, s = 0;
  if (!ReadTime(t, h, m, s)) h = m = s = 0;
  int seconds = h * 3600 + m * 60 + s;
  if (seconds <= 12 * 3600) return t + " am";
  if (seconds > 24 * 3600) return t + " **";
  // For example "15:20:05" is 55205 seconds, at least 46800, so the hour becomes "03" and the
  // result "03:20:05 pm".
  if (seconds >= 13 * 3600) {
    char hour[16];
    std::snprintf(hour, sizeof hour, "%02d", h - 12);
    return hour + t.substr(2) + " pm";
  }
  return t + " pm";
}

}  // namespace tv
