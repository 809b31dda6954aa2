// Fuzzes the memo reader and PackMemoFile: arbitrary bytes become the memo
// file beside a small valid table whose records refer to blocks 1, 2, 3, 7
// and one block number taken from the input; every memo is read (OEM rule
// on), split into lines, packed, and read again.
//
// Input: byte 0 picks the table kind (0x8B, 0x83, 0xF5), byte 1 the extra
// block number, the rest is the memo file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbf/dbf_file.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "memo/memoarea.h"
#include "memo/memofile.h"
#include "memo/memotext.h"

namespace {

std::string g_dir;

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string ReadFile(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// The table: NAME C(4), TEXT M, five records; built once and kept as bytes.
const std::string& TableBytes() {
  static std::string bytes = [] {
    std::string path = g_dir + "/seed.dbf";
    tv::ScopedEngine engine;
    tv::Eng().errors.SetReportAtOnce(false);
    if (!tv::CreateDbf(path, 2, {{"NAME", 'C', 4, 0}, {"TEXT", 'M', 10, 0}})) std::abort();
    if (!tv::Use(path + " EXCLUSIVE")) std::abort();
    for (int i = 0; i < 5; ++i) {
      tv::ClearRecord();
      tv::Append();
    }
    const char* refs[] = {"         1", "         2", "         3", "         7", "         0"};
    for (int i = 0; i < 5; ++i) tv::Poke(2, i + 1, refs[i]);
    tv::CloseAllAreas();
    return ReadFile(path);
  }();
  return bytes;
}

void ReadAll(tv::WorkArea& area) {
  for (std::int32_t rec = 1; rec <= area.rec_count; ++rec) {
    if (!tv::Go(rec)) continue;
    std::string text;
    tv::ReadMemoText(2, true, text);
    std::vector<std::string> lines;
    if (area.memo) static_cast<void>(area.memo->TextLines(2, lines));
    tv::MemoTextLines(text, 40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/fuzzmemoXXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  TableBytes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const unsigned char kKinds[] = {0x8B, 0x83, 0xF5};
  unsigned char version = kKinds[data[0] % 3];
  std::string table = TableBytes();
  table[0] = static_cast<char>(version);
  std::string extra = tv::FormatMemoRef(data[1]);
  std::size_t rec5 = 32 * 3 + 1 + 4 * 15 + 1 + 4;  // header + 4 records + flag + NAME
  table.replace(rec5, 10, extra);
  std::string table_path = g_dir + "/t.dbf";
  WriteFile(table_path, reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
  std::string memo_path = tv::MemoPathForTable(table_path, version);
  WriteFile(memo_path, data + 2, size - 2);

  tv::ScopedEngine engine;
  tv::Eng().errors.SetReportAtOnce(false);
  if (tv::Use(table_path + " EXCLUSIVE")) {
    tv::WorkArea& area = *tv::CurrentTable();
    ReadAll(area);
    if (tv::PackMemoFile()) ReadAll(area);
  }
  tv::CloseAllAreas();
  unlink(memo_path.c_str());
  return 0;
}
