// Thousands of random appends, replaces, deletions, recalls, packs, rebuilds
// and reopenings of the entry table against an in-memory model that knows,
// for every tag, the exact order of its entries: a build orders equal keys by
// record number, and a key inserted later goes in front of the keys equal to
// it. After every batch of changes the index must check clean, every tag must
// walk forward and backward in the model's order, and Find / FindExact must
// land where the model says.
//
// Beyond the upkeep test's mix, this one grows the table to a few thousand
// records (LIST three levels deep), moves whole key ranges at once so that
// leaves and interior nodes fall empty and are unlinked, shrinks the table by
// packs, rebuilds with Reindex and reopens the index, and runs the upkeep with
// each tag and natural order current.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

#include "entry_table_util.h"

namespace tv::testing {
namespace {

using ::testing::IsEmpty;

constexpr std::array<const char*, 3> kTags = {"NODEID", "PARENTID", "LIST"};

struct Row {
  long parent = 0, node = 0;
  std::string name;  // blank-padded to 60, as the LIST key
  bool deleted = false;
};

// The table and the order of each tag's entries (record numbers).
class Model {
 public:
  const std::vector<Row>& rows() const { return rows_; }
  const Row& row(std::int32_t recno) const { return rows_[static_cast<std::size_t>(recno - 1)]; }
  std::int32_t count() const { return static_cast<std::int32_t>(rows_.size()); }

  void Append(Row r) {
    rows_.push_back(std::move(r));
    for (int t = 0; t < 3; ++t) Insert(t, count());
  }
  // A replace moves the entry of every tag whose key changed in front of
  // the entries with its new key; the others stay where they are.
  void Replace(std::int32_t recno, const Row& now) {
    Row& r = rows_[static_cast<std::size_t>(recno - 1)];
    const Row before = r;
    r.parent = now.parent;
    r.node = now.node;
    r.name = now.name;
    for (int t = 0; t < 3; ++t) {
      if (Less(t, before, r) || Less(t, r, before)) {
        std::erase(order_[t], recno);
        Insert(t, recno);
      }
    }
  }
  void SetDeleted(std::int32_t recno, bool deleted) {
    rows_[static_cast<std::size_t>(recno - 1)].deleted = deleted;
  }
  // Pack removes the deleted rows and rebuilds every tag.
  void Pack() {
    std::erase_if(rows_, [](const Row& r) { return r.deleted; });
    Rebuild();
  }
  // A build: keys in order, equal keys by record number.
  void Rebuild() {
    for (int t = 0; t < 3; ++t) {
      order_[t].resize(rows_.size());
      for (std::int32_t i = 0; i < count(); ++i) order_[t][static_cast<std::size_t>(i)] = i + 1;
      std::stable_sort(order_[t].begin(), order_[t].end(),
                       [&](std::int32_t a, std::int32_t b) { return Less(t, row(a), row(b)); });
    }
  }
  // The visible records of a tag in its order.
  std::vector<std::int32_t> Visible(int t) const {
    std::vector<std::int32_t> out;
    for (std::int32_t recno : order_[t])
      if (!row(recno).deleted) out.push_back(recno);
    return out;
  }
  // Where Find lands: the first visible entry whose key `matches`.
  template <typename Match>
  std::int32_t FirstVisible(int t, Match matches) const {
    for (std::int32_t recno : order_[t])
      if (!row(recno).deleted && matches(row(recno))) return recno;
    return 0;
  }

  static bool Less(int t, const Row& a, const Row& b) {
    if (t == 0) return a.node < b.node;
    if (t == 1) return a.parent < b.parent;
    return a.name < b.name;  // byte order, as char_traits<char> compares
  }

 private:
  void Insert(int t, std::int32_t recno) {
    const Row& r = row(recno);
    auto at = std::partition_point(order_[t].begin(), order_[t].end(),
                                   [&](std::int32_t other) { return Less(t, row(other), r); });
    order_[t].insert(at, recno);
  }

  std::vector<Row> rows_;
  std::array<std::vector<std::int32_t>, 3> order_;
};

class IndexModelTest : public EntryTableTest {
 protected:
  static std::string Padded(const std::string& name) { return name + std::string(60 - name.size(), ' '); }

