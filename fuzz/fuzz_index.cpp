// Opens arbitrary bytes as a multiple-index file and walks every tag: checks
// it, steps through it both ways, seeks, and inserts and removes a key. Then
// the same bytes, read as changes to the real index of an entry table, go
// through the index operations: open with the table, check, moves in every
// order, Find, and the key upkeep of Replace and Append.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "index/index_ops.h"
#include "index/mdx_index.h"

namespace {

// Accepts every non-empty expression; its first character picks the type.
class AnyKeys : public tv::KeySource {
 public:
  struct Expr : tv::KeyExpr {
    explicit Expr(char t) : type(t) {}
    char Type() const override { return type; }
    int Length() const override { return 10; }
    bool Evaluate(tv::KeyValue& value) override {
      value.text = "42";
      value.julian_day = 2451545;
      return true;
    }
    char type;
  };
  struct For : tv::ForExpr {
    bool Passes(bool& passes) override {
      passes = true;
      return true;
    }
  };
  std::unique_ptr<tv::KeyExpr> CompileKey(const std::string& text) override {
    static const char kTypes[] = {'C', 'N', 'F', 'D', 'L'};
    return std::make_unique<Expr>(kTypes[static_cast<unsigned char>(text[0]) % 5]);
  }
  std::unique_ptr<tv::ForExpr> CompileFor(const std::string&) override { return std::make_unique<For>(); }
  std::uint32_t RecordCount() override { return 0; }
  bool GoRecord(std::uint32_t) override { return true; }
};

std::string TempPath() {
  static std::string path = [] {
    char templ[] = "/tmp/fuzz_indexXXXXXX";
    int fd = mkstemp(templ);
    if (fd >= 0) close(fd);
    return std::string(templ);
  }();
  return path;
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An entry table of 70 records (NODEID gets an interior root) and its index.
struct EntryTable {
  std::string dbf, mdx;
  std::vector<char> dbf_bytes, mdx_bytes;
};

const EntryTable& Table() {
  static EntryTable t = [] {
    EntryTable e;
    char dir[] = "/tmp/fuzz_index_opsXXXXXX";
    if (!mkdtemp(dir)) std::abort();
    e.dbf = std::string(dir) + "/tips.dbf";
    e.mdx = std::string(dir) + "/tips.mdx";  // the extension takes the table's letter case
    tv::ScopedEngine engine;
    tv::Eng().errors.SetReportAtOnce(false);
    if (!tv::CreateDbf(e.dbf, 3,
                       {{"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}}) ||
        !tv::Select(1) || !tv::Use(e.dbf + " EXCLUSIVE"))
      std::abort();
    for (int i = 1; i <= 70; ++i) {
      tv::ClearRecord();
      tv::SetFieldNumber(1, i % 7);
      tv::SetFieldNumber(2, i);
      tv::SetFieldText(3, "name " + std::to_string(i * 37 % 71));
      tv::Append();
    }
    if (!tv::MakeIndex(tv::ParseIndexList({"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "",
                                           "LIST,F,F,keywords", "nodeid > 3"}),
                       ""))
      std::abort();
    tv::CloseAllAreas();
    e.dbf_bytes = ReadFile(e.dbf);
    e.mdx_bytes = ReadFile(e.mdx);
    if (e.mdx_bytes.empty()) std::abort();  // the built index is not where the inputs write
    return e;
  }();
  return t;
}

// Each 3 input bytes set one byte of the index (16-bit offset, value); a
// remainder of 1 or 2 bytes cuts the file.
void IndexOperations(const std::uint8_t* data, std::size_t size) {
  const EntryTable& t = Table();
  std::vector<char> mdx = t.mdx_bytes;
  for (std::size_t i = 0; i + 3 <= size; i += 3)
    mdx[(data[i] | (data[i + 1] << 8)) % mdx.size()] = static_cast<char>(data[i + 2]);
  if (size % 3 != 0) mdx.resize((data[size - 1] * 64u) % mdx.size());
  WriteFile(t.dbf, t.dbf_bytes);
  WriteFile(t.mdx, mdx);

  tv::ScopedEngine engine;
  tv::Eng().errors.SetReportAtOnce(false);
  if (!tv::Select(1) || !tv::Use(t.dbf + " EXCLUSIVE")) return;
  tv::SetIgnoreDel(true);
  if (tv::SetIndexTo("")) {
    std::vector<std::string> problems;
    tv::CheckIndex(problems);
    for (int order = 0; order <= tv::OpenIndex()->TagCount(); ++order) {
      tv::Set_Order_To(order);
      tv::GoTop();
      for (int steps = 0; !tv::dEOF() && steps < 200; ++steps) tv::Skip(1);
      tv::GoBottom();
      for (int steps = 0; !tv::dBOF() && steps < 200; ++steps) tv::Skip(-1);
      tv::Find("42");
      tv::FindExact("name 5");
    }
    tv::Set_Order_To(1);
    if (tv::Go(5) && tv::DeleteRec()) tv::Skip(1);
    if (tv::Go(9)) {
      tv::SetFieldNumber(2, 1000);
      tv::Replace();
    }
    tv::ClearRecord();
    tv::SetFieldNumber(2, 71);
    tv::Append();
  }
  tv::CloseAllAreas();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tv::ScopedEngine engine;
  tv::Eng().errors.SetReportAtOnce(false);
  const std::string path = TempPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  AnyKeys keys;
  tv::MdxIndex index(keys);
  IndexOperations(data, size);
  if (!index.Open(path)) return 0;
  for (int t = 1; t <= index.TagCount(); ++t) {
    tv::Tag& tag = *index.GetTag(t);
    std::uint64_t entries = 0;
    bool sound = index.CheckTag(tag, entries);
    int steps = 0;
    for (tv::Step s = index.First(tag); s == tv::Step::kEntry && steps < 20000; s = index.Next(tag)) ++steps;
    steps = 0;
    for (tv::Step s = index.Last(tag); s == tv::Step::kEntry && steps < 20000; s = index.Prior(tag)) ++steps;
    bool found = false;
    std::string key(static_cast<std::size_t>(tag.key_length), '4');
    index.Seek(tag, key, found);
    if (sound) {
      if (index.InsertKey(tag, key, 7)) index.RemoveKey(tag, key, 7);
    }
  }
  index.Close();
  return 0;
}
