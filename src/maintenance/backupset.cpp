/*
 * Finds, verifies and prunes dated backup sets in one directory. Each copy is named by a stem and
 * a "yyyy.mm.dd" suffix, and a set is every file sharing one suffix plus its check file, which
 * records each member's name, size and CRC-32 and whether the set passed. CollectSets groups the
 * listing by suffix and Verify compares a set's files with its check file; ListSets,
 * NewestGoodBackupSet and RemoveOldBackups build on these two. Check files are written through a
 * temporary file, fsync and rename.
 */
#include "maintenance/backupset.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "io/file.h"
#include "util/dates.h"

namespace tv::backup {
namespace {

constexpr char kCheckStem[] = "backupset.chk";
constexpr char kHeading[] = "tipvault backup set";

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // The bitwise reflected CRC-32 step is run once for each byte value, so Crc32 can then handle
    // a whole byte per lookup.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The names of the regular files in `dir`.
std::vector<std::string> RegularFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    struct stat st {};
    const std::string path = dir + "/" + e->d_name;
    // stat follows links and rules out directories, including "." and "..".
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The date suffix of a backup file name ("tips.dbf.2026.12.13"), or "".
std::string SuffixOf(const std::string& name) {
  if (name.size() < 11) return {};
  const std::string suffix = name.substr(name.size() - 10);
  // The ten characters must follow a dot and read as a date, so shorter names and names whose tail
  // is no date give "".
  if (name[name.size() - 11] != '.' || !ParseSuffix(suffix)) return {};
  return suffix;
}

// The CRC of a file as last read, while its inode, size and modification
// time stay the same: opening the backups sub-page again need not read every
// copy again.
struct CrcMemo {
  ino_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint32_t crc = 0;
};

bool RememberedCrc(const std::string& path, std::uint64_t& size, std::uint32_t& crc) {
  static std::map<std::string, CrcMemo> memo;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Nanoseconds catch a rewrite within the same second.
  const std::int64_t mtime_ns = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  const auto it = memo.find(path);
  if (it != memo.end() && it->second.inode == st.st_ino && it->second.size == std::uint64_t(st.st_size) &&
      it->second.mtime_ns == mtime_ns) {
    size = it->second.size;
    crc = it->second.crc;
    return true;
  }
  if (!FileCrc(path, size, crc)) return false;
  // The memo is stored only when the bytes read match the size stat reported, so a file that
  // changed during the read is read again next time.
  if (size == std::uint64_t(st.st_size)) memo[path] = {st.st_ino, size, mtime_ns, crc};
  return true;
}

bool IsBackupFile(const std::string& name) {
  // Needs ".db", one more character, a dot and a "2"; a check file's stem has no ".db" part, so it
  // never matches.
  return ::fnmatch("*.db?.2*", name.c_str(), 0) == 0;
}

// The set's files against its check file.
void Verify(const std::string& dir, SetInfo& set) {
  const std::optional<CheckFile> check = ReadCheckFile(dir + "/" + CheckFileName(set.suffix));
  // Without a check file the set is Unchecked, not Failed.
  if (!check) {
    set.state = SetState::Unchecked;
    set.problems.push_back("no check file");
    return;
  }
  // A check file written as failed keeps its recorded problems, and the copies are not read.
  if (!check->passed) {
    set.state = SetState::Failed;
    set.problems = check->problems;
    return;
  }
  std::set<std::string> listed;
  for (const CheckFile::Entry& e : check->files) {
    listed.insert(e.name);
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    if (!RememberedCrc(dir + "/" + e.name, size, crc))
      set.problems.push_back(e.name + " is missing");
    else if (size != e.size)
      set.problems.push_back(e.name + " has changed size");
    else if (crc != e.crc)
      set.problems.push_back(e.name + " has changed");
  }
  // A dated backup file that the check file does not list also fails the set.
  for (const std::string& f : set.files)
    if (!listed.count(f)) set.problems.push_back(f + " is not part of the checked set");
  // The entry count must equal the count of kMembers, so a check file listing fewer or more
  // entries fails.
  if (check->files.size() != std::size(kMembers)) set.problems.push_back("the check file is incomplete");
  set.state = set.problems.empty() ? SetState::Good : SetState::Failed;
}

}  // namespace

std::string DateSuffix(const Day& day) {
  char text[16];
  // Zero padding keeps suffixes at one width, so their text order is their date order.
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", day.year, day.month, day.day);
  return text;
}

std::optional<Day> ParseSuffix(std::string_view suffix) {
  if (suffix.size() != 10 || suffix[4] != '.' || suffix[7] != '.') return std::nullopt;
  const std::string_view y = suffix.substr(0, 4), m = suffix.substr(5, 2), d = suffix.substr(8, 2);
  if (!IsDigits(y) || !IsDigits(m) || !IsDigits(d)) return std::nullopt;
  Day day{std::stoi(std::string(y)), std::stoi(std::string(m)), std::stoi(std::string(d))};
  // Only ranges are tested: any day from 1 to 31 is accepted in every month.
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31) return std::nullopt;
  return day;
}

