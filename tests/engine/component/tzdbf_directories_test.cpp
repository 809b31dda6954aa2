// Program directories with awkward names: the component opens its table by
// path, so blanks, option words of the Use command, non-ASCII names and
// dots in a directory are part of the path and nothing else. Each case
// creates the entry table (memo and index) there, writes a record, reopens
// it and reads it back, and checks that every file landed in that directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "component_test_util.h"

namespace tv::testing {
namespace {

struct AwkwardDirectory {
  const char* label;
  std::string dir;  // under the scratch directory
  std::string file = "tips.dbf";
  std::set<std::string> written = {"tips.dbf", "tips.dbt", "tips.mdx"};
};

void PrintTo(const AwkwardDirectory& c, std::ostream* os) {
  *os << '"' << c.dir << '"';
}

class DirectoryTest : public ComponentTest, public ::testing::WithParamInterface<AwkwardDirectory> {
 protected:
  // Every file under the scratch directory, relative to it.
  std::set<std::string> FilesWritten() const {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (e.is_regular_file()) files.insert(e.path().lexically_relative(dir_.path()).string());
    }
    return files;
  }
};

TEST_P(DirectoryTest, TableMemoAndIndexLiveInThatDirectory) {
  const AwkwardDirectory& c = GetParam();
  std::filesystem::create_directories(Path(c.dir));
  const std::string memo = "memo kept in \"" + c.dir + "\"";
  {
    TTzDbf tips("tips");
    ConfigureEntryTable(tips, c.dir + "/" + c.file);
    tips.Open();
    ASSERT_TRUE(tips.AppendBlank()) << Message();
    tips.ReplaceInt("nodeid", 7);
    tips.ReplaceStr("keywords", "first");
    tips.ReplaceStr("info", memo);
    ASSERT_TRUE(tips.ReplaceRec()) << Message();
  }
  TTzDbf tips("tips");
  ConfigureEntryTable(tips, c.dir + "/" + c.file);
  tips.Open();
  EXPECT_EQ(CurrentTable()->path, tips.DbfFileName());
  ASSERT_EQ(tips.RecCount(), 1);
  EXPECT_EQ(RTrim(tips.FieldGet("keywords")), "first");
  EXPECT_EQ(tips.FieldGet("info"), memo);
  EXPECT_EQ(tips.CurrentTag(), "NODEID");
  EXPECT_TRUE(tips.Find("7")) << Message();
  tips.Close();

  std::set<std::string> expected;
  for (const std::string& name : c.written) expected.insert(c.dir + "/" + name);
  EXPECT_EQ(FilesWritten(), expected);
  EXPECT_TRUE(notices_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, DirectoryTest,
    ::testing::Values(
        AwkwardDirectory{"Blanks", "My Notes"},
        AwkwardDirectory{"ExclusiveInMixedCase", "My Exclusive Notes"},
        AwkwardDirectory{"ExclusiveInLowerCase", "notes exclusive copy"},
        AwkwardDirectory{"AliasInLowerCase", "Old alias files"},
        AwkwardDirectory{"BothOptionsInUpperCase", "x EXCLUSIVE ALIAS y"},
        AwkwardDirectory{"OptionsAtTheEnd", "archive Alias"},
        AwkwardDirectory{"SharedAndNoUpdate", "Shared NOUPDATE copies"},
        AwkwardDirectory{"LinkedList", "linked list"},
        AwkwardDirectory{"VirtualFile", "My VIRTUAL FILE store"},
        AwkwardDirectory{"TrailingBlanks", "notes  "},
        AwkwardDirectory{"LeadingAndTrailingBlanks", "  padded "},
        AwkwardDirectory{"Utf8Latin",
                         "Notizen \xC3\x9C"
                         "bersicht"},
        AwkwardDirectory{"Utf8Cyrillic", "\xD0\xB7\xD0\xB0\xD0\xBC\xD0\xB5\xD1\x82\xD0\xBA\xD0\xB8"},
        AwkwardDirectory{"Utf8Cjk", "\xE6\x97\xA5\xE6\x9C\xAC \xE3\x83\xA1\xE3\x83\xA2"},
        AwkwardDirectory{"NestedOptionWords", "Old alias files/exclusive/linked list "},
        // The extension is added to the file, not taken from a dotted directory.
        AwkwardDirectory{
            "DottedDirectoryAndNoExtension", "v1.2 notes.old", "tips", {"tips.DBF", "tips.DBT", "tips.MDX"}}),
    [](const ::testing::TestParamInfo<AwkwardDirectory>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tv::testing
