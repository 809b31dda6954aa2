// Memo throughput: writes 100,000 memos of 200 bytes to 4 KB through memo
// streams, reads them all back, and compares with reading the same memo file
// raw (read(2) in 1 MiB chunks) in the same run. Each phase runs five times;
// the medians are printed.
//
//   bench_memo [COUNT] [DIRECTORY] [RUNS]
//
// Every memo write ends with a flush to disk (fsync), so on a real disk the
// write phase measures the disk's flush rate; on tmpfs (/dev/shm) it measures
// the engine.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/median.h"
#include "engine.h"
#include "memo/memofile.h"
#include "memo/memostream.h"

using tvbench::Median;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int kRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  std::string dir = argc > 2 ? argv[2] : "/tmp";
  const std::string path = dir + "/bench_memo.dbt";
  tv::Eng().errors.SetReportAtOnce(false);

  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> size(200, 4096), letter('a', 'z');
  std::vector<std::string> texts(static_cast<std::size_t>(count));
  std::size_t total = 0;
  for (auto& t : texts) {
    t.resize(static_cast<std::size_t>(size(rng)));
    for (char& c : t) c = static_cast<char>(letter(rng));
    total += t.size();
  }
  const double mb = static_cast<double>(total) / 1e6;

  std::vector<double> write_s, read_s, raw_s;
  std::vector<std::uint64_t> blocks(texts.size());
  std::int64_t file_size = 0;
  for (int run = 0; run < kRuns; ++run) {
    if (!tv::CreateMemoFile(path, 0x8B, 512, "CreateMemofile()")) return 1;
    tv::MemoFile file;
    if (!file.Open(path, 0x8B, true)) return 1;
    auto t0 = Clock::now();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      tv::MemoStream s;
      if (!s.OpenWrite(file, true, blocks[i]) ||
          s.Write(texts[i].data(), texts[i].size()) != static_cast<std::int64_t>(texts[i].size()) ||
          !s.Destroy())
        return std::fprintf(stderr, "write failed: %s\n", tv::Eng().errors.TakeMessage().c_str()), 1;
    }
    auto t1 = Clock::now();
    std::string buf(tv::kMemoChunk, '\0');
    std::size_t got_total = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      tv::MemoStream s;
      if (!s.OpenRead(file, blocks[i], static_cast<std::int64_t>(i + 1), true)) return 1;
      for (;;) {
        std::int64_t got = s.Read(buf.data(), buf.size());
        if (got <= 0) break;
        got_total += static_cast<std::size_t>(got);
      }
      s.Destroy();
    }
    auto t2 = Clock::now();
    if (got_total != total) return std::fprintf(stderr, "read back %zu of %zu bytes\n", got_total, total), 1;
    file_size = file.Size();
    file.Close();

    int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> chunk(1 << 20);
    auto t3 = Clock::now();
    while (::read(fd, chunk.data(), chunk.size()) > 0) {
    }
    auto t4 = Clock::now();
    ::close(fd);
    write_s.push_back(Seconds(t0, t1));
    read_s.push_back(Seconds(t1, t2));
    raw_s.push_back(Seconds(t3, t4));
  }
  ::unlink(path.c_str());
  const double file_mb = static_cast<double>(file_size) / 1e6;
  std::printf("%d memos, %.1f MB of text, memo file %.1f MB (median of %d runs)\n", count, mb, file_mb,
              kRuns);
  std::printf("write (stream, flushed per memo): %8.1f MB/s  %8.0f memos/s\n", mb / Median(write_s),
              count / Median(write_s));
  std::printf("read  (stream):                   %8.1f MB/s  %8.0f memos/s\n", mb / Median(read_s),
              count / Median(read_s));
  std::printf("raw read(2), 1 MiB chunks:        %8.1f MB/s (of the file)\n", file_mb / Median(raw_s));
  std::printf("stream read / raw read:           %8.2f\n", (mb / Median(read_s)) / (file_mb / Median(raw_s)));
  return 0;
}
