// Building, seeking, stepping, inserting and removing in a tag's B-tree.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

#include "common/le_bytes.h"
#include "index_test_util.h"

namespace tv::testing {
namespace {

using testkit::Le32;

// TMPDIR pointed at `dir` while it lives, and as it was afterwards, so that
// later tests make their directories where they did before.
class TmpDirAt {
 public:
  // previous_ is set only when TMPDIR exists, so the destructor can tell an unset variable from an
  // empty one.
  explicit TmpDirAt(const std::string& dir) {
    if (const char* was = ::getenv("TMPDIR")) previous_ = was;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  // Puts back the earlier value, or unsets TMPDIR if it was unset before, so later tests create
  // their directories as they did before.
  ~TmpDirAt() {
    if (previous_)
      ::setenv("TMPDIR", previous_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // Copying is deleted because two copies would each restore TMPDIR on destruction.
  TmpDirAt(const TmpDirAt&) = delete;
  TmpDirAt& operator=(const TmpDirAt&) = delete;

 private:
  std::optional<std::string> previous_;
};

class BTreeTest : public IndexTest {
 protected:
  // A table of `n` records whose nodeid is the record number.
  void Records(MemKeySource& src, int n) {
    // Each record gets 0, its number and "k" plus its number for the three entry fields, so record
    // i has nodeid i.
    EntryFields(src);
    for (int i = 1; i <= n; ++i) src.Append({"0", std::to_string(i), "k" + std::to_string(i)});
  }
};

// One leaf holds 63 numeric keys, so the 64th key starts a second leaf and an interior root is
// built over both.
TEST_F(BTreeTest, SixtyFourKeysGiveTwoLeavesUnderAnInteriorRoot) {
  MemKeySource src;
  Records(src, 64);
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "t.mdx", {{"NODEID", "nodeid", "", false, false}}));
  auto b = ReadAll(Path("t.mdx"));
  // 2048 header bytes, then four blocks of 1024: two leaves at pages 4 and 6, the root at 8 and
  // the anchor at 10.
  ASSERT_EQ(b.size(), 2048u + 4 * 1024u);
  EXPECT_EQ(Le32(b, 4 * 512), 63u);      // first leaf full
  EXPECT_EQ(Le32(b, 6 * 512), 1u);       // second leaf
  EXPECT_EQ(Le32(b, 6 * 512 + 8), 64u);  // record 64
  EXPECT_EQ(Le32(b, 8 * 512), 1u);       // root: one entry
  EXPECT_EQ(Le32(b, 8 * 512 + 8), 4u);   // ... pointing at the first leaf
  // The root's only key is 63, the last key of the first leaf, so a search for keys up to 63 goes
  // left and anything larger follows the final pointer.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8 * 512 + 12]), 12), Num(63));
  EXPECT_EQ(Le32(b, 8 * 512 + 24), 6u);  // final pointer: the second leaf
  EXPECT_EQ(Le32(b, 10 * 512), 8u);      // anchor right after the root
  // The file header's word at byte 32 also reads 10, the anchor's page.
  EXPECT_EQ(Le32(b, 32), 10u);
}

TEST_F(BTreeTest, LevelsEndingExactlyFullReferenceEachNodeOnce) {
  // 63 fills one leaf exactly; 63 × 64 = 4032 fills 64 leaves, one for each entry of a full
  // 63-entry root plus its final pointer; one key more needs another leaf. CheckTag and the walk
  // catch any node referenced twice or skipped.
  for (int n : {63, 63 * 64, 63 * 64 + 1}) {
    MemKeySource src;
    Records(src, n);
    MdxIndex index(src);
    ASSERT_TRUE(Build(index, "t.mdx", {{"NODEID", "nodeid", "", false, false}}));
    ASSERT_TRUE(index.Open(Path("t.mdx")));
    Tag& tag = *index.GetTag(1);
    std::uint64_t entries = 0;
    EXPECT_TRUE(index.CheckTag(tag, entries)) << n;
    EXPECT_EQ(entries, static_cast<std::uint64_t>(n));
    auto all = Walk(index, tag);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(all[static_cast<std::size_t>(i)].second, static_cast<std::uint32_t>(i + 1));
    if (n == 63) {
      // With exactly 63 keys no interior level is built.
      EXPECT_EQ(tag.Root(), 4u);  // the single full leaf is the root
    }
    index.Close();
  }
}

// A leaf changed by an insertion or a removal is written whole in one form:
// count, entries with zero padding after each key, zeros to the end of the
// block, whatever bytes another program left in the unused parts.
TEST_F(BTreeTest, ChangedLeavesAreWrittenWithZeroPaddingAndTail) {
  MemKeySource src;
  src.fields = {{"code", 'C', 5}};
  for (const char* code : {"bbbbb", "ddddd", "fffff"}) src.Append({code});
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "t.mdx", {{"CODE", "code", "", false, false}}));
  // The root leaf is at page 4; entries are 12 bytes: pointer, 5 key bytes, 3 of padding.
  auto b = ReadAll(Path("t.mdx"));
  // Puts 0xEE into the three padding bytes (9..11) of each 12-byte entry: 4 pointer bytes + 5 key
  // bytes + 3 padding bytes.
  for (std::size_t e = 0; e < 3; ++e)
    for (std::size_t k = 9; k < 12; ++k) b[2048 + 8 + 12 * e + k] = 0xEE;
  // 8 header bytes + 3 entries of 12 + the 4-byte final pointer end at byte 48 of the leaf;
  // everything from there to the end of the block becomes 0xEE.
  for (std::size_t i = 2048 + 8 + 36 + 4; i < 3072; ++i) b[i] = 0xEE;  // past the final pointer 0
  // Byte 5 lies between the entry count and the first entry.
  b[2048 + 5] = 0xEE;
  WriteAll(Path("t.mdx"), b);

