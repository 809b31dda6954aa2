// The memo unit on work areas: the table's memo (MemoArea, the TableMemo of
// dbf/table_memo.h), the memo stream on a field of the current record, and
// PackMemoFile.
//
// A table's memo state lives in its work area's `memo`: the memo file and
// the one stream a work area may have at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/table_memo.h"
#include "memo/memofile.h"
#include "memo/memostream.h"

namespace tv {

struct WorkArea;

struct MemoArea final : TableMemo {
  explicit MemoArea(WorkArea& area) : table(area) {}

  [[nodiscard]] bool Open() override;
  [[nodiscard]] bool Close() override;
  [[nodiscard]] bool Pack() override;  // memo/memopack.cpp
  [[nodiscard]] bool TextLines(int field, std::vector<std::string>& lines) override;
  void SetBatch(bool on) override { file.SetBatch(on); }
  [[nodiscard]] bool Flush() override { return file.Flush("FlushMemofile"); }

  WorkArea& table;
  MemoFile file;
  MemoStream stream;
  int field = 0;                // field of the open stream (1-based)
  std::uint64_t old_block = 0;  // the field's block before a write stream
};

// The area's memo, or nullptr when it has no open memo file. Every memo of a
// work area is a MemoArea: the engine attaches no other (NewTableMemo).
MemoArea* MemoOf(WorkArea& area);

// "<alias> No Memo Field [<operation>]", code 1019.
void RaiseNoMemo(const WorkArea& area, const std::string& operation);

// ---- Memo streams on the current area ------------------------------------------
// Opens the area's one stream on memo field `field` (1-based) of the current
// record. Read mode takes the block number from the record buffer (0 when the
// table is empty); write mode appends a new memo and puts its block number
// into the record buffer and the field buffer at once (it reaches the file
// with the next record write). `oem`: the table's language is OEM.
bool CreateBlobStream(int field, MemoMode mode, bool oem);
// Read mode on an explicit block number (the component passes the one from
// its typed record).
bool CreateBlobStreamAt(int field, std::uint64_t block, bool oem);
std::int64_t ReadBlobStream(void* buffer, std::size_t count);
std::int64_t WriteBlobStream(const void* data, std::size_t count);
std::int64_t SeekBlobStream(std::int64_t offset, MemoSeek origin);
// Ends the stream. After a write stream: `block` gets the memo's block number,
// 0 when nothing was written (the field is then set to 0); after a failed
// write the field gets its previous block number back.
bool DestroyBlobStream(std::uint64_t* block = nullptr);

// A whole memo of the current record (read stream, read all, destroy).
bool ReadMemoText(int field, bool oem, std::string& text);
// Writes `text` as a new memo of the current record's field (empty: field 0).
bool WriteMemoText(int field, bool oem, const std::string& text);

// Rewrites the current table's memo file so that it holds only the memos that
// records refer to (operation "PackMemofile").
bool PackMemoFile();

}  // namespace tv
