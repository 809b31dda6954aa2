// The cache of index blocks: what it keeps and evicts, and that a block read
// from an index file is always the file's, whichever way it was written.
#include "index/block_cache.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include "common/io_fault.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using testkit::IoFault;
using testkit::ScopedIoFault;

using namespace mdx;

Block Filled(unsigned char v) {
  Block b;
  b.fill(v);
  return b;
}

TEST(BlockCacheTest, KeepsBlocksInUseAndPatchesAndErases) {
  BlockCache cache(2);
  Block a = Filled(1), b = Filled(2), c = Filled(3);
  cache.Put(4, a.data());
  cache.Put(6, b.data());
  cache.Put(8, c.data());  // full: one of the first two goes
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_NE(cache.Find(8), nullptr);
  const std::uint32_t kept = cache.Find(4) ? 4 : 6;
  cache.Put(10, a.data());  // the block not used since then goes, not 8
  EXPECT_EQ(cache.Find(kept), nullptr);
  ASSERT_NE(cache.Find(8), nullptr);
  EXPECT_EQ(cache.Find(8)[0], 3);

  cache.Put(8, a.data());  // replacing takes no second slot
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.Find(8)[1023], 1);
  cache.Patch(8, c.data(), 10);
  cache.Patch(12, c.data(), 10);  // not cached: stays so
  EXPECT_EQ(cache.Find(12), nullptr);
  EXPECT_EQ(cache.Find(8)[9], 3);
  EXPECT_EQ(cache.Find(8)[10], 1);
  cache.Erase(8);
  EXPECT_EQ(cache.Find(8), nullptr);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(BlockCacheTest, DirtyBlocksStayUntilMarkedClean) {
  BlockCache cache(3);
  Block a = Filled(1);
  cache.Put(8, a.data(), true);
  cache.Put(4, a.data(), true);
  cache.Put(6, a.data());
  cache.Put(6, a.data());  // a clean rewrite leaves it clean
  for (std::uint32_t page = 10; page < 30; page += 2) cache.Put(page, a.data());
  EXPECT_NE(cache.Find(4), nullptr) << "only clean blocks are given up";
  EXPECT_NE(cache.Find(8), nullptr);
  EXPECT_EQ(cache.DirtyPages(), (std::vector<std::uint32_t>{4, 8}));
  EXPECT_TRUE(cache.Patch(4, a.data(), 10, true));
  EXPECT_EQ(cache.dirty(), 2u);
  cache.MarkClean(8);
  EXPECT_EQ(cache.DirtyPages(), (std::vector<std::uint32_t>{4}));
  cache.Erase(4);
  EXPECT_EQ(cache.dirty(), 0u);
}

// Many pages through a small cache: whatever it keeps is the last block put
// for that page, erased pages are gone, and it never holds more than allowed.
TEST(BlockCacheTest, HoldsOnlyTheLastBlockOfEachPage) {
  BlockCache cache(37);
  std::mt19937 rng(99);
  std::map<std::uint32_t, unsigned char> last;  // page -> fill of its last block
  for (int op = 0; op < 20000; ++op) {
    const std::uint32_t page = 4 + 2 * static_cast<std::uint32_t>(rng() % 150);
    const int roll = static_cast<int>(rng() % 10);
    if (roll < 6) {
      const auto fill = static_cast<unsigned char>(rng());
      Block b = Filled(fill);
      cache.Put(page, b.data());
      last[page] = fill;
    } else if (roll < 8) {
      cache.Erase(page);
      last.erase(page);
    } else if (const unsigned char* got = cache.Find(page)) {
      ASSERT_TRUE(last.count(page)) << "op " << op;
      ASSERT_EQ(got[0], last[page]) << "op " << op;
      ASSERT_EQ(got[1023], last[page]) << "op " << op;
    }
  }
  std::size_t found = 0;
  for (const auto& [page, fill] : last) {
    if (const unsigned char* got = cache.Find(page)) {
      EXPECT_EQ(got[512], fill);
      ++found;
    }
  }
  EXPECT_EQ(found, cache.size());
  EXPECT_LE(cache.size(), 37u);
  EXPECT_GT(cache.size(), 20u);
}

class IndexBlockCacheTest : public IndexTest {
 protected:
  // A new index file with one block of 1s at page 4.
  void Make(MdxFile& f) {
    ASSERT_TRUE(f.CreateMdxHeader(Path("c.mdx"), "c"));
    std::uint32_t page = 0;
    ASSERT_TRUE(f.AppendBlock(Filled(1), page));
    ASSERT_EQ(page, 4u);
  }
  // The block at page 4 as the file holds it.
  std::vector<unsigned char> OnDisk() {
    auto bytes = ReadAll(Path("c.mdx"));
    return std::vector<unsigned char>(bytes.begin() + 2048, bytes.begin() + 3072);
  }
  static std::vector<unsigned char> Bytes(const Block& b) { return {b.begin(), b.end()}; }
};

