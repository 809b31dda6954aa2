// The program's two tables opened the way start-up opens them, in an empty
// directory: the files each creates, the first-run state, and the index
// build's progress reports and events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/le_bytes.h"
#include "component_test_util.h"
#include "index/index_ops.h"
#include "index/mdx_index.h"

namespace tv::testing {
namespace {

std::vector<std::string> SettingsFieldList() {
  return {"show_clock,C,1,0", "show_id,C,1,0",    "show_recs,C,1,0",   "font_used,C,20,0",
          "font_size,N,2,0",  "auto_html,C,1,0",  "tree_color,C,20,0", "text_color,C,20,0",
          "sr_color,C,20,0",  "frm_width,N,4,0",  "frm_height,N,4,0",  "confirmson,C,1,0",
          "apptitle,C,50,0",  "ttop_name,C,50,0", "qfindtime,N,2,0",   "word_rap,C,1,0",
          "del_confir,C,1,0", "dbf_maint,D,10,0", "dbf_sched,N,2,0",   "sp_width,N,4,0",
          "treehints,C,1,0",  "maxsearch,N,2,0",  "d_folders,C,1,0",   "bckup_hold,N,2,0",
          "drg_expand,C,1,0", "bsort,C,1,0"};
}

const std::vector<std::string> kEntryTags = {"NODEID,F,F,nodeid", "", "PARENTID,F,F,parentid", "",
                                             "LIST,F,F,keywords", ""};

using testkit::Le16;

class SystemTablesTest : public ComponentTest {
 protected:
  // Every property of the entry table, set as start-up sets it.
  void ConfigureTips() {
    tips_.SetDbfFileName(Path("tips.dbf"));
    tips_.DbfFields = EntryFieldList();
    tips_.IndexList = kEntryTags;
    tips_.CreateIndex = TCreateIndex::ciNotFound;
    tips_.CreateIfNotFound = true;
    tips_.SetExclusive(true);
    tips_.SetHideDeletedRecs(true);
    tips_.TableLanguage = TTableLanguage::tlOem;
    tips_.ReadOnly = false;
    tips_.AutoFixRecCount = true;
    tips_.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
    tips_.OnBeforeMakeIndex = [this](const std::string& path, bool&) { events_.push_back("before " + path); };
    tips_.OnAfterMakeIndex = [this](const std::string& path) { events_.push_back("after " + path); };
    tips_.OnIndexProgress = [this](const std::string& title, int percent) {
      titles_.insert(title);
      progress_.push_back(percent);
    };
  }
  // And of the settings table.
  void ConfigureSysvar() {
    sysvar_.SetDbfFileName(Path("sysvar.dbf"));
    sysvar_.DbfFields = SettingsFieldList();
    sysvar_.CreateIndex = TCreateIndex::ciNotFound;
    sysvar_.CreateIfNotFound = true;
    sysvar_.SetExclusive(true);
    sysvar_.SetHideDeletedRecs(false);
    sysvar_.TableLanguage = TTableLanguage::tlOem;
    sysvar_.ReadOnly = false;
    sysvar_.AutoFixRecCount = false;
    sysvar_.OnNotice = [this](const std::string& text) { notices_.push_back(text); };
  }

  std::set<std::string> DirectoryFiles() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      names.insert(e.path().filename().string());
    return names;
  }

  std::vector<std::string> TagsOfTips() {
    Select(tips_.Area());
    MdxIndex* index = OpenIndex();
    return index ? DescribeTags(index->TagDefs()) : std::vector<std::string>{};
  }

  void AddEntries(int count) {
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(tips_.AppendBlank()) << Message();
      tips_.ReplaceInt("nodeid", i);
      tips_.ReplaceStr("keywords", "entry " + std::to_string(i));
      ASSERT_TRUE(tips_.ReplaceRec()) << Message();
    }
    ASSERT_TRUE(tips_.FlushDbf());
  }

  // Each tag's build reports 0 first and 100 last, rising in between; over
  // records, through the reading half and the writing half.
  void ExpectThreeTagBuilds(bool over_records) {
    int starts = 0, ends = 0, last = -1, reading = 0, writing = 0;
    for (int p : progress_) {
      reading += p > 0 && p <= 50;
      writing += p > 50 && p < 100;
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 100);
      if (p == 0) ++starts, last = 0;
      EXPECT_GE(p, last) << "progress fell back within a tag";
      last = p;
      if (p == 100) ++ends;
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_GE(reading, over_records ? 3 : 0);
    EXPECT_GE(writing, over_records ? 3 : 0);
    EXPECT_EQ(progress_.back(), 100);
    EXPECT_EQ(titles_, std::set<std::string>{"Indexing " + Path("tips.mdx") + "..."});
  }

  TTzDbf tips_{"tips"};
  TTzDbf sysvar_{"sysvar"};
  std::vector<std::string> events_;
  std::set<std::string> titles_;
  std::vector<int> progress_;
};

