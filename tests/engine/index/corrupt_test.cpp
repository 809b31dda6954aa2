// Damaged index files end in a clear error, never a crash, a loop or a read
// outside the file.
#include <functional>

#include "common/le_bytes.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using Bytes = std::vector<unsigned char>;
using testkit::Le32;
using testkit::SetLe32;

// Fixture that builds one undamaged tips.mdx per test and keeps its bytes in good_; each case
// edits a copy of those bytes, writes it back and opens it again.
class CorruptIndexTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    EntryFields(src_);
    // The extra logical field is_tip gives the "key of a type that is no key" case a field it can
    // name as a key expression.
    src_.fields.push_back({"is_tip", 'L', 1});
    // The node cases read child pointers at the root, so tag 1 must grow deeper than a single
    // leaf; 200 rows are enough for that.
    for (int i = 1; i <= 200; ++i) src_.Append({"0", std::to_string(i), "k" + std::to_string(i), "T"});
    MdxIndex index(src_);
    ASSERT_TRUE(Build(index, "tips.mdx", EntryTags()));
    good_ = ReadAll(Path("tips.mdx"));
  }
  // Page of tag 1's anchor node, and of its root.
  std::size_t Anchor(const Bytes& b, int tag = 1) const { return Le32(b, 512 + 32 * tag) * 512u; }
  // Reads a page number and multiplies it by 512-byte pages to get a byte offset, as Anchor does.
  // For tag 1, Anchor reads offset 512 + 32 = 544, the slot the anchor cases overwrite. If that
  // slot holds page 6, the anchor starts at byte 3072.
  std::size_t Root(const Bytes& b) const { return Le32(b, Anchor(b)) * 512u; }
  // Zeroes a 221-byte span before copying, so the zeros after a shorter text end the string.
  static void SetText(Bytes& b, std::size_t at, const std::string& text) {
    std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 221, 0);
    std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(at));
  }

  // Rows that every MdxIndex in these tests reads its keys from.
  MemKeySource src_;
  // Undamaged file bytes; no case ever writes to them.
  Bytes good_;
};

// One damage case: a name for the trace, an edit given the file bytes and tag 1's anchor and root
// byte offsets, and the error code that must result.
struct Damage {
  const char* what;
  std::function<void(Bytes&, std::size_t anchor, std::size_t root)> apply;
  int code;
};

TEST_F(CorruptIndexTest, OpeningRefusesDamagedHeadersAndAnchors) {
  const Damage cases[] = {
      {"shorter than a header and a block", [](Bytes& b, std::size_t, std::size_t) { b.resize(3071); }, 222},
      {"tag count above 47", [](Bytes& b, std::size_t, std::size_t) { b[28] = 48; }, 222},
      {"anchor page odd", [](Bytes& b, std::size_t, std::size_t) { b[544] = 5; }, 222},
      {"anchor page inside the header", [](Bytes& b, std::size_t, std::size_t) { SetLe32(b, 544, 2); }, 222},
      {"anchor page past the end", [](Bytes& b, std::size_t, std::size_t) { SetLe32(b, 544, 0x7FFFFFFE); },
       222},
      {"empty key expression", [](Bytes& b, std::size_t a, std::size_t) { b[a + 24] = 0; }, 222},
      {"key expression that does not parse",
       [](Bytes& b, std::size_t a, std::size_t) { SetText(b, a + 24, "nosuch"); }, 222},
      {"FOR condition that does not parse",
       [](Bytes& b, std::size_t a, std::size_t) { SetText(b, a + 762, "x"); }, 222},
      {"key of a type that is no key",
       [](Bytes& b, std::size_t a, std::size_t) { SetText(b, a + 24, "is_tip"); }, 222},
      {"key length 0", [](Bytes& b, std::size_t a, std::size_t) { b[a + 12] = 0; }, 222},
      {"numeric key length 101", [](Bytes& b, std::size_t a, std::size_t) { b[a + 12] = 101; }, 222},
      {"entry length not fitting the key", [](Bytes& b, std::size_t a, std::size_t) { b[a + 18] = 4; }, 222},
      {"root page past the end", [](Bytes& b, std::size_t a, std::size_t) { SetLe32(b, a, 4000); }, 222},
      {"character key length unlike its field",
       [](Bytes& b, std::size_t, std::size_t) {
         // This case finds tag 3's anchor itself (512 + 3 * 32) instead of using tag 1's. It
         // changes key length and entry length together, and it expects 266 rather than 222.
         std::size_t list = Le32(b, 512 + 3 * 32) * 512u;
         b[list + 12] = 50;
         b[list + 18] = 56;
       },
       266},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy per case, so one case's damage never carries into the next.
    Bytes b = good_;
    // Anchor and Root are evaluated on the undamaged copy before apply runs. Cases that overwrite
    // the anchor slot therefore still receive the original offsets.
    c.apply(b, Anchor(b), Root(b));
    WriteAll(Path("tips.mdx"), b);
    // Resets the error code so the value checked below comes from this Open alone.
    Eng().errors.ResetCode();
    MdxIndex index(src_);
    EXPECT_FALSE(index.Open(Path("tips.mdx")));
    EXPECT_EQ(Eng().errors.Code(), c.code);
    EXPECT_FALSE(index.IsOpen());
    std::string message = Eng().errors.TakeMessage();
    // The error message must name the damaged file's path.
    EXPECT_NE(message.find(Path("tips.mdx")), std::string::npos) << message;
  }
}

