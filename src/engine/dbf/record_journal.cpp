#include "dbf/record_journal.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "dbf/area_util.h"
#include "errors/errors.h"

namespace tv {

namespace {

constexpr unsigned char kMagic[4] = {'T', 'V', 'J', '1'};
constexpr std::size_t kHead = 16;  // magic, offset, count
constexpr std::size_t kTail = 4;   // the checksum
// A record is at most 65535 bytes; anything larger is no entry of ours.
constexpr std::int64_t kMaxEntry = kHead + 2 * 65535 + kTail;

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutLe64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t GetLe64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string RecordJournal::PathFor(const std::string& table_path) {
  return table_path + ".journal";
}

void RecordJournal::Attach(const std::string& table_path) {
  path_ = PathFor(table_path);
}

bool RecordJournal::Keep(File& table, std::uint64_t offset, const void* bytes, std::size_t n) {
  std::vector<unsigned char> entry(kHead + 2 * n + kTail);
  unsigned char* old_bytes = entry.data() + kHead;
  if (!table.ReadExactAt(offset, old_bytes, n)) {
    if (errno == 0) errno = EIO;  // the table ends before bytes it holds
    return false;
  }
  if (std::memcmp(old_bytes, bytes, n) == 0) return true;
  // One entry at a time: the one before must not be needed any more.
  if (pending_) {
    if (!table.Sync()) return false;
    pending_ = false;
  }
  if (!file_.IsOpen()) {
    // The name must survive a power cut as well as the bytes.
    if (!file_.Create(path_) || !SyncDirectory(path_)) return false;
  }
  std::memcpy(entry.data(), kMagic, sizeof kMagic);
  PutLe64(entry.data() + 4, offset);
  PutLe32(entry.data() + 12, static_cast<std::uint32_t>(n));
  std::memcpy(old_bytes + n, bytes, n);
  PutLe32(entry.data() + kHead + 2 * n, Crc32(entry.data(), kHead + 2 * n));
  // Whatever a longer entry left behind the new one is no part of it.
  if (!file_.WriteAt(0, entry.data(), entry.size()) || !file_.Sync()) return false;
  live_ = pending_ = true;
  return true;
}

bool RecordJournal::Retire(File& table) {
  if (!live_) return true;
  if (pending_) {
    if (!table.Sync()) return false;
    pending_ = false;
  }
  if (!file_.Truncate(0) || !file_.Sync()) return false;
  live_ = false;
  return true;
}

bool RecordJournal::Close(File& table) {
  if (!file_.IsOpen()) return true;
  if (!Retire(table)) return false;
  file_.Close();
  ::unlink(path_.c_str());
  return true;
}

RecordJournal::Recovery RecordJournal::Recover(const std::string& table_path, File& table) {
  const std::string path = PathFor(table_path);
  if (!Exists(path)) return Recovery::kNone;
  File journal;
  if (!journal.Open(path, File::Mode::kReadWrite)) return Recovery::kFailed;
  const std::int64_t size = journal.Size();
  if (size < 0) return Recovery::kFailed;
  std::vector<unsigned char> entry(static_cast<std::size_t>(std::min(size, kMaxEntry)));
  if (!entry.empty() && !journal.ReadExactAt(0, entry.data(), entry.size())) return Recovery::kFailed;
  Recovery result = Recovery::kNone;
  if (entry.size() >= kHead + kTail && std::memcmp(entry.data(), kMagic, sizeof kMagic) == 0) {
    const std::uint64_t offset = GetLe64(entry.data() + 4);
    const std::size_t n = GetLe32(entry.data() + 12);
    if (n > 0 && kHead + 2 * n + kTail <= entry.size() &&
        GetLe32(entry.data() + kHead + 2 * n) == Crc32(entry.data(), kHead + 2 * n)) {
      result = Recovery::kKept;
      const unsigned char* old_bytes = entry.data() + kHead;
      const unsigned char* new_bytes = old_bytes + n;
      std::vector<unsigned char> now(n);
      // A table that ends before the entry's place was cut short by someone
      // else: nothing of ours to put back.
      const ssize_t got = table.ReadDirectAt(offset, now.data(), n);
      if (got < 0) return Recovery::kFailed;
      if (static_cast<std::size_t>(got) == n && std::memcmp(now.data(), old_bytes, n) != 0 &&
          std::memcmp(now.data(), new_bytes, n) != 0) {
        if (!table.WriteAt(offset, old_bytes, n) || !table.Sync()) return Recovery::kFailed;
        result = Recovery::kRolledBack;
      }
    }
  }
  // Emptied on disk before the name goes: an entry that came back after a
  // later change to its bytes would put back what is no longer there.
  if (size > 0 && (!journal.Truncate(0) || !journal.Sync())) return Recovery::kFailed;
  journal.Close();
  ::unlink(path.c_str());
  return result;
}

// ---- The work area's side ------------------------------------------------------

bool JournalInPlace(WorkArea& area, std::int32_t rec, std::uint64_t offset, const void* bytes, std::size_t n,
                    const char* op) {
  // An append is not in place, nor is a record written since the last flush.
  if (!area.exclusive || area.read_only || rec > area.durable_count || rec > area.rec_count) return true;
  if (area.journal.Keep(area.file, offset, bytes, n)) return true;
  RaiseOsError("File:  " + RecordJournal::PathFor(area.path) + " [" + op + "]");
  return false;
}

bool RetireJournal(WorkArea& area, const char* op) {
  if (area.journal.Retire(area.file)) return true;
  RaiseOsError("File:  " + RecordJournal::PathFor(area.path) + " [" + op + "]");
  return false;
}

void TableOnDisk(WorkArea& area) {
  area.durable_count = area.rec_count;
  area.journal.TableSynced();
}

bool OpenJournal(WorkArea& area) {
  area.journal.Attach(area.path);
  area.durable_count = area.rec_count;
  if (!area.exclusive || area.read_only) return true;
  if (RecordJournal::Recover(area.path, area.file) != RecordJournal::Recovery::kFailed) return true;
  RaiseOsError("File:  " + RecordJournal::PathFor(area.path) + " [USE]");
  return false;
}

bool CloseJournal(WorkArea& area) {
  if (area.read_only || area.journal.Close(area.file)) return true;
  RaiseOsError("File:  " + RecordJournal::PathFor(area.path) + " [CloseDbf(" + area.alias + ")]");
  return false;
}

}  // namespace tv
