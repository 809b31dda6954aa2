/*
 * Writes one backup set. Begin readies an empty staging directory, and CopyStage copies each
 * member of a stage there, taking its size and CRC-32 from the bytes written. Finish checks the
 * staged copies, renames them to their dated names and writes the check file last. Failures do not
 * throw; they are gathered in problems_, and copied_ holds only copies that were fully written and
 * flushed.
 */
#include "maintenance/backupwriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/file.h"
#include "maintenance/setcheck.h"

namespace tv::backup {
namespace {

// This reads errno, so it must be called straight after the failing call, before another call can
// change errno.
std::string SystemError() {
  return std::strerror(errno);
}

// Retries short writes and EINTR. A write returning zero counts as a failure, so the loop cannot
// spin forever.
bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

BackupWriter::BackupWriter(std::string dir, Day day)
    : dir_(std::move(dir)), staging_(dir_ + "/.backup.staging"), suffix_(DateSuffix(day)) {}

bool BackupWriter::Begin() {
  problems_.clear();
  copied_.clear();
  // An existing staging directory is reused and emptied by Drop.
  if (::mkdir(staging_.c_str(), 0700) != 0 && errno != EEXIST) {
    problems_.push_back("cannot make " + staging_ + ": " + SystemError());
    return false;
  }
  Drop();
  ::unlink((dir_ + "/" + CheckFileName(suffix_) + ".tmp").c_str());
  return true;
}

// Unlinks every entry except . and ..; errors are ignored.
void BackupWriter::Drop() {
  if (DIR* d = ::opendir(staging_.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        ::unlink((staging_ + "/" + e->d_name).c_str());
    ::closedir(d);
  }
}

bool BackupWriter::Copy(const Member& member) {
  const std::string source = dir_ + "/" + member.source;
  const std::string target = Staged(member.source);
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    problems_.push_back("Error reading " + source + ": " + SystemError());
    return false;
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    problems_.push_back("Error writing " + target + ": " + SystemError());
    ::close(in);
    return false;
  }
  std::vector<unsigned char> buffer(1 << 16);
  // The entry is named for the dated copy (tips.mdx becomes tips.dbi.DATE), while the staged file
  // keeps its source name. The CRC is chained from 0 over each chunk as it is written.
  CheckFile::Entry entry{CopyName(member.stem, suffix_), 0, 0};
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problems_.push_back("Error reading " + source + ": " + SystemError());
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
      problems_.push_back("Error writing " + target + ": " + SystemError());
      ok = false;
      break;
    }
    entry.crc = Crc32(entry.crc, buffer.data(), static_cast<std::size_t>(got));
    entry.size += static_cast<std::uint64_t>(got);
  }
  if (ok && ::fsync(out) != 0) {
    problems_.push_back("Error writing " + target + ": " + SystemError());
    ok = false;
  }
  ::close(out);
  ::close(in);
  if (ok) copied_.push_back(entry);
  return ok;
}

bool BackupWriter::CopyStage(int stage) {
  bool ok = true;
  for (const Member& m : kMembers)
    if (m.stage == stage) ok = Copy(m) && ok;
  return ok;
}

SetState BackupWriter::Finish() {
  SyncDirectory(staging_ + "/.");
  // Added only when nothing else was reported, since a failed copy already explains the gap. It
  // also catches a stage that was never run.
  if (copied_.size() != std::size(kMembers) && problems_.empty())
    problems_.push_back("the set is incomplete");
  const auto expected = [this](const char* source) {
    const auto it = expected_.find(source);
    return it == expected_.end() ? -1 : it->second;
  };
  if (problems_.empty()) {
    for (const std::string& p : CheckTableCopy(Staged("tips.dbf"), expected("tips.dbf"), true))
      problems_.push_back(p);
    for (const std::string& p : CheckMemoReferences(Staged("tips.dbf"), Staged("tips.dbt")))
      problems_.push_back(p);
    for (const std::string& p : CheckTableCopy(Staged("sysvar.dbf"), expected("sysvar.dbf"), false))
      problems_.push_back(p);
  }
  const bool passed = problems_.empty();
  const std::string check = dir_ + "/" + CheckFileName(suffix_);
  if (!passed) {
    // A failed set never replaces a good one. The day's set is kept only if its check file passed
    // and ListSets still finds its files matching; in that case Finish returns Failed without
    // writing a check file.
    const std::optional<CheckFile> earlier = ReadCheckFile(check);
    if (earlier && earlier->passed) {
      // Keep the day's good set: this one is dropped.
      for (const SetInfo& s : ListSets(dir_))
        if (s.suffix == suffix_ && s.state == SetState::Good) {
          Drop();
          ::rmdir(staging_.c_str());
          problems_.push_back("the copies were dropped; the good set of the day was kept");
          return SetState::Failed;
        }
    }
  }
  // The day's earlier set stops counting before any of its files change.
  if (::unlink(check.c_str()) == 0) SyncDirectory(check);
  for (const Member& m : kMembers) {
    const std::string from = Staged(m.source);
    const std::string to = dir_ + "/" + CopyName(m.stem, suffix_);
    // A member missing from staging removes any older copy of the same day, so that copy cannot
    // join the new set.
    if (::access(from.c_str(), F_OK) != 0) {
      ::unlink(to.c_str());  // no copy of it in this set: an older one must not pass for one
      continue;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
      problems_.push_back("cannot rename " + from + ": " + SystemError());
  }
  Drop();  // what could not be renamed
  ::rmdir(staging_.c_str());
  SyncDirectory(dir_ + "/.");
  CheckFile record;
  record.passed = problems_.empty();
  record.problems = problems_;
  record.files = copied_;
  // If the check file cannot be written, the copies stay in place without one, and the set reads
  // as unchecked.
  if (!WriteCheckFile(check, record)) {
    problems_.push_back("cannot write " + check);
    return SetState::Failed;
  }
  return record.passed ? SetState::Good : SetState::Failed;
}

}  // namespace tv::backup