// In these cases Open still succeeds; the damage only shows once the walk reaches the broken node,
// and CheckTag must report it as well.
TEST_F(CorruptIndexTest, DamagedNodesEndTheWalkWithAnError) {
  const Damage cases[] = {
      {"entry count above the maximum", [](Bytes& b, std::size_t, std::size_t r) { SetLe32(b, r, 1000); },
       222},
      {"child pointing back at the root",
       [](Bytes& b, std::size_t, std::size_t r) { SetLe32(b, r + 8, static_cast<std::uint32_t>(r / 512)); },
       222},
      {"child pointer off a block boundary",
       [](Bytes& b, std::size_t, std::size_t r) { SetLe32(b, r + 8, 5); }, 222},
      {"child pointer past the end",
       [](Bytes& b, std::size_t, std::size_t r) { SetLe32(b, r + 8, 1u << 30); }, 222},
      {"child pointer 0", [](Bytes& b, std::size_t, std::size_t r) { SetLe32(b, r + 8, 0); }, 254},
      {"leaf count above the maximum", [](Bytes& b, std::size_t, std::size_t) { SetLe32(b, 4 * 512, 64); },
       222},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good_;
    c.apply(b, Anchor(b), Root(b));
    WriteAll(Path("tips.mdx"), b);
    Eng().errors.ResetCode();
    MdxIndex index(src_);
    ASSERT_TRUE(index.Open(Path("tips.mdx")));
    Tag& tag = *index.GetTag(1);
    Step step = index.First(tag);
    // The 1000-step guard ends the loop when a cycle, such as a child pointing back at the root,
    // keeps returning entries. The walk must then end in kError.
    for (int guard = 0; step == Step::kEntry && guard < 1000; ++guard) step = index.Next(tag);
    EXPECT_EQ(step, Step::kError);
    EXPECT_EQ(Eng().errors.Code(), c.code);
    // Only the zero child pointer case has its full message checked; that message names the node,
    // area, order, file and tag.
    if (c.code == 254) {
      EXPECT_NE(Eng().errors.TakeMessage().find("Invalid Node Number (0) in DBF Area 0, Order 1 " +
                                                Path("tips.mdx") + " [tag: NODEID] [GetNode]"),
                std::string::npos);
    }
    std::uint64_t entries = 0;
    // Resets the code so CheckTag's own failure is what gets checked, not the walk's.
    Eng().errors.ResetCode();
    EXPECT_FALSE(index.CheckTag(tag, entries));
    EXPECT_NE(Eng().errors.Code(), 0);
  }
}

TEST_F(CorruptIndexTest, CheckFindsANodeReachedTwice) {
  Bytes b = good_;
  std::size_t r = Root(b);
  // Child pointers sit 16 bytes apart from root + 8, so both children now lead to the same
  // subtree. Only CheckTag sees a node reached twice; tag 2 is untouched and must still pass.
  SetLe32(b, r + 8 + 16, Le32(b, r + 8));  // second child = first child
  WriteAll(Path("tips.mdx"), b);
  MdxIndex index(src_);
  ASSERT_TRUE(index.Open(Path("tips.mdx")));
  std::uint64_t entries = 0;
  EXPECT_FALSE(index.CheckTag(*index.GetTag(1), entries));
  EXPECT_EQ(Eng().errors.Code(), 222);
  EXPECT_TRUE(index.CheckTag(*index.GetTag(2), entries));
}

}  // namespace
}  // namespace tv::testing
