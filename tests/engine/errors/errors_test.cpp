/*
 * Checks the engine's error layer: the fixed description text for each numeric code, how an
 * ErrorChannel keeps a raised code and its formatted message until they are taken, how the
 * report-at-once setting either hands messages to an installed handler or leaves them stored, and
 * how errno values map onto engine codes. The channel tests each open a ScopedEngine and reach the
 * channel through Eng().errors. The death test lets the default handler run, and that handler
 * prints the message and ends the process with the code as exit status.
 */
#include "errors/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "engine.h"

namespace tv {
namespace {

// Codes outside the listed ones fall back to Undefined error, as 7, 163 and 65535 show, and code 0
// has an empty text. Several codes share one text: 14 and 20 both give Unknown unit, and 1203
// through 1299 all give Network Error.
TEST(ErrorDescription, FixedTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, ""},
      {2, "File not found"},
      {14, "Unknown unit"},
      {20, "Unknown unit"},
      {32, "File sharing violation"},
      {101, "Disk write error (probable cause: Disk Full)."},
      {150, "Disk write-protected"},  // 150..162 are 19..30 and 32
      {161, "Device read fault"},
      {162, "File sharing violation"},
      {163, "Undefined error"},
      {222, "Corrupted index file"},
      {227, "Insufficient disk space "},
      {1003, "Invalid memo address"},
      {1202,
       "Semaphore file error. Possible solutions: log into network or load SHARE.EXE before running Windows"},
      {1203, "Network Error"},
      {1299, "Network Error"},
      {1300, "File format not supported"},
      {7, "Undefined error"},
      {65535, "Undefined error"},
  };
  // Streaming the code into the failure output tells which row failed, since every row shares this
  // one assertion.
  for (const Case& c : cases) EXPECT_EQ(ErrorDescription(c.code), c.text) << c.code;
}

// With report-at-once off, RaiseError only stores the code and the text. TakeMessage builds "Error
// # code (description)", a CRLF and the detail, then clears the detail and the saved copy. Code()
// keeps 215 until ResetCode.
TEST(ErrorChannel, TakeMessageFormatsAndClearsTextAndCopyButKeepsCode) {
  ScopedEngine engine;
  ErrorChannel& ch = Eng().errors;
  ch.SetReportAtOnce(false);
  // Taking before anything is raised gives an empty text, not a header for code 0.
  EXPECT_EQ(ch.TakeMessage(), "");
  RaiseError(215, "No database in use [GO]  WorkArea = 3");
  EXPECT_EQ(ch.Code(), 215);
  EXPECT_EQ(ch.SavedCode(), 215);
  EXPECT_EQ(ch.TakeMessage(), "Error # 215 (No database in use)\r\nNo database in use [GO]  WorkArea = 3");
  EXPECT_EQ(ch.SavedCode(), 0);
  EXPECT_EQ(ch.Detail(), "");
  // The code survives the take, but a second take finds nothing left and returns empty.
  EXPECT_EQ(ch.Code(), 215);
  EXPECT_EQ(ch.TakeMessage(), "");
  ch.ResetCode();
  EXPECT_FALSE(ch.Failed());
}

// With report-at-once on, RaiseError passes the code and the fully formatted message to the
// handler at once. SetReportAtOnce returns the setting it replaced: true when first switched off,
// false when switched back on.
TEST(ErrorChannel, ReportAtOnceCallsTheInstalledHandler) {
  ScopedEngine engine;
  ErrorChannel& ch = Eng().errors;
  EXPECT_TRUE(ch.ReportAtOnce());  // the engine's default
  int seen = 0;
  std::string message;
  ch.SetHandler([&](int code, const std::string& m) {
    seen = code;
    message = m;
  });
  RaiseError(220, "[DateFrom(2023,2,29)]");
  EXPECT_EQ(seen, 220);
  EXPECT_EQ(message, "Error # 220 (Invalid parameter)\r\n[DateFrom(2023,2,29)]");
  EXPECT_TRUE(ch.SetReportAtOnce(false));
  seen = 0;
  // Reporting is off now, so the handler is not called and seen stays at the 0 it was reset to.
  RaiseError(100, "x");
  EXPECT_EQ(seen, 0);
  EXPECT_FALSE(ch.SetReportAtOnce(true));
}

// The scope sets the flag when it is built and puts the earlier value back when it is destroyed,
// so unwinding through an exception restores it. Both starting values are tried, so a restore to
// one fixed value would fail one pass.
TEST(ErrorChannel, ReportAtOnceScopePutsThePreviousSettingBackOnAnyExit) {
  ScopedEngine engine;
  ErrorChannel& ch = Eng().errors;
  for (const bool before : {true, false}) {
    ch.SetReportAtOnce(before);
    try {
      ReportAtOnceScope quiet(ch, false);
      EXPECT_FALSE(ch.ReportAtOnce());
      throw std::runtime_error("leaves early");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ch.ReportAtOnce(), before);
  }
}

// EXPECT_EXIT runs the block in a child process because the default handler ends the process. The
// expected text is a regular expression, hence the escaped parentheses.
TEST(ErrorChannelDeathTest, DefaultHandlerPrintsAndExitsWithTheCode) {
  EXPECT_EXIT(
      {
        ScopedEngine engine;
        RaiseError(210, "bad.dbf is not a dBASE database.");
      },
      ::testing::ExitedWithCode(210), "Program halted.\nError # 210 \\(Not a dBASE data file\\)");
  // Only eight bits of a status survive: a code that is a multiple of 256 still fails.
  EXPECT_EXIT(
      {
        ScopedEngine engine;
        RaiseError(512, "x");
      },
      ::testing::ExitedWithCode(1), "Undefined error");
}

// Each errno is checked through the description its engine code selects rather than through the
// raw number. EOVERFLOW, which has no closer match here, lands on General failure.
TEST(OsErrorCode, LinuxNumbersTakeTheCodeOfTheSameMeaning) {
  EXPECT_EQ(ErrorDescription(OsErrorCode(ENOENT)), "File not found");
  EXPECT_EQ(ErrorDescription(OsErrorCode(EACCES)), "File access denied");
  EXPECT_EQ(ErrorDescription(OsErrorCode(EWOULDBLOCK)), "File sharing violation");
  EXPECT_EQ(ErrorDescription(OsErrorCode(ENOSPC)), "Disk write error (probable cause: Disk Full).");
  EXPECT_EQ(ErrorDescription(OsErrorCode(EOVERFLOW)), "General failure");
}

}  // namespace
}  // namespace tv