  void Write(const Row& r) {
    SetFieldNumber(1, static_cast<double>(r.parent));
    SetFieldNumber(2, static_cast<double>(r.node));
    SetFieldText(3, r.name);
  }
  // Sets the record the table stands on to `now` and follows in the model.
  void ReplaceRow(std::int32_t recno, const Row& now) {
    ASSERT_TRUE(Go(recno));
    Write(now);
    ASSERT_TRUE(Replace()) << "record " << recno << ": " << Eng().errors.TakeMessage();
    model_.Replace(recno, now);
  }

  // The whole comparison: the index checks clean, each tag walks forward (and
  // one backward) in the model's order, and Find lands where it should.
  void ExpectInStep(int op, std::mt19937& rng) {
    SCOPED_TRACE("after operation " + std::to_string(op));
    const std::string order = CurrentTag();
    ASSERT_THAT(Problems(), IsEmpty());
    ASSERT_EQ(RecCount(), model_.count());
    for (int t = 0; t < 3; ++t) {
      ASSERT_TRUE(SetOrderToTag(kTags[t]));
      ASSERT_EQ(Forward(), model_.Visible(t)) << kTags[t];
    }
    const int back = op % 3;
    ASSERT_TRUE(SetOrderToTag(kTags[back]));
    ASSERT_EQ(Backward(), model_.Visible(back)) << kTags[back] << " backward";
    ExpectFinds(rng);
    ASSERT_TRUE(SetOrderToTag(order));
  }

  void ExpectFind(const std::string& text, bool exact, std::int32_t want) {
    const bool found = exact ? FindExact(text) : Find(text);
    EXPECT_EQ(found, want != 0) << CurrentTag() << " \"" << text << "\"";
    if (want != 0) {
      EXPECT_EQ(RecNo(), want) << CurrentTag() << " \"" << text << "\"";
    } else {
      EXPECT_TRUE(dEOF()) << CurrentTag() << " \"" << text << "\"";
      EXPECT_EQ(RecNo(), RecCount() + 1) << CurrentTag() << " \"" << text << "\"";
    }
  }
  // Existing and missing node and parent ids, whole keywords and prefixes.
  void ExpectFinds(std::mt19937& rng) {
    auto any = [&] {
      return model_.row(1 + static_cast<std::int32_t>(rng() % static_cast<unsigned>(model_.count())));
    };
    for (int i = 0; i < 8 && model_.count() > 0; ++i) {
      const Row& r = any();
      const long node = i % 2 ? r.node : r.node + 1;
      ASSERT_TRUE(SetOrderToTag("NODEID"));
      ExpectFind(std::to_string(node), false,
                 model_.FirstVisible(0, [&](const Row& x) { return x.node == node; }));
      const long parent = i % 4 == 3 ? 999 : r.parent;
      ASSERT_TRUE(SetOrderToTag("PARENTID"));
      ExpectFind(std::to_string(parent), false,
                 model_.FirstVisible(1, [&](const Row& x) { return x.parent == parent; }));
      std::string name = r.name.substr(0, r.name.find(' '));
      ASSERT_TRUE(SetOrderToTag("LIST"));
      ExpectFind(name, true, model_.FirstVisible(2, [&](const Row& x) { return x.name == Padded(name); }));
      const std::string prefix = name.substr(0, 1 + i % 2);
      ExpectFind(prefix, false,
                 model_.FirstVisible(2, [&](const Row& x) { return x.name.starts_with(prefix); }));
    }
  }

