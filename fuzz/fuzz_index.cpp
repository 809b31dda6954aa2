// Opens arbitrary bytes as a multiple-index file and walks every tag: checks
// it, steps through it both ways, seeks, and inserts and removes a key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine.h"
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