TEST_F(SystemTablesTest, EmptyDirectoryGetsBothTablesInTheirFirstRunState) {
  ConfigureTips();
  ConfigureSysvar();
  tips_.Open();
  sysvar_.Open();
  EXPECT_TRUE(notices_.empty()) << notices_.front();
  EXPECT_EQ(DirectoryFiles(), (std::set<std::string>{"tips.dbf", "tips.dbt", "tips.mdx", "sysvar.dbf"}));

  // tips.dbf: dBASE IV with memo, ten fields, production index flag set
  // (a changed header reaches the file with the next flush).
  ASSERT_TRUE(tips_.FlushDbf());
  auto dbf = Bytes("tips.dbf");
  ASSERT_EQ(dbf.size(), 354u);
  EXPECT_EQ(dbf[0], 0x8B);
  EXPECT_EQ(dbf[28], 1);
  EXPECT_EQ(Bytes("tips.dbt").size(), 24u);
  EXPECT_EQ(TagsOfTips(), kEntryTags);
  EXPECT_EQ(events_, (std::vector<std::string>{"before " + Path("tips.mdx"), "after " + Path("tips.mdx")}));
  ExpectThreeTagBuilds(false);

  // sysvar.dbf: 26 fields, no memo, no index; the date declared 10 wide is
  // stored in 8 bytes.
  auto sys = Bytes("sysvar.dbf");
  ASSERT_EQ(sys.size(), 32u + 26 * 32 + 1 + 1);
  EXPECT_EQ(sys[0], 0x03);
  EXPECT_EQ(sys[28], 0);
  EXPECT_EQ(Le16(sys, 8), 865);
  EXPECT_EQ(Le16(sys, 10), 222);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sys[32 + 17 * 32]), 9), std::string("DBF_MAINT"));
  EXPECT_EQ(sys[32 + 17 * 32 + 11], 'D');
  EXPECT_EQ(sys[32 + 17 * 32 + 16], 8);

  // First run: both tables empty, at both ends; the first node id is 1.
  for (TTzDbf* t : {&tips_, &sysvar_}) {
    EXPECT_EQ(t->RecCount(), 0) << t->Name();
    EXPECT_TRUE(t->Eof() && t->Bof()) << t->Name();
    EXPECT_EQ(t->RecNo(), 0) << t->Name();
  }
  EXPECT_EQ(tips_.CurrentTag(), "NODEID");
  tips_.GoBottom();
  EXPECT_TRUE(tips_.Eof() && tips_.Bof()) << "no record to take an id from";

  // The settings record starts blank: texts empty (what the start-up
  // repairs look for), numbers 0, the date empty.
  ASSERT_TRUE(sysvar_.AppendBlank()) << Message();
  EXPECT_EQ(RTrim(sysvar_.FieldGet("apptitle")), "");
  EXPECT_EQ(RTrim(sysvar_.FieldGet("ttop_name")), "");
  EXPECT_EQ(sysvar_.FieldGet("show_clock"), " ");
  EXPECT_EQ(sysvar_.FieldGetInt("qfindtime"), 0);
  EXPECT_EQ(sysvar_.FieldGet("dbf_maint"), "  /  /  ");
  sysvar_.ReplaceDate("dbf_maint", "09/12/26");
  sysvar_.ReplaceInt("frm_width", 1229);
  ASSERT_TRUE(sysvar_.ReplaceRec()) << Message();
  ASSERT_TRUE(sysvar_.FlushDbf());
  sys = Bytes("sysvar.dbf");
  ASSERT_EQ(sys.size(), 865u + 222 + 1);
  const std::string record(sys.begin() + 865, sys.begin() + 865 + 222);
  EXPECT_EQ(record.substr(1 + 1 + 1 + 1 + 20 + 2 + 1 + 60, 4), "1229");
  EXPECT_EQ(record.substr(1 + 199, 8), "20261209");
}

TEST_F(SystemTablesTest, AMissingIndexIsRebuiltAtOpenAndShowProgressGatesTheReports) {
  ConfigureTips();
  tips_.Open();
  AddEntries(40);
  tips_.Close();

  for (bool show : {true, false}) {
    std::filesystem::remove(Path("tips.mdx"));
    events_.clear();
    progress_.clear();
    titles_.clear();
    tips_.ShowProgress = show;
    tips_.Open();
    EXPECT_EQ(events_.size(), 2u) << "before and after, with or without progress";
    if (show)
      ExpectThreeTagBuilds(true);
    else
      EXPECT_TRUE(progress_.empty());
    EXPECT_EQ(TagsOfTips(), kEntryTags);
    ASSERT_TRUE(tips_.Find("40"));
    EXPECT_EQ(tips_.RecNo(), 40);
    tips_.Close();
  }
  // Present and sound: opened as it is.
  events_.clear();
  tips_.Open();
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(notices_.empty());
}

}  // namespace
}  // namespace tv::testing