  // The expected leaf holds the count at byte 0 and each entry's record number in its first byte
  // (all below 256), with the key 4 bytes in; every other byte is zero, so any 0xEE left behind
  // fails the check.
  auto expect_leaf = [&](const std::vector<std::pair<std::string, std::uint32_t>>& entries) {
    ASSERT_TRUE(index.Flush());
    auto bytes = ReadAll(Path("t.mdx"));
    std::vector<unsigned char> want(1024, 0);
    want[0] = static_cast<unsigned char>(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e) {
      want[8 + 12 * e] = static_cast<unsigned char>(entries[e].second);
      std::memcpy(&want[8 + 12 * e + 4], entries[e].first.data(), 5);
    }
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 2048, bytes.begin() + 3072), want);
  };
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  Tag& tag = *index.GetTag(1);
  // Record 4's key sorts between bbbbb and ddddd, so the entries after it shift by 12 bytes.
  ASSERT_TRUE(index.InsertKey(tag, "ccccc", 4));
  expect_leaf({{"bbbbb", 1}, {"ccccc", 4}, {"ddddd", 2}, {"fffff", 3}});
  ASSERT_EQ(index.RemoveKey(tag, "fffff", 3), RemoveResult::kRemoved);
  expect_leaf({{"bbbbb", 1}, {"ccccc", 4}, {"ddddd", 2}});
}

TEST_F(BTreeTest, SeekStopsOnFirstKeyNotLower) {
  MemKeySource src;
  EntryFields(src);
  // Records 2 and 3 share the key 20.
  for (int id : {10, 20, 20, 30}) src.Append({"0", std::to_string(id), ""});
  MdxIndex index(src);
  ASSERT_TRUE(
      Build(index, "t.mdx", {{"NODEID", "nodeid", "", false, false}, {"DOWN", "nodeid", "", true, false}}));
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  Tag& tag = *index.GetTag(1);
  struct Case {
    int key;
    Step step;
    bool found;
    std::uint32_t recno;
  } cases[] = {{5, Step::kEntry, false, 1},
               {20, Step::kEntry, true, 2},
               {25, Step::kEntry, false, 4},
               {30, Step::kEntry, true, 4},
               {31, Step::kEnd, false, 0}};
  for (const Case& c : cases) {
    // found starts as the opposite of the expected value, so the check proves that Seek set it.
    bool found = !c.found;
    EXPECT_EQ(index.Seek(tag, Num(c.key), found), c.step) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
    if (c.step == Step::kEntry) {
      EXPECT_EQ(tag.current_recno, c.recno) << c.key;
    } else {
      EXPECT_TRUE(tag.after_last);
    }
  }
  // Prior from the after-last position returns to the last entry, not to the one before it.
  EXPECT_EQ(index.Prior(tag), Step::kEntry);  // from after-last back to the last entry
  EXPECT_EQ(tag.current_recno, 4u);

  Tag& down = *index.GetTag(2);
  std::vector<std::uint32_t> order;
  for (auto& e : Walk(index, down)) order.push_back(e.second);
  // Descending order keeps records with equal keys in record order: 30 (4), 20 (2, 3), 10 (1).
  EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 2, 3, 1}));
}

