// The engine's error channel: one numeric code, a copy of it and a detail text.
//
// Engine commands never throw. A failure records its code and a detail text that
// names the failing operation in square brackets, e.g. "[GetDbfRecord]", and the
// command returns. Reading the message formats it as
//   "Error # " + code + " (" + description + ")" + CR LF + detail
// and clears the text and the copy; the code itself stays until the next
// command resets it.
//
// With report-errors-at-once on (the default) a raised error is handled at
// once: by the installed handler, or, when none is installed, by the default
// one, which prints the message on stderr and ends the process with the code.
#pragma once

#include <functional>
#include <string>

namespace tv {

class ErrorChannel {
 public:
  // Called with the code and the formatted message when report-errors-at-once is on.
  using Handler = std::function<void(int code, const std::string& message)>;

  // Most commands start by clearing the last code; the copy and text stay.
  void ResetCode() { code_ = 0; }

  // Records an error. Code 0 records nothing.
  void Raise(int code, std::string detail);

  int Code() const { return code_; }
  int SavedCode() const { return saved_code_; }
  const std::string& Detail() const { return detail_; }
  bool Failed() const { return code_ != 0; }

  // The pending message ("" when nothing is pending); clears the text and the copy.
  std::string TakeMessage();
  // The message for a code and detail, as TakeMessage formats it.
  static std::string Format(int code, const std::string& detail);

  // Switches report-errors-at-once; returns the previous setting.
  bool SetReportAtOnce(bool on);
  bool ReportAtOnce() const { return report_at_once_; }

  // Replaces the at-once handler; an empty handler restores the default.
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

 private:
  int code_ = 0;
  int saved_code_ = 0;
  std::string detail_;
  bool report_at_once_ = true;
  bool halting_ = false;
  Handler handler_;
};

// Holds report-errors-at-once at a value for a scope and puts the previous
// setting back when the scope ends, however it ends.
class ReportAtOnceScope {
 public:
  ReportAtOnceScope(ErrorChannel& errors, bool on) : errors_(errors), previous_(errors.SetReportAtOnce(on)) {}
  ~ReportAtOnceScope() { errors_.SetReportAtOnce(previous_); }
  ReportAtOnceScope(const ReportAtOnceScope&) = delete;
  ReportAtOnceScope& operator=(const ReportAtOnceScope&) = delete;

 private:
  ErrorChannel& errors_;
  bool previous_;
};

// The fixed description of a code ("" for 0, "Undefined error" for unknown codes).
std::string ErrorDescription(int code);

// The engine code for an operating-system error number (errno). Linux numbers
// are mapped to the code of the same meaning ("File not found", "File access
// denied", ...), so that the description fits the failure.
int OsErrorCode(int errnum);

// Records an error in the current engine's channel.
void RaiseError(int code, std::string detail);
// Records the current errno as an operating-system error.
void RaiseOsError(std::string detail);

}  // namespace tv
