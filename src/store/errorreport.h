// The report of an error that no operation caught, as AppException shows it.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// The report's lines, separated by carriage returns:
//   T + " - Error Detected"
//   "=" as many as T + " - Error Detected!" has characters
//   (empty)
//   "Time Date Stamp : " + stamp
//   "Error Class     : " + class name
//   "Error Message   : " + message
//   "Error method    : "
std::string ErrorReportText(std::string_view title, std::string_view stamp, std::string_view class_name,
                            std::string_view message);

// The caption of the report: T + " - Error Detected!".
std::string ErrorCaption(std::string_view title);

// The stamp: FullDate(Today()) (translated to the program code page) + " " +
// the time as "hh:nn am/pm", e.g. "04:15 pm".
std::string ErrorStamp();

// Errors that end the program after their notice.
enum class FatalError { None, Internal1402, SharingViolation };

// The table component's refused post at the beginning ("Dataset error: 1402")
// and the operating system's sharing violation (code 32, "File sharing
// violation"), told by the code the message carries, not by any "32" in it.
FatalError ClassifyError(std::string_view message);

// The notices for the fatal errors; `caption` is ErrorCaption(T).
std::string FatalNotice(FatalError kind, std::string_view caption);

}  // namespace tv