// 300 keys span several leaves, so the two tags step through different nodes, and each must come
// back to its own position after the other has used the shared path stack.
TEST_F(BTreeTest, TagsTakingTurnsOnThePathStackKeepTheirPlaces) {
  MemKeySource src;
  Records(src, 300);
  MdxIndex index(src);
  ASSERT_TRUE(
      Build(index, "t.mdx", {{"NODEID", "nodeid", "", false, false}, {"DOWN", "nodeid", "", true, false}}));
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  Tag& up = *index.GetTag(1);
  Tag& down = *index.GetTag(2);
  ASSERT_EQ(index.First(up), Step::kEntry);
  ASSERT_EQ(index.First(down), Step::kEntry);
  for (std::uint32_t i = 1; i < 300; ++i) {
    ASSERT_EQ(index.Next(up), Step::kEntry);
    ASSERT_EQ(index.Next(down), Step::kEntry);
    ASSERT_EQ(up.current_recno, i + 1);
    ASSERT_EQ(down.current_recno, 300 - i);
  }
  EXPECT_EQ(index.Next(up), Step::kEnd);
  EXPECT_TRUE(up.after_last);
  // Running off the end sets after_last but leaves current_recno on the last entry, 300.
  EXPECT_EQ(up.current_recno, 300u);  // stays on its last entry
  EXPECT_EQ(Eng().errors.Code(), 0);
}

