// Runs the tvdbf tool of this build (or another command) the way a user's
// shell would, with a given standard input, and captures what it writes.
#pragma once

#include <string>

namespace tv::testkit {

struct ToolRun {
  int status = -1;  // the exit status; -1 when the command did not exit normally
  std::string out;  // standard output (and for tvdbf standard error, unless dropped)
};

struct ToolOptions {
  bool with_stderr = true;  // false: standard error is dropped
  std::string prefix;       // shell words before the command ("ulimit -v N; timeout 20 ")
};

// `args` are shell words after "tvdbf" (quote paths with Quoted when they may
// hold blanks); `input` is its standard input.
ToolRun RunTvdbf(const std::string& args, const std::string& input = "", const ToolOptions& options = {});

// Runs `command` through /bin/sh with `input` on its standard input and
// captures its standard output; standard error goes where the command says.
ToolRun RunShell(const std::string& command, const std::string& input = "");

// `word` as one shell word.
std::string Quoted(const std::string& word);

}  // namespace tv::testkit
