// What the benchmarks over an entry table share: the table configured as the
// program opens it, seconds between two clock readings, and their baseline,
// `cat` of a file.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "component/tzdbf.h"

namespace tvbench {

using Clock = std::chrono::steady_clock;

inline void ConfigureEntryTable(tv::TTzDbf& t, const std::filesystem::path& dir) {
  t.SetDbfFileName((dir / "tips.dbf").string());
  t.DbfFields = {"parentid,N,10,0", "nodeid,N,10,0",   "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
                 "is_html,L,1,0",   "favourite,C,1,0", "ctime,C,25,0",    "info,M,10,0",  "faccess,D,8,0"};
  t.IndexList = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", ""};
  t.CreateIndex = tv::TCreateIndex::ciNotFound;
  t.SetExclusive(true);
  t.SetHideDeletedRecs(true);
  t.AutoFixRecCount = true;
  t.TableLanguage = tv::TTableLanguage::tlOem;
  t.ShowProgress = false;
}

inline double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// `cat FILE > /dev/null`: reading the file as fast as the system can.
inline void Cat(const std::filesystem::path& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("cat " + file.string() + " failed");
}

}  // namespace tvbench