// Random inserts and removals with many splits, checked against a model;
// with the block cache holding everything, two blocks (evicting at almost
// every step) and nothing.
class BTreeModelTest : public BTreeTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BTreeModelTest, InsertAndRemoveFollowTheModel) {
  MemKeySource src;
  // 100-byte name keys put few entries in a leaf, so 700 inserts split many times; the ID tag adds
  // numeric keys on the same records.
  src.fields = {{"name", 'C', 100}, {"id", 'N', 10}};
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "t.mdx", {{"NAME", "name", "", false, false}, {"ID", "id", "", false, false}}));
  // The capacity is set before Open; the three parameters give a cache holding everything, two
  // blocks and none.
  index.file().cache().SetCapacity(GetParam());
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  // A fixed seed makes any failing step reproducible.
  std::mt19937 rng(20260314);
  // Model: key -> records, later insertions in front of equal keys.
  std::vector<std::pair<std::string, std::uint32_t>> model_name, model_id;
  // lower_bound finds the first entry whose key is not less, so a new record goes in front of
  // equal keys, as the tree orders them.
  auto insert_model = [](auto& model, const std::string& key, std::uint32_t recno) {
    auto at = std::lower_bound(model.begin(), model.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    model.insert(at, {key, recno});
  };
  // ID keys are ordered the way the index compares numeric keys, not by their bytes as text.
  auto id_less = [](const auto& a, const auto& b) {
    return CompareNumericKeys(reinterpret_cast<const unsigned char*>(a.first.data()),
                              reinterpret_cast<const unsigned char*>(b.first.data())) < 0;
  };
  const std::uint32_t kCount = 700;
  for (std::uint32_t recno = 1; recno <= kCount; ++recno) {
    std::string name = "n" + std::to_string(rng() % 200);
    name.resize(100, ' ');
    // Names come from 200 values and ids from -250 to 249, so both tags get many duplicates.
    long long id = static_cast<long long>(rng() % 500) - 250;
    ASSERT_TRUE(index.InsertKey(*index.GetTag(1), name, recno));
    ASSERT_TRUE(index.InsertKey(*index.GetTag(2), Num(id), recno));
    insert_model(model_name, name, recno);
    auto key = Num(id);
    // Searching with record 0 under id_less again lands before equal keys.
    auto at = std::lower_bound(model_id.begin(), model_id.end(), std::make_pair(key, 0u), id_less);
    model_id.insert(at, {key, recno});
  }
  // For each tag the entry count, the forward walk and the backward walk must all match the model.
  auto check = [&](const char* when) {
    for (int t = 1; t <= 2; ++t) {
      auto& model = t == 1 ? model_name : model_id;
      Tag& tag = *index.GetTag(t);
      std::uint64_t entries = 0;
      EXPECT_TRUE(index.CheckTag(tag, entries)) << when << " " << Eng().errors.TakeMessage();
      EXPECT_EQ(entries, model.size()) << when;
      EXPECT_EQ(Walk(index, tag), model) << when << " tag " << t;
      EXPECT_EQ(WalkBack(index, tag), model) << when << " tag " << t;
    }
  };
  check("after inserts");
  // Closing and reopening makes the second check read what reached the file rather than what the
  // cache held.
  ASSERT_TRUE(index.Close());
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  check("after reopening");

  std::vector<std::uint32_t> order(kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) order[i] = i + 1;
  // Records are removed in random order so that leaves empty and merge in many places.
  std::shuffle(order.begin(), order.end(), rng);
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::uint32_t recno = order[i];
    for (int t = 1; t <= 2; ++t) {
      auto& model = t == 1 ? model_name : model_id;
      auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.second == recno; });
      // A second removal of the same key and record must report kNotFound, so the first one really
      // took the entry out.
      ASSERT_EQ(index.RemoveKey(*index.GetTag(t), it->first, recno), RemoveResult::kRemoved) << recno;
      EXPECT_EQ(index.RemoveKey(*index.GetTag(t), it->first, recno), RemoveResult::kNotFound);
      model.erase(it);
    }
    // i runs from 0, so this checks after 351 of the 700 removals.
    if (i == kCount / 2) check("after removing half");
  }
  check("after removing all");
  EXPECT_EQ(index.First(*index.GetTag(1)), Step::kEnd);
  std::size_t size = ReadAll(Path("t.mdx")).size();
  // Once the tree is empty its root leaf takes the key, so the file does not grow.
  ASSERT_TRUE(index.InsertKey(*index.GetTag(1), std::string(100, 'a'), 1));  // empty root leaf takes it
  EXPECT_EQ(ReadAll(Path("t.mdx")).size(), size);
  EXPECT_EQ(Walk(index, *index.GetTag(1)).size(), 1u);
}

// The cases are named Blocks followed by the capacity.
INSTANTIATE_TEST_SUITE_P(CachedBlocks, BTreeModelTest, ::testing::Values(MdxFile::kCachedBlocks, 2, 0),
                         [](const auto& info) { return "Blocks" + std::to_string(info.param); });

TEST_F(BTreeTest, UniqueTagKeepsTheFirstRecordOfAKey) {
  MemKeySource src;
  EntryFields(src);
  // Keys 5 and 3 come twice; a unique tag keeps records 1 (key 5), 2 (key 3) and 5 (key 9).
  for (int id : {5, 3, 5, 3, 9}) src.Append({"0", std::to_string(id), ""});
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "t.mdx", {{"U", "nodeid", "", false, true}}));
  auto b = ReadAll(Path("t.mdx"));
  // Page 6 is the block right after the single root leaf at page 4; these two bytes of it are
  // checked for a unique tag.
  EXPECT_EQ(b[6 * 512 + 8], 0x50);
  EXPECT_EQ(b[6 * 512 + 23], 1);
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  Tag& tag = *index.GetTag(1);
  EXPECT_TRUE(tag.unique);
  std::vector<std::pair<std::string, std::uint32_t>> want = {{Num(3), 2}, {Num(5), 1}, {Num(9), 5}};
  EXPECT_EQ(Walk(index, tag), want);
  // Key 5 already exists, so the insert adds nothing and still succeeds without setting an error
  // code.
  ASSERT_TRUE(index.InsertKey(tag, Num(5), 6));  // an existing key gets no entry, and no error
  EXPECT_EQ(Walk(index, tag), want);
  EXPECT_EQ(Eng().errors.Code(), 0);
}

