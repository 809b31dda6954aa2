// Shared helpers for the index tests: a temporary directory, whole-file
// reads, byte tampering and the entry table's records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engine.h"
#include "index/keys.h"
#include "index/mdx_index.h"
#include "mem_keys.h"

namespace tv::testing {

class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Eng().errors.SetReportAtOnce(false);
    Eng().clock = [] { return LocalTime{2026, 3, 14, 10, 0, 0}; };
  }

  std::string Path(const std::string& name) const { return dir_ / name; }

  static std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // The entry table's fields: parentid N(10), nodeid N(10), keywords C(60).
  static void EntryFields(MemKeySource& src) {
    src.fields = {{"parentid", 'N', 10}, {"nodeid", 'N', 10}, {"keywords", 'C', 60}};
  }
  static std::vector<TagDef> EntryTags() {
    return {{"NODEID", "nodeid", "", false, false},
            {"PARENTID", "parentid", "", false, false},
            {"LIST", "keywords", "", false, false}};
  }
  // Creates `name` with these tags over the source's records.
  bool Build(MdxIndex& index, const std::string& name, const std::vector<TagDef>& tags,
             const BuildOptions& options = {}) {
    if (!index.Create(Path(name), "tips")) return false;
    bool ok = true;
    for (const TagDef& def : tags) ok = index.AddTag(def, options) && ok;
    return index.Close() && ok;
  }

  // Every (key, recno) of a tag in order, stepping forward from the first.
  static std::vector<std::pair<std::string, std::uint32_t>> Walk(MdxIndex& index, Tag& tag) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (Step s = index.First(tag); s == Step::kEntry; s = index.Next(tag)) {
      out.emplace_back(tag.current_key, tag.current_recno);
    }
    return out;
  }
  static std::vector<std::pair<std::string, std::uint32_t>> WalkBack(MdxIndex& index, Tag& tag) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (Step s = index.Last(tag); s == Step::kEntry; s = index.Prior(tag)) {
      out.emplace(out.begin(), tag.current_key, tag.current_recno);
    }
    return out;
  }

  testkit::TempDir dir_{"tvindex"};  // goes after the engine has closed its tables
  ScopedEngine engine_;
};

inline std::string Num(long long v) {
  return NumericKey(std::to_string(v), 0);
}

}  // namespace tv::testing
