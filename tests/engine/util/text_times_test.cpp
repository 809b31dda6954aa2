/*
 * Checks the small text helpers (trimming, repeating, Iif and FileExist) and the time texts
 * TimeNow and AmPm. TimeNow reads the engine clock.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/temp_dir.h"
#include "engine.h"
#include "util/text.h"
#include "util/times.h"

namespace tv {
namespace {

TEST(Text, TrimsRemoveControlCodesAndBlanksOnly) {
  // The length-taking constructors keep the embedded NULs that a plain literal would cut off.
  const std::string padded = std::string("\0\t\r\n ", 5) + "a b\xA0" + std::string(" \x1F\0", 3);
  EXPECT_EQ(RTrim(padded), std::string("\0\t\r\n a b\xA0", 9));  // 0xA0 is no blank here
  // LTrim stops at the first byte above the blank, so the trailing 0x1F and NUL stay.
  EXPECT_EQ(LTrim(padded), std::string("a b\xA0 \x1F\0", 7));
  EXPECT_EQ(RTrim("   "), "");
  EXPECT_EQ(LTrim(""), "");
  // 0x7F is kept: only codes up to the blank are trimmed.
  EXPECT_EQ(RTrim("x\x7F"), "x\x7F");
}

TEST(Text, ReplicateSpaceAndIif) {
  EXPECT_EQ(Replicate('|', 100), std::string(100, '|'));
  EXPECT_EQ(Replicate('|', 0), "");
  // Negative counts give an empty text rather than an error.
  EXPECT_EQ(Replicate('|', -5), "");
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(Space(-1), "");
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Iif(true, "Y", "N"), "Y");
  EXPECT_EQ(Iif(false, "Y", "N"), "N");
}

TEST(Text, FileExistSeesFilesNotDirectories) {
  testkit::TempDir dir("tvtext");
  std::string file = dir / "tips.dbf";
  EXPECT_FALSE(FileExist(file));
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExist(file));
  EXPECT_FALSE(FileExist(dir.path()));
  EXPECT_FALSE(FileExist(""));
  // A NUL inside the path does not let the name before it be found.
  EXPECT_FALSE(FileExist(dir.path() + std::string("/tips.dbf\0x", 11)));
}

TEST(Times, TimeNowReadsTheEngineClock) {
  ScopedEngine scope;
  Eng().clock = [] { return LocalTime{2026, 12, 9, 14, 5, 9}; };
  EXPECT_EQ(TimeNow(), "14:05:09");
  Eng().clock = [] { return LocalTime{2026, 12, 9, 0, 0, 0}; };
  // Midnight keeps two-digit fields: "00", not "0".
  EXPECT_EQ(TimeNow(), "00:00:00");
}

// Only exactly 12:00:00 gets "n." and only 00:00:00 or 24:00:00 gets "m." The other hour-0 times
// stay "00". Past 24:00:00 the suffix is "**", and text that is no time just gets " am".
TEST(Times, AmPmWritesTwelveHourTexts) {
  struct Case {
    const char *time, *text;
  } cases[] = {
      {"12:00:00", "12:00:00 n."},
      {"00:00:00", "12:00:00 m."},
      {"24:00:00", "12:00:00 m."},
      {"07:00:00", "07:00:00 am"},
      {"00:30:00", "00:30:00 am"},
      {"11:59:59", "11:59:59 am"},
      {"12:30:00", "12:30:00 pm"},
      {"12:59:59", "12:59:59 pm"},
      {"13:00:00", "01:00:00 pm"},
      {"13:05:09", "01:05:09 pm"},
      {"23:59:59", "11:59:59 pm"},
      {"24:00:01", "24:00:01 **"},
      {"14:05:09.123", "02:05:09 pm"},  // only the first 8 characters count
      {"nonsense", "nonsense am"},
      {"", " am"},
      {"9:5", "9:5 am"},
  };
  for (const Case& c : cases) EXPECT_EQ(AmPm(c.time), c.text) << c.time;
}

}  // namespace
}  // namespace tv
