// Data files to back up, made in a directory through the program's own
// tables, and the byte-level tampering and file ages the backup tests use.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maintenance/backupset.h"
#include "maintenance/backupwriter.h"
#include "store/entrytable.h"
#include "store/settings.h"
#include "util/dates.h"

namespace tvtest {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void FlipByte(const std::string& path, std::size_t at) {
  Bytes b = ReadBytes(path);
  b.at(at) ^= 0x5A;
  WriteBytes(path, b);
}

inline void TruncateTo(const std::string& path, std::size_t size) {
  Bytes b = ReadBytes(path);
  b.resize(size);
  WriteBytes(path, b);
}

// tips.dbf (with its memo file and index) holding `tips` tips of
// `text_size` characters each, and sysvar.dbf with its first-run record.
inline void MakeDataFiles(const std::string& dir, int tips, std::size_t text_size = 300) {
  tv::EntryTable entries;
  entries.Dbf().SetDbfFileName(dir + "/tips.dbf");
  entries.Dbf().Open();
  for (int i = 1; i <= tips; ++i) {
    if (!entries.Dbf().AppendBlank()) throw std::runtime_error("append");
    entries.Dbf().ReplaceInt("nodeid", i);
    entries.Dbf().ReplaceInt("parentid", 0);
    entries.Dbf().ReplaceStr("keywords", "tip " + std::to_string(i));
    entries.Dbf().ReplaceBool("is_tip", true);
    entries.Dbf().ReplaceStr("info", std::string(text_size, static_cast<char>('a' + i % 26)));
    if (!entries.Dbf().ReplaceRec()) throw std::runtime_error("replace");
  }
  if (!entries.Dbf().FlushDbf()) throw std::runtime_error("flush");
  entries.Dbf().Close();
  tv::Settings settings;
  settings.Dbf().SetDbfFileName(dir + "/sysvar.dbf");
  settings.Dbf().Open();
  settings.WriteFirstRunRecord(1000, 800, tv::Today());
  settings.Dbf().Close();
}

// The file offset of the first memo block that a record refers to.
inline std::size_t FirstMemoBlockOffset(const std::string& dbt) {
  const Bytes b = ReadBytes(dbt);
  const std::uint32_t block_size = b[20] | b[21] << 8;
  return block_size;  // block 1: the first block after the header block
}

inline tv::backup::SetState WriteSet(const std::string& dir, const tv::backup::Day& day, int expected_records,
                                     std::vector<std::string>* problems = nullptr) {
  tv::backup::BackupWriter writer(dir, day);
  writer.ExpectRecords("tips.dbf", expected_records);
  writer.Begin();
  for (int stage = 1; stage <= 3; ++stage) writer.CopyStage(stage);
  const tv::backup::SetState state = writer.Finish();
  if (problems) *problems = writer.Problems();
  return state;
}

// Gives a file the last-modified time of noon, `days` before `today`.
inline void SetAge(const std::string& path, const tv::backup::Day& today, int days) {
  const tv::CivilDate d = tv::DateOfJulianDay(tv::backup::DayNumber(today) - days);
  std::tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace tvtest
