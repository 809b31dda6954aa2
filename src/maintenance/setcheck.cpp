/*
 * Checks one backup table copy and its memo copy. CheckTableCopy goes through the engine: it opens
 * the copy read-only in a free work area, compares the record count, checks the raw file length
 * against its header, and can open and check the production index. It then returns to the caller's
 * area and resets the error code. CheckMemoReferences bypasses the engine: it reads both files
 * with pread, finds the memo fields from the descriptors, then tests every record's references.
 * Both collect one text per problem instead of stopping at the first, except where a failed read
 * makes further checks meaningless.
 */
#include "maintenance/setcheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dbf/workarea.h"
#include "engine.h"
#include "index/index_ops.h"
#include "io/file.h"
#include "memo/memofile.h"

namespace tv::backup {
namespace {

// The table header bytes this check reads:
//   OFFSET  SIZE  CONTENT
//   0       1     version (0x8B: dBASE IV with memo)
//   4       4     record count
//   8       2     header length
//   10      2     record length
//   32      32*n  field descriptors up to 0x0D: name (11), type at +11,
//                 length at +16
// The dBASE IV memo file:
//   0       4     next free block
//   20      2     block size
//   block*size    FF FF 08 00, stored length (LE32, header included), text
struct RawFile {
  // Stays -1 when open fails; Read then returns false and Size returns -1, so no call touches an
  // invalid descriptor.
  int fd = -1;
  explicit RawFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~RawFile() {
    if (fd >= 0) ::close(fd);
  }
  // A short read counts as a failure, so a truncated file never passes a partly filled buffer on
  // as data.
  bool Read(std::uint64_t at, void* into, std::size_t n) const {
    return fd >= 0 && ::pread(fd, into, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  }
  std::int64_t Size() const {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? st.st_size : -1;
  }
};

// Takes the engine's pending message, so the next failure starts from an empty one. Line breaks
// become spaces so each problem stays on one line.
std::string Taken() {
  std::string message = Eng().errors.TakeMessage();
  for (char& c : message)
    if (c == '\r' || c == '\n') c = ' ';
  return message;
}

}  // namespace

std::vector<std::string> CheckTableCopy(const std::string& dbf, std::int32_t expected, bool with_index) {
  std::vector<std::string> problems;
  // Immediate error reporting is off for this scope; each failure's message is collected through
  // Taken instead.
  ReportAtOnceScope quiet(Eng().errors, false);
  const int previous = CurrentArea();
  // On failure nothing has changed yet, so there is no area to restore before returning.
  if (!Select(0)) {
    problems.push_back("no free work area to check " + dbf + ": " + Taken());
    return problems;
  }
  UseRequest use;
  use.path = dbf;
  use.read_only = true;
  if (!UseTable(use)) {
    problems.push_back(dbf + " does not open: " + Taken());
  } else {
    const std::int32_t count = RecCount();
    // A negative expected count, such as -1, skips this comparison.
    if (expected >= 0 && count != expected)
      problems.push_back(dbf + " holds " + std::to_string(count) + " records instead of " +
                         std::to_string(expected));
    const WorkArea* area = CurrentTable();
    RawFile raw(dbf);
    unsigned char head[12] = {};
    if (!raw.Read(0, head, sizeof head)) {
      problems.push_back(dbf + " cannot be read");
    } else {
      // Header length plus record length times record count. For example, a 161-byte header,
      // 100-byte records and 3 records need 461 bytes. The multiply is done in 64 bits so a large
      // count cannot overflow.
      const std::uint64_t need = GetLe16(head + 8) + std::uint64_t{GetLe16(head + 10)} * GetLe32(head + 4);
      if (raw.Size() < static_cast<std::int64_t>(need)) problems.push_back(dbf + " is cut short");
    }
    if (with_index) {
      if (!area || area->info.header[28] == 0) {
        problems.push_back(dbf + " has no production index");
      } else if (!SetIndexTo("")) {
        problems.push_back("the index of " + dbf + " does not open: " + Taken());
      } else {
        std::vector<std::string> index_problems;
        if (!CheckIndex(index_problems))
          problems.push_back("the index of " + dbf + " cannot be checked: " + Taken());
        for (const std::string& p : index_problems) problems.push_back("index: " + p);
      }
    }
    // A close failure is not a fault of the copy; its message is only taken so it does not leak
    // into the next check.
    if (!CloseArea()) Taken();
  }
  // Reached after both a failed and a successful open, so the caller's current area comes back
  // either way.
  Select(previous);
  Eng().errors.ResetCode();
  return problems;
}

std::vector<std::string> CheckMemoReferences(const std::string& dbf, const std::string& dbt) {
  std::vector<std::string> problems;
  RawFile table(dbf);
  unsigned char head[32] = {};
  if (!table.Read(0, head, sizeof head)) return {dbf + " cannot be read"};
  const std::uint32_t count = GetLe32(head + 4);
  const std::uint32_t header_length = GetLe16(head + 8);
  const std::uint32_t record_length = GetLe16(head + 10);
  struct MemoField {
    std::uint32_t offset, length;
  };
  std::vector<MemoField> memo_fields;
  // Byte 0 of each record is the deletion flag. Every field's length adds to the running offset,
  // memo or not, so later memo fields land at the right place.
  std::uint32_t offset = 1;  // the deletion flag
  for (std::uint32_t at = 32; at + 32 <= header_length; at += 32) {
    unsigned char field[32] = {};
    if (!table.Read(at, field, sizeof field)) return {dbf + " cannot be read"};
    // The terminator can come before header_length when the header has padding after the
    // descriptors.
    if (field[0] == 0x0D) break;
    if (field[11] == 'M') memo_fields.push_back({offset, field[16]});
    offset += field[16];
  }
  // A table without memo fields has nothing to check, so the memo file is not even opened.
  if (memo_fields.empty()) return problems;

  RawFile memo(dbt);
  unsigned char memo_head[24] = {};
  if (!memo.Read(0, memo_head, sizeof memo_head)) return {dbt + " cannot be read"};
  const std::int64_t memo_size = memo.Size();
  const std::uint32_t next_free = GetLe32(memo_head);
  // A zero block size in the memo header falls back to kMemoBlockSize.
  const std::uint32_t block_size = GetLe16(memo_head + 20) ? GetLe16(memo_head + 20) : kMemoBlockSize;
  // Only dBASE IV memo files get the block-header checks; for other kinds only the range test
  // below applies.
  const bool headers = MemoKindForVersion(head[0]) == MemoKind::kDbase4;
  const std::uint32_t covered = BlocksCovered(memo_size, block_size);

  std::vector<char> record(record_length);
  for (std::uint32_t n = 1; n <= count; ++n) {
    if (!table.Read(header_length + std::uint64_t{record_length} * (n - 1), record.data(), record.size())) {
      problems.push_back(dbf + " record " + std::to_string(n) + " cannot be read");
      break;
    }
    for (const MemoField& f : memo_fields) {
      std::uint64_t block = 0;
      const std::string where = "record " + std::to_string(n) + " memo block ";
      if (!ParseMemoRef(std::string_view(record.data() + f.offset, f.length), block)) {
        problems.push_back(dbf + " " + where + "reference is not a number");
        continue;
      }
      // A zero reference points to no memo and is not checked.
      if (block == 0) continue;
      // Both limits are needed: the header can claim more blocks than the file holds, and the file
      // can be longer than its used blocks.
      if (block >= next_free || block >= covered) {
        problems.push_back(dbt + " " + where + std::to_string(block) + " lies past the end of the memo file");
        continue;
      }
      if (!headers) continue;
      unsigned char block_head[8] = {};
      const std::uint64_t at = block * block_size;
      if (!memo.Read(at, block_head, sizeof block_head) || GetLe32(block_head) != kMemoBlockTag) {
        problems.push_back(dbt + " " + where + std::to_string(block) + " has no block header");
        continue;
      }
      // The stored length includes the 8-byte header, so anything under 8 is refused. For example,
      // block 3 of 512 bytes starts at 1536; a stored 100 must end by byte 1636 of the file.
      const std::uint32_t stored = GetLe32(block_head + 4);
      if (stored < 8 || at + stored > static_cast<std::uint64_t>(memo_size))
        problems.push_back(dbt + " " + where + std::to_string(block) +
                           " has a length past the end of the file");
    }
  }
  return problems;
}

}  // namespace tv::backup