std::string CopyName(std::string_view stem, std::string_view suffix) {
  return std::string(stem) + "." + std::string(suffix);
}

std::string CheckFileName(std::string_view suffix) {
  return CopyName(kCheckStem, suffix);
}

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  // Inverting on entry and exit lets a caller pass the previous result to continue over the next
  // block; 0 starts a new sum.
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool FileCrc(const std::string& path, std::uint64_t& size, std::uint32_t& crc) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<unsigned char> buffer(1 << 16);
  size = 0;
  crc = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // An interrupted read is retried; any other error closes the descriptor and fails.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    crc = Crc32(crc, buffer.data(), static_cast<std::size_t>(got));
    size += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return true;
}

std::optional<CheckFile> ReadCheckFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  // The heading must match exactly; after it each line is a state, a problem, a file entry or
  // "end", and any other line rejects the whole file.
  if (!std::getline(in, line) || line != kHeading) return std::nullopt;
  CheckFile check;
  bool state = false, end = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      end = true;
      break;
    }
    if (line == "state passed" || line == "state failed") {
      state = true;
      check.passed = line == "state passed";
    } else if (line.rfind("problem ", 0) == 0) {
      check.problems.push_back(line.substr(8));
    } else if (line.rfind("file ", 0) == 0) {
      std::istringstream fields(line.substr(5));
      CheckFile::Entry e;
      std::string crc;
      // A file line holds a name, a decimal size and an 8-digit hexadecimal CRC, the form
      // WriteCheckFile prints with %08x.
      if (!(fields >> e.name >> e.size >> crc) || crc.size() != 8) return std::nullopt;
      e.crc = static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16));
      check.files.push_back(e);
    } else {
      return std::nullopt;
    }
  }
  // A state line and the closing "end" are both required, so a file cut short counts as no check
  // file.
  if (!state || !end) return std::nullopt;
  return check;
}

bool WriteCheckFile(const std::string& path, const CheckFile& check) {
  std::string text = std::string(kHeading) + "\n";
  text += check.passed ? "state passed\n" : "state failed\n";
  for (const std::string& p : check.problems) {
    std::string one = p;
    // Line breaks become spaces so each problem stays on one line for ReadCheckFile.
    std::replace(one.begin(), one.end(), '\n', ' ');
    text += "problem " + one + "\n";
  }
  for (const CheckFile::Entry& e : check.files) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", e.crc);
    text += "file " + e.name + " " + std::to_string(e.size) + " " + crc + "\n";
  }
  text += "end\n";
  // The text goes to a temporary name, is synced and renamed over the target, so a reader sees the
  // old file or the complete new one; on failure the temporary is removed.
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return SyncDirectory(path);
}

namespace {

// The sets of `dir` by the dates in the file names, newest first, not yet verified.
std::vector<SetInfo> CollectSets(const std::string& dir) {
  std::map<std::string, SetInfo> sets;
  const auto set_for = [&sets](const std::string& suffix) -> SetInfo& {
    SetInfo& s = sets[suffix];
    s.suffix = suffix;
    // Every suffix here came from SuffixOf, which returns only parseable suffixes, so the optional
    // holds a value.
    s.day = *ParseSuffix(suffix);
    return s;
  };
  for (const std::string& name : RegularFiles(dir)) {
    const std::string suffix = SuffixOf(name);
    if (suffix.empty()) continue;
    // A check file starts its set even with no copies; other dated names that are no backup files
    // are skipped.
    if (name == CheckFileName(suffix))
      set_for(suffix);
    else if (IsBackupFile(name))
      set_for(suffix).files.push_back(name);
  }
  std::vector<SetInfo> list;
  // The keys are zero-padded dates, so map order is date order and the reverse walk yields the
  // newest first.
  for (auto it = sets.rbegin(); it != sets.rend(); ++it) list.push_back(std::move(it->second));
  return list;
}

}  // namespace

