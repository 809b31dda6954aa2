// tvdbf: a command-line tool over the table engine. Output is UTF-8; table
// text is read as OEM (code page 437) unless --ansi is given.
//
//   tvdbf [--ansi] COMMAND TABLE [ARGS...]
//
// Exit status: 0 done, 1 the engine or the input refused (message on stderr),
// 2 wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "tool.h"

namespace {

void Usage(const std::vector<tvdbf::Command>& commands) {
  std::fprintf(stderr, "usage: tvdbf [--ansi] COMMAND TABLE [ARGS...]\ncommands:\n");
  for (const auto& c : commands) std::fprintf(stderr, "  %s %s\n", c.name, c.usage);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<tvdbf::Command> commands;
  tvdbf::RegisterTableCommands(commands);
  tvdbf::RegisterWriteCommands(commands);
  tvdbf::RegisterEvalCommands(commands);
  tvdbf::RegisterMemoCommands(commands);
  tvdbf::RegisterIndexCommands(commands);

  tvdbf::Options options;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ansi") == 0)
      options.ansi = true;
    else
      args.emplace_back(argv[i]);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    Usage(commands);
    return tvdbf::kUsage;
  }
  tv::Eng().errors.SetReportAtOnce(false);
  for (const auto& c : commands) {
    if (args[0] == c.name) {
      args.erase(args.begin());
      int rc = c.run(options, args);
      if (rc == tvdbf::kUsage) std::fprintf(stderr, "usage: tvdbf %s %s\n", c.name, c.usage);
      if (rc == tvdbf::kOk) tv::Eng().errors.ResetCode();
      tv::CloseAllAreas();
      if (rc == tvdbf::kOk && tv::Eng().errors.Failed()) return tvdbf::EngineFailure();
      return rc;
    }
  }
  std::fprintf(stderr, "tvdbf: unknown command %s\n", args[0].c_str());
  Usage(commands);
  return tvdbf::kUsage;
}
