// Memo file, as the survey reads it (memo/memofile.h has the layouts):
//   OFFSET            SIZE        CONTENT
//   0                 512         header (next free block, block size)
//   512 .. size       blocks      memos, each starting on a block boundary:
//                                   dBASE IV: FF FF 08 00, stored length
//                                   (header included, 4 bytes LE), data
//                                   FoxPro:   type, length (4 bytes BE), data
//                                   dBASE III: data ending at 0x1A
// A record's memo field holds the first block number, right-aligned decimal
// in 10 characters (blanks or 0: no memo).
#include "scan/storage_survey.h"

#include <algorithm>
#include <utility>

#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"
#include "index/index_ops.h"
#include "memo/memoarea.h"
#include "scan/record_scan.h"

namespace tv {

namespace {

constexpr std::uint64_t kMemoHeaderBytes = 512;

// A memo's blocks: [first, end); end 0 while not known (dBASE III).
using BlockRange = std::pair<std::uint64_t, std::uint64_t>;

std::uint64_t MemoSlack(const MemoFile& file, std::vector<BlockRange>& memos) {
  const std::int64_t size = file.Size();
  if (size <= 0) return 0;
  const std::uint64_t bytes = static_cast<std::uint64_t>(size);
  const std::uint64_t block = file.block_size();
  const std::uint64_t blocks = BlocksCovered(size, file.block_size());
  const std::uint64_t first_data = (kMemoHeaderBytes + block - 1) / block;
  std::sort(memos.begin(), memos.end());
  std::vector<bool> used(blocks, false);
  for (std::size_t i = 0; i < memos.size(); ++i) {
    auto [from, to] = memos[i];
    if (to == 0) {  // no stored length: up to the next memo that starts later
      to = blocks;
      for (std::size_t j = i + 1; j < memos.size(); ++j)
        if (memos[j].first > from) {
          to = memos[j].first;
          break;
        }
    }
    for (std::uint64_t b = from; b < std::min(to, blocks); ++b) used[b] = true;
  }
  std::uint64_t slack = 0;
  for (std::uint64_t b = first_data; b < blocks; ++b)
    if (!used[b]) slack += std::min(block, bytes - b * block);
  return slack;
}

bool CheckIndexOf(int area, StorageHealth& health) {
  WorkArea* table = Eng().areas.slots[static_cast<std::size_t>(area)].get();
  if (!IndexOf(*table)) {
    health.index = StorageHealth::Index::kNone;
    return true;
  }
  const int previous = CurrentArea();
  if (!Select(area)) return false;
  const bool ran = CheckIndex(health.index_problems);
  if (previous != area && previous >= 1) Select(previous);
  if (!ran) return false;
  health.index =
      health.index_problems.empty() ? StorageHealth::Index::kAgrees : StorageHealth::Index::kDisagrees;
  return true;
}

}  // namespace

bool SurveyStorage(int area, bool oem, StorageHealth& health, const std::function<bool(RecordScan&)>& visit) {
  health = StorageHealth{};
  Eng().errors.ResetCode();
  RecordScan scan;
  if (!scan.Open(area, oem)) return false;
  WorkArea& table = *Eng().areas.slots[static_cast<std::size_t>(area)];
  MemoArea* memo = MemoOf(table);
  std::vector<int> memo_fields;
  for (int i = 0; i < table.info.FieldCount(); ++i)
    if (table.info.fields[static_cast<std::size_t>(i)].type == 'M') memo_fields.push_back(i + 1);

  health.records = table.rec_count;
  health.has_memo = memo && memo->file.IsOpen();
  std::vector<BlockRange> memos;
  for (std::int32_t n = 1; n <= table.rec_count; ++n) {
    if (!scan.Read(n)) return false;
    if (scan.Deleted()) ++health.deleted;
    for (int field : health.has_memo ? memo_fields : std::vector<int>{}) {
      std::uint64_t first = 0;
      // A field that holds no number refers to nothing; reading it is the
      // memo streams' business, not the survey's.
      if (!ParseMemoRef(scan.Bytes(field), first) || first == 0) continue;
      MemoLocation where;
      if (!memo->file.Locate(first, n, "StorageSurvey", where)) {
        ++health.memo_bad_refs;  // counted, not fatal: the rest is still worth knowing
        Eng().errors.ResetCode();
        continue;
      }
      if (where.length < 0) {
        memos.emplace_back(first, 0);
        continue;
      }
      const std::uint64_t block = memo->file.block_size();
      const std::uint64_t bytes = static_cast<std::uint64_t>(where.header_size + where.length);
      memos.emplace_back(first, first + std::max<std::uint64_t>(1, (bytes + block - 1) / block));
    }
    if (visit && !visit(scan)) return false;
  }
  if (health.has_memo) {
    const std::int64_t size = memo->file.Size();
    health.memo_bytes = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    health.memo_slack = MemoSlack(memo->file, memos);
  }
  return CheckIndexOf(area, health);
}

}  // namespace tv
