// The entry table for the index operation tests: tips.dbf with parentid,
// nodeid and keywords, opened in area 1.
#pragma once

#include <filesystem>

#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "index/index_ops.h"
#include "index_test_util.h"

namespace tv::testing {

// Fixture giving the index tests one table layout and helpers for filling, walking and checking
// it.
class EntryTableTest : public IndexTest {
 protected:
  void TearDown() override {
    // Areas are closed before the base fixture's TearDown runs.
    CloseAllAreas();
    IndexTest::TearDown();
  }

  // Tag definitions sit at indices 0, 2 and 4, each followed by an empty entry; tests edit them by
  // those indices.
  static std::vector<std::string> EntryList() {
    return {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", ""};
  }

  // The field order here fixes the numbers AddEntry uses: 1 is parentid, 2 is nodeid, 3 is
  // keywords.
  void CreateTable(const std::string& name = "tips.dbf") {
    ASSERT_TRUE(CreateDbf(Path(name), 3,
                          {{"parentid", 'N', 10, 0}, {"nodeid", 'N', 10, 0}, {"keywords", 'C', 60, 0}}))
        << Eng().errors.TakeMessage();
  }
  // Selects area 1 and opens the table exclusively, then passes hide_deleted to SetIgnoreDel.
  void OpenTable(bool hide_deleted = true, const std::string& name = "tips.dbf") {
    UseOptions options;
    options.oem = true;
    ASSERT_TRUE(Select(1));
    ASSERT_TRUE(Use(Path(name) + " EXCLUSIVE", nullptr, 0, options)) << Eng().errors.TakeMessage();
    SetIgnoreDel(hide_deleted);
  }
  static bool AddEntry(long parent, long node, const std::string& name) {
    // Clears the record first so no value from the previous record carries into the new one.
    ClearRecord();
    SetFieldNumber(1, static_cast<double>(parent));
    SetFieldNumber(2, static_cast<double>(node));
    SetFieldText(3, name);
    return Append();
  }
  // Creates and opens the table with these rows, then builds and opens its index.
  void MakeEntryTable(const std::vector<std::tuple<long, long, std::string>>& rows,
                      bool hide_deleted = true) {
    CreateTable();
    OpenTable(hide_deleted);
    for (const auto& [parent, node, name] : rows) ASSERT_TRUE(AddEntry(parent, node, name));
    ASSERT_TRUE(MakeIndex(ParseIndexList(EntryList()), "")) << Eng().errors.TakeMessage();
    ASSERT_TRUE(SetIndexTo("")) << Eng().errors.TakeMessage();
  }

  // The record numbers in the current order, GoTop then Skip(1).
  static std::vector<std::int32_t> Forward() {
    std::vector<std::int32_t> out;
    GoTop();
    // The guard ends the loop if skipping never reaches end of file.
    for (int guard = 0; !dEOF() && guard < 100000; ++guard) {
      out.push_back(RecNo());
      Skip(1);
    }
    return out;
  }
  // GoBottom then Skip(-1), listed in forward order.
  static std::vector<std::int32_t> Backward() {
    std::vector<std::int32_t> out;
    GoBottom();
    for (int guard = 0; !dEOF() && !dBOF() && guard < 100000; ++guard) {
      // Inserts at the front so the result reads in forward order and compares directly with
      // Forward().
      out.insert(out.begin(), RecNo());
      Skip(-1);
    }
    return out;
  }
  static std::vector<std::string> Problems() {
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckIndex(problems)) << Eng().errors.TakeMessage();
    return problems;
  }
  // Counts entries in the test directory, which lets tests spot files left behind.
  std::size_t FilesIn() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_.path()),
                                                  std::filesystem::directory_iterator()));
  }
};

}  // namespace tv::testing
