// The cache of index blocks: what it keeps and evicts, and that a block read
// from an index file is always the file's, whichever way it was written.
#include <cerrno>
#include <cstring>

#include "index/block_cache.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using namespace mdx;

Block Filled(unsigned char v) {
  Block b;
  b.fill(v);
  return b;
}

TEST(BlockCacheTest, EvictsTheLeastRecentlyUsedBlock) {
  BlockCache cache(2);
  Block a = Filled(1), b = Filled(2), c = Filled(3);
  cache.Put(4, a.data());
  cache.Put(6, b.data());
  ASSERT_NE(cache.Find(4), nullptr);  // 6 is now the older one
  cache.Put(8, c.data());
  EXPECT_EQ(cache.Find(6), nullptr);
  ASSERT_NE(cache.Find(4), nullptr);
  EXPECT_EQ(cache.Find(4)[0], 1);
  ASSERT_NE(cache.Find(8), nullptr);

  cache.Put(4, c.data());  // replacing takes no second slot
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.Find(4)[1023], 3);

  cache.Patch(8, a.data(), 10);
  cache.Patch(10, a.data(), 10);  // not cached: stays so
  EXPECT_EQ(cache.Find(10), nullptr);
  EXPECT_EQ(cache.Find(8)[9], 1);
  EXPECT_EQ(cache.Find(8)[10], 3);

  cache.Erase(8);
  cache.Put(12, b.data());
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_NE(cache.Find(4), nullptr);
  cache.SetCapacity(1);
  EXPECT_EQ(cache.Find(12), nullptr) << "the older block goes first";
  EXPECT_NE(cache.Find(4), nullptr);
}

class IndexBlockCacheTest : public IndexTest {
 protected:
  void TearDown() override {
    CurrentIoFaults().before = nullptr;
    IndexTest::TearDown();
  }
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
  EXPECT_EQ(Bytes(read), OnDisk());
}

TEST_F(IndexBlockCacheTest, FailedWritesLeaveTheFilesBlock) {
  MdxFile f;
  Make(f);
  Block read;
  ASSERT_TRUE(f.SeekAndRead(4, read, "c"));
  CurrentIoFaults().before = [](IoOp op, const std::string&) { return op == IoOp::kWrite ? EIO : 0; };
  Block node = Filled(2);
  EXPECT_FALSE(f.SeekAndWrite(4, node, "c"));
  unsigned char part[100];
  std::memset(part, 3, sizeof part);
  EXPECT_FALSE(f.WriteBlockPart(4, part, sizeof part));
  std::uint32_t page = 0;
  EXPECT_FALSE(f.AppendBlock(Filled(4), page));
  CurrentIoFaults().before = nullptr;

  ASSERT_TRUE(f.SeekAndRead(4, read, "c"));
  EXPECT_EQ(Bytes(read), Bytes(Filled(1)));
  EXPECT_EQ(Bytes(read), OnDisk());
  EXPECT_EQ(f.size(), 3072u) << "the failed append added no block";
  EXPECT_FALSE(f.SeekAndRead(6, read, "c"));
}

TEST_F(IndexBlockCacheTest, OnlyChangedBlocksAreWritten) {
  MdxFile f;
  Make(f);
  int writes = 0;
  CurrentIoFaults().before = [&](IoOp op, const std::string&) {
    writes += op == IoOp::kWrite;
    return 0;
  };
  Block node = Filled(1);
  node[2] = node[3] = 0;
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  EXPECT_EQ(writes, 1) << "bytes 2..3 changed";
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  ASSERT_TRUE(f.WriteBlockPart(4, node.data(), kAnchorUsed));
  EXPECT_EQ(writes, 1);
  node[1023] = 9;
  ASSERT_TRUE(f.SeekAndWrite(4, node, "c"));
  EXPECT_EQ(writes, 2);
  CurrentIoFaults().before = nullptr;
  EXPECT_EQ(Bytes(node), OnDisk());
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
