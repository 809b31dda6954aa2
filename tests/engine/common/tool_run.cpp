/*
 * Runs a command through /bin/sh with popen and captures its standard output. The standard input
 * is first written to a temporary file, which is removed when the run ends. RunTvdbf builds the
 * tvdbf command line with a quoted path and a redirect for standard error.
 */
#include "common/tool_run.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tv::testkit {

namespace {

// The input goes through a file: a pipe could fill up while tvdbf is still
// writing its own output.
class InputFile {
 public:
  explicit InputFile(const std::string& input) {
    path_ = (std::filesystem::temp_directory_path() / "tvdbf-stdin-XXXXXX").string();
    // mkstemp makes and opens a file with a unique name in place of the XXXXXX.
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp " + path_);
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A write of zero bytes counts as a failure, so the loop cannot spin. errno is saved before
      // close and unlink can change it.
      if (n <= 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path_.c_str());
        throw std::system_error(err, std::generic_category(), "write " + path_);
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  ~InputFile() { ::unlink(path_.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen), so "it's" gives 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

ToolRun RunShell(const std::string& command, const std::string& input) {
  InputFile in(input);
  // The parentheses make the redirect feed the whole command, including any prefix words and
  // commands.
  const std::string line = "(" + command + ") <" + Quoted(in.path());
  ToolRun run;
  FILE* pipe = ::popen(line.c_str(), "r");
  // When popen fails, the status stays -1 and the output is empty.
  if (!pipe) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  const int status = ::pclose(pipe);
  // A command killed by a signal, or a failing pclose, reports -1.
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ToolRun RunTvdbf(const std::string& args, const std::string& input, const ToolOptions& options) {
  return RunShell(
      options.prefix + Quoted(TV_TVDBF_PATH) + " " + args + (options.with_stderr ? " 2>&1" : " 2>/dev/null"),
      input);
}

}  // namespace tv::testkit
