// Appends 1,000,000 entry-table records and scans them, and reads the same
// file raw (read(2) in 1 MiB chunks, after a warm-up read) as the baseline to
// beat. Prints the median of a few runs.
//   bench_dbf [DIRECTORY] [RECORDS] [RUNS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/median.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "util/dates.h"

using tvbench::Median;

namespace {

using Clock = std::chrono::steady_clock;

// Times, per run, appending RECORDS records to a new table, one untimed and one timed raw read of
// the result, and a scan that sums the node ids, then prints the median of each phase. Every run
// reuses one path named after the process id, so each AppendAll builds a new table at that path
// and a later run does not add to an earlier one. AppendAll closes its area before ScanAll reopens
// the file. Any engine failure prints the pending error message and ends main with 1.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Always returns false, so callers can write `return Fail(...)` or `CloseArea() || Fail(...)` and
// hand the failure straight back.
bool Fail(const char* what) {
  std::fprintf(stderr, "%s failed: %s\n", what, tv::Eng().errors.TakeMessage().c_str());
  return false;
}

bool AppendAll(const std::string& path, int records) {
  std::vector<tv::FieldSpec> fields = {
      {"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}, {"is_tip", 'L', 1, 0},
      {"is_folder", 'L', 1, 0}, {"is_html", 'L', 1, 0}, {"favourite", 'C', 1, 0}, {"ctime", 'C', 25, 0},
      {"info", 'M', 10, 0},     {"faccess", 'D', 8, 0}};
  if (!tv::CreateDbf(path, 10, fields)) return Fail("CreateDbf");
  tv::UseRequest request;
  request.path = path;
  request.exclusive = true;
  if (!tv::UseTable(request)) return Fail("UseTable");
  const std::string day = tv::DateFromDToS("20261209");
  for (int i = 1; i <= records; ++i) {
    tv::ClearRecord();
    // Fields are numbered from 1 in spec order: parentid is i / 10, so records 10 to 19 share
    // parent 1, and nodeid is i.
    tv::SetFieldNumber(1, i / 10);
    tv::SetFieldNumber(2, i);
    tv::SetFieldText(3, "tip number " + std::to_string(i));
    tv::SetFieldBool(4, true);
    tv::SetFieldText(7, "N");
    tv::SetFieldText(8, "09.12.2026 10:00:00");
    tv::SetFieldText(10, day);
    if (!tv::Append()) return Fail("Append");
  }
  if (!tv::FlushDbf()) return Fail("FlushDbf");
  return tv::CloseArea() || Fail("close");
}

bool ScanAll(const std::string& path, long long& checksum) {
  tv::UseRequest request;
  request.path = path;
  request.exclusive = true;
  request.oem = true;
  if (!tv::UseTable(request)) return Fail("UseTable");
  checksum = 0;
  // Sums field 2 (nodeid). It holds 1 to records, so 10 records give 55.
  for (tv::GoTop(); !tv::dEOF(); tv::Skip(1)) checksum += static_cast<long long>(tv::GetFieldNumber(2));
  return tv::CloseArea() || Fail("close");
}

double RawRead(const std::string& path) {
  std::vector<char> buf(1 << 20);
  int fd = ::open(path.c_str(), O_RDONLY);
  // Returns -1 if the file cannot be opened, and main does not check for it.
  if (fd < 0) return -1;
  auto start = Clock::now();
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  double s = Seconds(start);
  ::close(fd);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "/tmp";
  int records = argc > 2 ? std::atoi(argv[2]) : 1000000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  tv::Eng().errors.SetReportAtOnce(false);
  tv::SetCenturyOn();
  const std::string path = dir + "/bench_dbf_" + std::to_string(getpid()) + ".dbf";
  std::vector<double> append, scan, raw;
  long long checksum = 0;
  for (int run = 0; run < runs; ++run) {
    auto t = Clock::now();
    if (!AppendAll(path, records)) return 1;
    append.push_back(Seconds(t));
    // The time of this first read is thrown away, and only the second read is recorded.
    RawRead(path);  // warm-up
    raw.push_back(RawRead(path));
    t = Clock::now();
    if (!ScanAll(path, checksum)) return 1;
    scan.push_back(Seconds(t));
  }
  // Only the last run's checksum is compared. The product is taken in long long, so 1,000,000
  // records give 500,000,500,000 without overflow.
  long long expect = static_cast<long long>(records) * (records + 1) / 2;
  // The MB figure comes from a formula in the record count, not from the file's measured size.
  double mb = (353.0 + 128.0 * records) / 1e6;
  std::printf("records %d, file %.1f MB, runs %d, checksum %s\n", records, mb, runs,
              checksum == expect ? "ok" : "WRONG");
  std::printf("append  median %.3f s  (%.0f records/s)\n", Median(append), records / Median(append));
  std::printf("scan    median %.3f s  (%.0f records/s, %.1f MB/s)\n", Median(scan), records / Median(scan),
              mb / Median(scan));
  std::printf("raw     median %.3f s  (%.1f MB/s)\n", Median(raw), mb / Median(raw));
  std::printf("scan / raw ratio %.1f\n", Median(scan) / Median(raw));
  std::remove(path.c_str());
  // Drops the 4 characters of ".dbf" and adds ".dbt" to reach the memo file beside the table.
  std::string memo = path.substr(0, path.size() - 4) + ".dbt";
  std::remove(memo.c_str());
  return 0;
}