std::vector<SetInfo> ListSets(const std::string& dir) {
  std::vector<SetInfo> list = CollectSets(dir);
  for (SetInfo& set : list) Verify(dir, set);
  return list;
}

std::optional<SetInfo> NewestGoodBackupSet(const std::string& dir) {
  // Newest first: the older sets need not be read.
  for (SetInfo& set : CollectSets(dir)) {
    Verify(dir, set);
    // The first good set is returned, so older sets are never verified.
    if (set.state == SetState::Good) return std::move(set);
  }
  return std::nullopt;
}

std::int64_t DayNumber(const Day& day) {
  return JulianDay(day.year, day.month, day.day);
}

std::optional<std::int64_t> ModifiedDayNumber(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  const std::time_t t = st.st_mtime;
  if (!::localtime_r(&t, &local)) return std::nullopt;
  // The day is the file's modification time in local time; tm_year counts from 1900 and tm_mon
  // from 0.
  return JulianDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {

bool Expired(const std::string& path, std::int64_t today_number, int hold_days) {
  const std::optional<std::int64_t> modified = ModifiedDayNumber(path);
  // With hold_days 7, a file modified on day number N expires from day N+7; a file stat cannot
  // read never expires.
  return modified && *modified + hold_days <= today_number;
}

// Check files whose set is gone altogether.
std::vector<std::string> LoneCheckFiles(const std::vector<std::string>& names) {
  std::set<std::string> with_files;
  for (const std::string& name : names)
    if (const std::string suffix = SuffixOf(name); !suffix.empty() && name != CheckFileName(suffix))
      with_files.insert(suffix);
  std::vector<std::string> lone;
  for (const std::string& name : names) {
    const std::string suffix = SuffixOf(name);
    if (!suffix.empty() && name == CheckFileName(suffix) && !with_files.count(suffix)) lone.push_back(name);
  }
  return lone;
}

}  // namespace

std::vector<std::string> RemoveOldBackups(const std::string& dir, const Day& today, int hold_days) {
  std::vector<std::string> removed;
  const std::int64_t today_number = DayNumber(today);
  const auto backup_file = [](const std::string& name) {
    return ::fnmatch("*.db?.20*", name.c_str(), 0) == 0;
  };
  // Finding the newest good set reads its copies whole: only when something may go.
  const std::vector<std::string> names = RegularFiles(dir);
  // This scan reads only modification times; full verification runs only when some copy has
  // expired or a check file is lone.
  const bool work =
      std::any_of(names.begin(), names.end(),
                  [&](const std::string& name) {
                    return backup_file(name) && Expired(dir + "/" + name, today_number, hold_days);
                  }) ||
      !LoneCheckFiles(names).empty();
  if (!work) return removed;
  const std::optional<SetInfo> keep = NewestGoodBackupSet(dir);
  // Without a good set nothing is removed.
  if (!keep) return removed;
  std::set<std::string> unchecked;  // sets whose check file is gone
  for (const std::string& name : RegularFiles(dir)) {
    if (!backup_file(name)) continue;
    const std::string suffix = SuffixOf(name);
    // Every file of the newest good set is kept, whatever its age.
    if (!suffix.empty() && suffix == keep->suffix) continue;
    const std::string path = dir + "/" + name;
    if (!Expired(path, today_number, hold_days)) continue;
    // Before the first expired copy of a set goes, its check file is removed, once per set.
    if (!suffix.empty() && !unchecked.count(suffix)) {
      const std::string check = dir + "/" + CheckFileName(suffix);
      if (::unlink(check.c_str()) == 0) SyncDirectory(check);
      if (::access(check.c_str(), F_OK) == 0) continue;  // keep the set whole while it says good
      unchecked.insert(suffix);
    }
    if (::unlink(path.c_str()) == 0) removed.push_back(name);
  }
  // Check files left without any dated files, including those of sets just emptied, are removed
  // last.
  for (const std::string& name : LoneCheckFiles(RegularFiles(dir))) ::unlink((dir + "/" + name).c_str());
  // The directory is synced only when a copy was removed.
  if (!removed.empty()) SyncDirectory(dir + "/.");
  return removed;
}

}  // namespace tv::backup
