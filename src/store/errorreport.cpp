/*
 * Builds the report shown for an error that no operation caught: its caption, its body, a time
 * stamp from the engine's clock, and the sorting of a message into a fatal kind with its closing
 * notice. FatalNotice turns ClassifyError's result into that notice, which is empty for
 * FatalError::None.
 */
#include "store/errorreport.h"

#include <regex>

#include "codepage/codepage.h"
#include "engine.h"
#include "util/dates.h"
#include "util/fulldate.h"

namespace tv {

std::string ErrorCaption(std::string_view title) {
  return std::string(title) + " - Error Detected!";
}

std::string ErrorReportText(std::string_view title, std::string_view stamp, std::string_view class_name,
                            std::string_view message) {
  const std::string caption = ErrorCaption(title);
  std::string r;
  r += std::string(title) + " - Error Detected\r";
  // The caption has one more character than the first line, its "!", so for the title "Tips" the
  // caption is 22 characters long and gets 22 "=" signs.
  r += std::string(caption.size(), '=') + "\r";
  r += "\r";
  r += "Time Date Stamp : " + std::string(stamp) + "\r";
  r += "Error Class     : " + std::string(class_name) + "\r";
  r += "Error Message   : " + std::string(message) + "\r";
  r += "Error method    : ";
  return r;
}

std::string ErrorStamp() {
  const LocalTime now = Eng().clock();
  // Hour 0 becomes 12 am and 16:15 becomes "04:15 pm".
  const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d %s", hour12, now.minute, now.hour < 12 ? "am" : "pm");
  return OemToAnsi(FullDate(Today())) + " " + time;
}

FatalError ClassifyError(std::string_view message) {
  const std::string text(message);
  // The \b keeps "14020" from matching; 1402 is tested first, so a message carrying both codes
  // counts as Internal1402.
  static const std::regex k1402(R"(Dataset error: 1402\b)");
  static const std::regex kSharing(R"(Error # 32 \(|File sharing violation)");
  if (std::regex_search(text, k1402)) return FatalError::Internal1402;
  if (std::regex_search(text, kSharing)) return FatalError::SharingViolation;
  return FatalError::None;
}

std::string FatalNotice(FatalError kind, std::string_view caption) {
  switch (kind) {
    case FatalError::Internal1402:
      return "Internal Dataset error - 1402 has occurred. \r" + std::string(caption) + " will now close";
    case FatalError::SharingViolation:
      return "File Sharing violation has occurred. Ensure no other apps or processes\rare using "
             "datafiles.\r" +
             std::string(caption) + " will now close";
    case FatalError::None:
      break;
  }
  return {};
}

}  // namespace tv