TEST_F(BTreeTest, ForConditionAndItsHasKeysByte) {
  MemKeySource src;
  EntryFields(src);
  src.Append({"0", "1", "yes"});
  src.Append({"0", "2", "no"});
  src.Append({"0", "3", "yes"});
  MdxIndex index(src);
  ASSERT_TRUE(Build(index, "t.mdx",
                    {{"SOME", "nodeid", "keywords=yes", false, false},
                     {"NONE", "nodeid", "keywords=maybe", false, false}}));
  auto b = ReadAll(Path("t.mdx"));
  // Byte 246 of SOME's tag block is the has-keys byte: 1 because two records pass keywords=yes.
  EXPECT_EQ(b[6 * 512 + 245], 1);
  EXPECT_EQ(b[6 * 512 + 246], 1);
  // The condition text is stored at byte 762 of the tag block, ended by a zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[6 * 512 + 762])), "keywords=yes");
  // NONE's tag block at page 10 has no keys, since no record has keywords=maybe.
  EXPECT_EQ(b[10 * 512 + 246], 0);
  ASSERT_TRUE(index.Open(Path("t.mdx")));
  Tag& some = *index.GetTag(1);
  Tag& none = *index.GetTag(2);
  EXPECT_EQ(Walk(index, some),
            (std::vector<std::pair<std::string, std::uint32_t>>{{Num(1), 1}, {Num(3), 3}}));
  EXPECT_EQ(index.First(none), Step::kEnd);

  src.Append({"0", "4", "maybe"});
  ASSERT_TRUE(src.GoRecord(4));
  // AppendIndex tests the tag's condition on the current record, which is why record 4 is made
  // current first.
  ASSERT_TRUE(index.AppendIndex(some, 4));  // fails the condition: no entry
  ASSERT_TRUE(index.AppendIndex(none, 4));
  EXPECT_EQ(Walk(index, some).size(), 2u);
  EXPECT_EQ(Walk(index, none).size(), 1u);
  ASSERT_TRUE(index.Flush());
  // The first key added to NONE sets its has-keys byte to 1 in the file, and removing the last one
  // sets it back to 0.
  EXPECT_EQ(ReadAll(Path("t.mdx"))[10 * 512 + 246], 1);
  EXPECT_EQ(index.RemoveKey(none, Num(4), 4), RemoveResult::kRemoved);
  ASSERT_TRUE(index.Flush());
  EXPECT_EQ(ReadAll(Path("t.mdx"))[10 * 512 + 246], 0);
  EXPECT_EQ(index.First(none), Step::kEnd);
}

TEST_F(BTreeTest, LargeBuildsSpillSortedRunsAndMergeToTheSameBytes) {
  MemKeySource src;
  EntryFields(src);
  std::mt19937 rng(7);
  // 3000 records with only 50 parentid values and 97 keyword values give plenty of duplicate keys
  // to merge across runs.
  for (int i = 0; i < 3000; ++i)
    src.Append({std::to_string(rng() % 50), std::to_string(i), "w" + std::to_string(rng() % 97)});
  {
    // Sort files go to the test directory while index is built, so leftovers can be counted;
    // TMPDIR is restored when the block ends.
    TmpDirAt sort_files_here(dir_.path());
    MdxIndex index(src);
    ASSERT_TRUE(Build(index, "memory.mdx", EntryTags()));
    BuildOptions spill;
    // At 256 pairs a run, 3000 records need 12 runs per tag.
    spill.sort_memory = 1;  // 256 pairs per run
    ASSERT_TRUE(Build(index, "spilled.mdx", EntryTags(), spill));
  }
  auto a = ReadAll(Path("memory.mdx")), b = ReadAll(Path("spilled.mdx"));
  ASSERT_EQ(a.size(), b.size());
  // Merging runs from disk must give exactly the bytes of the in-memory build, including the order
  // of equal keys.
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  int left = 0;  // the sort file is gone
  if (DIR* d = opendir(dir_.path().c_str())) {
    while (dirent* e = readdir(d)) left += std::string(e->d_name).rfind("tvsort", 0) == 0;
    closedir(d);
  }
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace tv::testing
