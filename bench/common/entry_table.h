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
#include "store/entry.h"

namespace tvbench {

using Clock = std::chrono::steady_clock;

inline void ConfigureEntryTable(tv::TTzDbf& t, const std::filesystem::path& dir) {
  t.SetDbfFileName((dir / "tips.dbf").string());
  t.DbfFields = tv::EntryTableFields();
  t.IndexList = tv::EntryTableTags();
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
