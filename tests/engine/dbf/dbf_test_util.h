// Shared fixture for the table tests: a fresh engine with immediate reporting
// off, a private temporary directory, and byte tampering helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv::testing {

// Ten fields whose record is 128 bytes: the deletion flag at 0, PARENTID 1-10, NODEID 11-20,
// KEYWORDS 21-80, the three L fields 81-83, FAVOURITE 84, CTIME 85-109, INFO 110-119 and FACCESS
// 120-127; the header is 32 + 10 * 32 + 1 = 353 bytes.
inline std::vector<FieldSpec> EntryFields() {
  return {{"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}, {"is_tip", 'L', 1, 0},
          {"is_folder", 'L', 1, 0}, {"is_html", 'L', 1, 0}, {"favourite", 'C', 1, 0}, {"ctime", 'C', 25, 0},
          {"info", 'M', 10, 0},     {"faccess", 'D', 8, 0}};
}

class DbfTest : public ::testing::Test {
 protected:
  // Errors are kept for Code and Message to read rather than reported when raised, and the clock
  // is pinned so anything the engine stamps with the time is the same on every run.
  void SetUp() override {
    Eng().errors.SetReportAtOnce(false);
    Eng().clock = [] { return LocalTime{2026, 12, 9, 10, 0, 0}; };
  }
  // Closes every area while dir_ still exists, so no table stays open into the fixture's
  // destruction.
  void TearDown() override { CloseAllAreas(); }
  std::string Path(const std::string& name) const { return dir_ / name; }

  std::vector<unsigned char> Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteBytes(const std::string& name, const std::vector<unsigned char>& b) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Reads, changes and writes back the whole file; an offset past the end fails the test and
  // returns from this helper before anything is written.
  void SetByte(const std::string& name, std::size_t offset, unsigned char value) const {
    auto b = Bytes(name);
    ASSERT_LT(offset, b.size());
    b[offset] = value;
    WriteBytes(name, b);
  }
  void Truncate(const std::string& name, std::size_t size) const {
    std::filesystem::resize_file(Path(name), size);
  }
  // Owner write is added to the copy so it can be tampered with or opened for writing even when
  // the fixture itself is read-only.
  void CopyFixture(const std::string& rel, const std::string& name) const {
    std::filesystem::copy_file(std::string(TV_FIXTURES_DIR) + "/" + rel, Path(name),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(Path(name), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }

  // Creates NAME(C 10), QTY(N 6,2), FLAG(L) and appends the given names; QTY = i + 0.5.
  void MakeSmall(const std::string& name, const std::vector<std::string>& names) {
    // The record is 1 + 10 + 6 + 1 = 18 bytes and the header 32 + 3 * 32 + 1 = 129; the table
    // stays open exclusively in the current area, so callers close it when they need the file
    // alone.
    ASSERT_TRUE(CreateDbf(Path(name), 3, {{"name", 'C', 10, 0}, {"qty", 'N', 6, 2}, {"flag", 'L', 1, 0}}));
    UseRequest request;
    request.path = Path(name);
    request.exclusive = true;
    ASSERT_TRUE(UseTable(request)) << Eng().errors.TakeMessage();
    for (std::size_t i = 0; i < names.size(); ++i) {
      ClearRecord();
      SetFieldText(1, names[i]);
      SetFieldNumber(2, static_cast<double>(i) + 0.5);
      SetFieldBool(3, i % 2 == 0);
      ASSERT_TRUE(Append()) << Eng().errors.TakeMessage();
    }
  }

  std::string Message() { return Eng().errors.TakeMessage(); }
  int Code() const { return Eng().errors.Code(); }

  testkit::TempDir dir_{"tvdbf-test-"};  // goes after the engine has closed its tables
  ScopedEngine engine_;
};

}  // namespace tv::testing
