// The memo unit on work areas: the memo hooks (open with the table, close,
// pack, the Locate text reader), the memo stream on a field of the current
// record, and PackMemoFile.
//
// A table's memo state lives in its work area's memo extension (MemoArea):
// the open memo file and the one stream a work area may have at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/hooks.h"
#include "memo/memofile.h"
#include "memo/memostream.h"

namespace tv {

class Engine;
struct WorkArea;

struct MemoArea : AreaExtension {
  MemoFile file;
  MemoStream stream;
  int field = 0;                // field of the open stream (1-based)
  std::uint64_t old_block = 0;  // the field's block before a write stream
};

// The area's memo state, or nullptr when it has no open memo file.
MemoArea* MemoOf(WorkArea& area);

// Installs the memo hooks and the memo-file creator for CreateDbf.
void InstallMemoHooks(Engine& engine);

// The hooks, callable directly.
bool OpenMemoForArea(WorkArea& area);
void CloseMemoForArea(WorkArea& area);
bool PackMemoForArea(WorkArea& area);
// The memo of `area`'s current record buffer, field `field`, as raw lines.
bool MemoTextLinesForArea(WorkArea& area, int field, std::vector<std::string>& lines);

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
