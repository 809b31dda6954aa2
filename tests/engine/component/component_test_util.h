// Fixture for the table component tests: the table test fixture (fresh
// engine, immediate reporting off, fixed clock, scratch directory) plus the
// entry table's properties and a notice recorder.
#pragma once

#include <string>
#include <vector>

#include "component/tzdbf.h"
#include "dbf/dbf_test_util.h"

namespace tv::testing {

inline std::vector<std::string> EntryFieldList() {
  return {"parentid,N,10,0", "nodeid,N,10,0",   "keywords,C,60,0", "is_tip,L,1,0", "is_folder,L,1,0",
          "is_html,L,1,0",   "favourite,C,1,0", "ctime,C,25,0",    "info,M,10,0",  "faccess,D,8,0"};
}

class ComponentTest : public DbfTest {
 protected:
  void SetUp() override {
    DbfTest::SetUp();
    SetDateStyle(2);  // dd/mm/yy
  }

  // The entry table's component (not yet open).
  void ConfigureEntryTable(TTzDbf& t, const std::string& file = "tips.dbf") {
    t.SetDbfFileName(Path(file));
    t.DbfFields = EntryFieldList();
    t.IndexList = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "", "LIST,F,F,keywords", ""};
    t.SetHideDeletedRecs(true);
    t.TableLanguage = TTableLanguage::tlOem;
    t.AutoFixRecCount = true;
    t.SetExclusive(true);
    t.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
  }

  // A small open table NAME(C 10), QTY(N 5), FLAG(L), with one record per name
  // (QTY = 1, 2, ...; FLAG true for odd QTY).
  void OpenSmall(TTzDbf& t, const std::vector<std::string>& names, bool hide_deleted = false) {
    t.SetDbfFileName(Path("small.dbf"));
    t.DbfFields = {"name,C,10,0", "qty,N,5,0", "flag,L,1,0"};
    t.SetExclusive(true);
    t.SetHideDeletedRecs(hide_deleted);
    t.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
    t.Open();
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_TRUE(t.AppendBlank()) << Message();
      t.ReplaceStr("name", names[i]);
      t.ReplaceInt("qty", static_cast<int>(i) + 1);
      t.ReplaceBool("flag", i % 2 == 0);
      ASSERT_TRUE(t.ReplaceRec()) << Message();
    }
  }

  std::string Name(TTzDbf& t) { return RTrim(t.FieldGet("name")); }

  std::vector<std::string> notices_;
};

}  // namespace tv::testing