  Model model_;
};

TEST_F(IndexModelTest, ThousandsOfRandomChangesKeepEveryTagInTheModelsOrder) {
  MakeEntryTable({});
  std::mt19937 rng(7051);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto name = [&] {
    std::string s;
    for (int i = 0, n = 1 + pick(5); i < n; ++i) s += "abcdAB"[pick(6)];
    return s;
  };
  auto any_record = [&] { return static_cast<std::int32_t>(1 + pick(model_.count())); };
  const char* orders[] = {"NODEID", "PARENTID", "LIST", ""};

  // What each operation does, as cumulative weights out of 1000: growth
  // first, then a phase that deletes and packs much, then growth again.
  enum Kind { kAppend, kReplace, kDelete, kMove, kPack, kReindex, kReopen, kOrder };
  const int kGrow[] = {560, 860, 960, 965, 967, 969, 972, 1000};
  const int kShrink[] = {100, 350, 950, 955, 965, 968, 971, 1000};
  int checks = 0, packs = 0, moves = 0;
  std::size_t most = 0;
  const int kOps = 7000;
  for (int op = 0; op < kOps; ++op) {
    const int* weights = op >= 5000 && op < 6000 ? kShrink : kGrow;
    const int roll = pick(1000);
    const int kind = model_.count() == 0
                         ? kAppend
                         : static_cast<int>(std::upper_bound(weights, weights + 8, roll) - weights);
    bool check = op % 300 == 299 || op == kOps - 1;
    if (kind == kAppend) {
      Row r{pick(80), 1 + pick(60000), Padded(name()), false};
      ClearRecord();
      Write(r);
      ASSERT_TRUE(Append()) << "operation " << op << ": " << Eng().errors.TakeMessage();
      model_.Append(r);
    } else if (kind == kReplace) {
      const std::int32_t recno = any_record();
      Row r = model_.row(recno);
      if (pick(2)) r.parent = pick(80);
      if (pick(3) == 0) r.node = 1 + pick(60000);
      if (pick(2)) r.name = Padded(name());
      ReplaceRow(recno, r);  // sometimes no key changes at all
    } else if (kind == kDelete) {
      const std::int32_t recno = any_record();
      const bool deleted = weights == kShrink || !model_.row(recno).deleted;
      ASSERT_TRUE(Go(recno));
      ASSERT_TRUE(deleted ? DeleteRec() : RecallRec());
      model_.SetDeleted(recno, deleted);
    } else if (kind == kMove) {
      // Every record of a run of parent ids moves under one of three new
      // parents and to other node ids, then back: whole leaves of PARENTID
      // and NODEID empty and are unlinked, and the moved entries pile up in
      // front of each other.
      const int low = pick(80), high = low + 1 + pick(6);
      for (std::int32_t recno = 1; recno <= model_.count(); ++recno) {
        Row r = model_.row(recno);
        if (r.parent < low || r.parent > high) continue;
        r.parent = 100 + pick(3);
        r.node += 60000;
        ReplaceRow(recno, r);
      }
      for (std::int32_t recno = 1; recno <= model_.count(); ++recno) {
        Row r = model_.row(recno);
        if (r.parent < 100) continue;
        r.parent = pick(80);
        r.node -= 60000;
        ReplaceRow(recno, r);
      }
      ++moves;
      check = true;
    } else if (kind == kPack) {
      ASSERT_TRUE(Pack()) << "operation " << op << ": " << Eng().errors.TakeMessage();
      model_.Pack();
      ++packs;
      check = true;
    } else if (kind == kReindex) {
      const std::string order = CurrentTag();
      ASSERT_TRUE(Reindex()) << "operation " << op << ": " << Eng().errors.TakeMessage();
      EXPECT_EQ(CurrentTag(), order) << "Reindex keeps the order";
      model_.Rebuild();
      check = true;
    } else if (kind == kReopen) {
      ASSERT_TRUE(CloseIndex());
      ASSERT_TRUE(SetIndexTo("")) << Eng().errors.TakeMessage();
      check = true;
    } else {
      // The upkeep runs with another tag, or natural order, current.
      ASSERT_TRUE(SetOrderToTag(orders[pick(4)]));
    }
    most = std::max(most, model_.rows().size());
    if (check) {
      ExpectInStep(op, rng);
      ++checks;
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GE(most, 2000u) << "the table grew to thousands of records";
  EXPECT_GE(packs, 10);
  EXPECT_GE(moves, 10);
  std::printf("[ model ] %d checks, %d packs, %d range moves, at most %zu records\n", checks, packs, moves,
              most);
}

}  // namespace
}  // namespace tv::testing
