// CheckIndex: each kind of damage is reported, one line per problem.
#include <gmock/gmock.h>

#include <functional>

#include "entry_table_util.h"

namespace tv::testing {
namespace {

using ::testing::ElementsAre;

// apply either damages the index through its own methods or fills the vector with offset/value
// byte pairs. problems is the exact list CheckIndex must return.
struct Damage {
  const char* what;
  std::function<void(MdxIndex&, std::vector<unsigned char>&)> apply;  // through the index, or on the bytes
  std::vector<std::string> problems;
};

// Names the case by what it damages, so test names stay readable and stable.
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.what;
}

class CheckTest : public EntryTableTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CheckTest, ReportsTheDamage) {
  MakeEntryTable({{0, 1, "a"}, {0, 2, "b"}, {1, 3, "c"}});
  MdxIndex& index = *OpenIndex();
  std::vector<unsigned char> bytes;
  GetParam().apply(index, bytes);
  // A filled vector means byte edits, so the index is closed first and opened again after the file
  // is patched.
  if (!bytes.empty()) {
    ASSERT_TRUE(CloseIndex());
    auto file = ReadAll(Path("tips.mdx"));
    // Each pair sets file[2048 + offset], a byte inside page 4 (4 * 512). For example, {0, 64}
    // sets byte 2048 to 64. An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) file[2048 + bytes[i]] = bytes[i + 1];
    WriteAll(Path("tips.mdx"), file);
    ASSERT_TRUE(SetIndexTo(""));
  }
  EXPECT_EQ(Problems(), GetParam().problems) << GetParam().what;
}

Tag& Nodeid(MdxIndex& index) {
  return *index.FindTag("NODEID");
}

// InsertKey and RemoveKey change only the NODEID tag, never the records, so the tag and the table
// disagree in exactly one way per case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckTest,
    ::testing::Values(Damage{"none", [](MdxIndex&, auto&) {}, {}},
                      Damage{"a second entry",
                             [](MdxIndex& ix, auto&) { ix.InsertKey(Nodeid(ix), Num(2), 2); },
                             {"NODEID: record 2 has 2 entries"}},
                      Damage{"an entry past the table",
                             [](MdxIndex& ix, auto&) { ix.InsertKey(Nodeid(ix), Num(9), 9); },
                             {"NODEID: an entry points at record 9, outside the table"}},
                      Damage{"a missing entry",
                             [](MdxIndex& ix, auto&) { ix.RemoveKey(Nodeid(ix), Num(1), 1); },
                             {"NODEID: record 1 has no entry (key \"1\")"}},
                      Damage{"a wrong key",
                             [](MdxIndex& ix, auto&) {
                               ix.RemoveKey(Nodeid(ix), Num(3), 3);
                               ix.InsertKey(Nodeid(ix), Num(30), 3);
                             },
                             {"NODEID: record 3 is entered under \"30\", its key is \"3\""}},
                      // NODEID's root leaf is the first block (page 4): its count, then an entry's key.
                      Damage{"a count beyond the node",
                             [](MdxIndex&, auto& b) {
                               // Byte 0 of the page, the node's count, becomes 64, more entries
                               // than the node holds.
                               b = {0, 64};
                             },
                             {"NODEID: node at page 4: 64 entries, more than fit"}},
                      Damage{"keys out of order",
                             [](MdxIndex&, auto& b) {
                               // Offset 8 + 16 + 4 = 28 lies in an entry's key, per the comment
                               // above. The written byte puts record 3's key out of order.
                               b = {8 + 16 + 4, 0x40};
                             },
                             {"NODEID: node at page 4: key of record 3 out of order"}}));

}  // namespace
}  // namespace tv::testing
