// Backup sets: the dated copies of the data files that a maintenance run
// leaves in the program directory, and what is known of each.
//
// One run on a day makes one set, every file named after its source, a dot
// and the day written year first with dots (tips.dbf.2026.12.13):
//
//   source       copy             stage
//   tips.dbf     tips.dbf.DATE    1
//   tips.mdx     tips.dbi.DATE    1   (the index, under a name the listing
//                                      and removal masks "*.db?.2*" match;
//                                      restore it as tips.mdx, or leave it
//                                      out and the next start builds one)
//   tips.dbt     tips.dbt.DATE    2
//   sysvar.dbf   sysvar.dbf.DATE  3
//
// A set counts as good only through its check file, backupset.chk.DATE,
// which the writer (backupwriter.h) puts there last, after the copies were
// checked, flushed and renamed into place. It names every file of the set
// with its size and CRC-32; listing a set reads each file again and compares,
// so a set whose files changed, went missing or were cut short since is no
// longer good. A set without a check file (a run that was killed, copies
// from an earlier version) is unchecked, never good.
//
// Check file layout (text, one item a line):
//   tipvault backup set
//   state passed | state failed
//   problem TEXT                  (zero or more)
//   file NAME SIZE CRC32HEX       (one per file of the set)
//   end
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::backup {

struct Member {
  const char* source;  // in the program directory
  const char* stem;    // the copy's name before the date
  int stage;           // the run's "Backup - Stage N"
};
inline constexpr Member kMembers[] = {
    {"tips.dbf", "tips.dbf", 1},
    {"tips.mdx", "tips.dbi", 1},
    {"tips.dbt", "tips.dbt", 2},
    {"sysvar.dbf", "sysvar.dbf", 3},
};

struct Day {
  int year = 0, month = 0, day = 0;
  bool operator==(const Day&) const = default;
};

// "2026.12.13".
std::string DateSuffix(const Day& day);
// The day of a suffix "YYYY.MM.DD"; nothing for anything else.
std::optional<Day> ParseSuffix(std::string_view suffix);
// stem + "." + suffix.
std::string CopyName(std::string_view stem, std::string_view suffix);
std::string CheckFileName(std::string_view suffix);

enum class SetState {
  Good,       // checked when written, and every file still as it was then
  Failed,     // its check failed when written, or its files changed since
  Unchecked,  // no check file: an interrupted run, or copies of an earlier version
};

struct SetInfo {
  std::string suffix;
  Day day;
  SetState state = SetState::Unchecked;
  std::vector<std::string> files;     // the set's file names in the directory
  std::vector<std::string> problems;  // why it is not good
};

// What a check file says, read back; nothing when it is missing or torn.
struct CheckFile {
  bool passed = false;
  std::vector<std::string> problems;
  struct Entry {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };
  std::vector<Entry> files;
};
std::optional<CheckFile> ReadCheckFile(const std::string& path);
// Written to a temporary name, flushed, renamed over `path`, directory flushed.
bool WriteCheckFile(const std::string& path, const CheckFile& check);

// The CRC-32 of a file and its size; false when it cannot be read.
bool FileCrc(const std::string& path, std::uint64_t& size, std::uint32_t& crc);
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t n);

// Every set in `dir` (by the dates in the file names), newest first, each
// verified against its check file.
std::vector<SetInfo> ListSets(const std::string& dir);
// The newest set that is good, for the statistics: its day and files.
std::optional<SetInfo> NewestGoodBackupSet(const std::string& dir);

// Removes the backup files of `dir` (names matching "*.db?.20*", regular
// files) whose last-modified day plus `hold_days` is `today` or earlier.
// The newest good set is never removed, however old; when there is no good
// set nothing is removed (old copies may be all there is). A set losing a
// file loses its check file first, so it never counts as good half removed.
// Files that cannot be dated or deleted stay. Returns the names removed.
std::vector<std::string> RemoveOldBackups(const std::string& dir, const Day& today, int hold_days);

// The Julian day number of a day, and of a file's last-modified local day
// (nothing when it cannot be read).
std::int64_t DayNumber(const Day& day);
std::optional<std::int64_t> ModifiedDayNumber(const std::string& path);

}  // namespace tv::backup