TEST_F(IndexBlockCacheTest, NodeAndAnchorWritesReadBackThroughEitherPath) {
  MdxFile f;
  Make(f);
  Block node = Filled(2);
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));  // clears bytes 2..3
  unsigned char anchor[kAnchorUsed];
  ASSERT_TRUE(f.ReadBlockPart(4, anchor, kAnchorUsed));
  EXPECT_EQ(std::memcmp(anchor, node.data(), kAnchorUsed), 0);

  std::memset(anchor, 3, kAnchorUsed);
  ASSERT_TRUE(f.WriteBlockPart(4, anchor, kAnchorUsed));
  Block read;
  ASSERT_TRUE(f.SeekAndRead(4, read, "c"));
  EXPECT_EQ(read[0], 3);
  EXPECT_EQ(read[kAnchorUsed - 1], 3);
  EXPECT_EQ(read[kAnchorUsed], 2) << "the rest of the block is the node's";
  ASSERT_TRUE(f.Flush());
  EXPECT_EQ(Bytes(read), OnDisk());
}

// Writes wait for the flush; a flush that fails keeps them for the next one.
TEST_F(IndexBlockCacheTest, HeldBackWritesSurviveAFailedFlush) {
  MdxFile f;
  Make(f);
  ASSERT_TRUE(f.Flush());
  Block node = Filled(2);
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  std::uint32_t page = 0;
  ASSERT_TRUE(f.AppendBlock(Filled(4), page));
  EXPECT_EQ(page, 6u);
  EXPECT_EQ(f.size(), 4096u);
  EXPECT_EQ(ReadAll(Path("c.mdx")).size(), 3072u) << "nothing written yet";

  {
    ScopedIoFault fault(IoFault::Of(IoOp::kWrite));
    EXPECT_FALSE(f.Flush());
  }
  EXPECT_NE(Eng().errors.TakeMessage().find("c.mdx [Flush]"), std::string::npos);
  EXPECT_EQ(Bytes(Filled(1)), OnDisk());
  Block read;
  ASSERT_TRUE(f.SeekAndRead(6, read, "c"));
  EXPECT_EQ(Bytes(read), Bytes(Filled(4)));

  ASSERT_TRUE(f.Close());
  auto bytes = ReadAll(Path("c.mdx"));
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(Bytes(node), OnDisk());
  EXPECT_EQ(bytes[3072], 4);
  EXPECT_EQ(bytes[4095], 4);
}

TEST_F(IndexBlockCacheTest, OnlyChangedBlocksAreWrittenAndNeighboursTogether) {
  MdxFile f;
  Make(f);
  ASSERT_TRUE(f.Flush());
  ScopedIoFault writes(IoFault::Of(IoOp::kWrite).CountOnly());
  Block node = Filled(1);
  node[2] = node[3] = 0;
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  ASSERT_TRUE(f.Flush());
  EXPECT_EQ(writes.matched(), 1) << "bytes 2..3 changed";
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  ASSERT_TRUE(f.WriteBlockPart(4, node.data(), kAnchorUsed));
  ASSERT_TRUE(f.Flush());
  EXPECT_EQ(writes.matched(), 1);
  node[1023] = 9;
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  std::uint32_t page = 0;
  ASSERT_TRUE(f.AppendBlock(Filled(7), page));
  ASSERT_TRUE(f.AppendBlock(Filled(8), page));
  ASSERT_TRUE(f.Flush());
  EXPECT_EQ(writes.matched(), 2) << "pages 4, 6 and 8 in one write";
  EXPECT_EQ(Bytes(node), OnDisk());
  EXPECT_EQ(ReadAll(Path("c.mdx")).size(), 5120u);
}

TEST_F(IndexBlockCacheTest, AReopenedFileIsReadAfresh) {
  MdxFile f;
  Make(f);
  Block read;
  ASSERT_TRUE(f.SeekAndRead(4, read, "c"));
  ASSERT_TRUE(f.Close());
  // Replaced while closed, as a rebuild renames a new file over it.
  auto bytes = ReadAll(Path("c.mdx"));
  std::fill(bytes.begin() + 2048, bytes.end(), 5);
  WriteAll(Path("c.mdx"), bytes);
  ASSERT_TRUE(f.Open(Path("c.mdx")));
  ASSERT_TRUE(f.SeekAndRead(4, read, "c"));
  EXPECT_EQ(Bytes(read), Bytes(Filled(5)));
}

}  // namespace
}  // namespace tv::testing
