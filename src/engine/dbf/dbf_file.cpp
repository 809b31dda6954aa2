// Table file reading, creating and header writing.
//
// dBASE III / IV / FoxPro 0xF5 (little-endian):
//   OFFSET  SIZE  CONTENT
//   0       1     version byte (0x03, 0x83, 0x8B, 0xF5; bit 7 = memo file)
//   1       3     last update: year - 1900, month, day
//   4       4     record count
//   8       2     header length (32 + 32 x n + 1)
//   10      2     record length (1 + sum of field lengths)
//   12      4     reserved; kept as read
//   16      12    other programs' multi-user bytes; re-read before each header write
//   28      1     production-index flag
//   29      1     language driver (written 0)
//   30      2     reserved
//   32      32xn  field descriptors:
//                   +0  11  name, 0x00 padded   +11 1 type letter
//                   +12  4  ignored             +16 1 length
//                   +17  1  decimals            +18 14 ignored
//   32+32n  1     0x0D (a descriptor starting with 0x0D ends the list early)
//   hdrlen  reclen records; byte 0 of each is " " or "*" (deleted)
//   end     1     0x1A (optional)
//
// dBASE II (0x02): 8-byte header
//   0 1 version   1 2 record count   3 1 month   4 1 day   5 1 year - 1900
//   6 2 record length   8 512 = 32 descriptors of 16 bytes (name 11, type
//   at 11, length at 12, decimals at 15), the list ending at a 0x0D slot;
//   header length always 521.
//
// Level 7 (0x04, 0x8C): the 32-byte header above, 32-byte language driver
// name and 4 reserved bytes (68 in all), then 48-byte descriptors (name in
// the first 32 bytes, type at 32, length at 33, decimals at 34).
#include "dbf/dbf_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine.h"
#include "errors/errors.h"

namespace tv {

namespace {

constexpr int kDbase2HeaderLength = 521;

bool KnownVersion(unsigned char v) {
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x83:
    case 0x8B:
    case 0x8C:
    case 0xF5:
      return true;
    default:
      return false;
  }
}

std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

std::string UpdateDate(int year_byte, int month, int day) {
  return std::to_string(1900 + year_byte) + TwoDigits(month) + TwoDigits(day);
}

bool IsMemoType(char t) {
  return t == 'M' || t == 'B' || t == 'G' || t == 'P';
}

// Reads one descriptor into `f`; false when the type letter is not accepted.
bool ParseDescriptor(const unsigned char* d, int type_at, int length_at, int decimals_at, FieldInfo& f) {
  std::size_t n = 0;
  while (n < 11 && d[n] != 0) ++n;
  f.name.assign(reinterpret_cast<const char*>(d), n);
  for (char& c : f.name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  char t = static_cast<char>(d[type_at]);
  if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 'a' + 'A');
  if (t == 'B' || t == 'G' || t == 'P') t = 'M';
  f.type = t;
  f.length = d[length_at];
  f.decimals = d[decimals_at];
  return std::strchr("CDFLMN", t) != nullptr && t != 0;
}

}  // namespace

std::string WithDbfExtension(const std::string& name) {
  std::filesystem::path p(name);
  if (p.has_extension() && p.extension() != ".") return name;
  std::string base = name;
  if (!base.empty() && base.back() == '.') base.pop_back();
  // Files made on this system are often named in lower case: take "x.dbf"
  // when "x.DBF" does not exist.
  std::error_code ec;
  if (!std::filesystem::exists(base + ".DBF", ec) && std::filesystem::exists(base + ".dbf", ec))
    return base + ".dbf";
  return base + ".DBF";
}

std::string FullPath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(name, ec);
  if (ec) return name;
  return p.lexically_normal().string();
}

bool OpenDbf(const std::string& path, bool read_only, bool exclusive, File& file, TableInfo& info,
             std::int32_t& rec_count, bool auto_fix_rec_count) {
  info = TableInfo{};
  if (!file.Open(path, read_only ? File::Mode::kRead : File::Mode::kReadWrite)) {
    RaiseOsError("Failure to open " + path + " [USE/OpenDbf]");
    return false;
  }
  if (exclusive && !file.LockExclusive()) {
    RaiseOsError("Failure to open " + path + " [USE/OpenDbf]");
    file.Close();
    return false;
  }
  // Only we change a table we hold exclusively: record reads may read ahead.
  file.SetReadAhead(exclusive);
  auto fail = [&](int code, const std::string& detail) {
    RaiseError(code, detail);
    file.Close();
    info = TableInfo{};
    return false;
  };
  const std::string not_dbase = " is not a dBASE database.";
  unsigned char h[68] = {};
  ssize_t got = file.ReadAt(0, h, 32);
  if (got < 0) {
    RaiseOsError("Error reading " + path + " [Use/OpenDbf]");
    file.Close();
    return false;
  }
  if (got < 32) return fail(210, path + not_dbase + " (Prolog is less than 32 bytes) [USE/OpenDBF]");
  info.version = h[0];
  if (!KnownVersion(info.version))
    return fail(210, path + not_dbase + "(Invalid version byte)+ [USE/OpenDBF]");

  std::int64_t file_size = file.Size();
  std::vector<unsigned char> desc;
  int desc_size = 32, type_at = 11, length_at = 16, decimals_at = 17, slots = 0;
  if (info.version == 0x02) {
    info.dbase2 = true;
    if (file_size <= 520)
      return fail(210, path + not_dbase + "(Header is less than 521 bytes) [Use/OpenDBF]");
    std::memcpy(info.header, h, 8);
    info.header_rec_count = GetLe16(h + 1);
    info.last_update = UpdateDate(h[5], h[3], h[4]);
    info.record_length = GetLe16(h + 6);
    info.header_length = kDbase2HeaderLength;
    desc.resize(512);
    if (!file.ReadExactAt(8, desc.data(), desc.size()))
      return fail(100, "Error reading " + path + " [Use/OpenDbf]");
    desc_size = 16, length_at = 12, decimals_at = 15, slots = 32;
    int end = -1;
    for (int i = 0; i < slots; ++i) {
      if (desc[i * 16] == 0x0D) {
        end = i;
        break;
      }
    }
    if (end < 0)
      return fail(210, BaseName(path) + not_dbase + "(Number of fields is out of range) [Use/OpenDbf]");
  } else {
    std::memcpy(info.header, h, 32);
    info.level7 = info.version == 0x04 || info.version == 0x8C;
    info.header_rec_count = GetLe32(h + 4);
    info.header_length = GetLe16(h + 8);
    info.record_length = GetLe16(h + 10);
    info.last_update = UpdateDate(h[1], h[2], h[3]);
    int prolog = info.level7 ? 68 : 32;
    desc_size = info.level7 ? 48 : 32;
    if (info.level7) type_at = 32, length_at = 33, decimals_at = 34;
    slots = info.header_length >= prolog ? (info.header_length - prolog) / desc_size : 0;
    if (slots == 0 || slots >= 256)
      return fail(210, BaseName(path) + not_dbase + " (Number of fields is out of range) [Use/OpenDbf]");
    if (info.level7 && !file.ReadExactAt(32, h + 32, 36))
      return fail(100, "Error reading " + path + " [Use/OpenDbf]");
    desc.resize(info.header_length - prolog);
    if (!file.ReadExactAt(prolog, desc.data(), desc.size()))
      return fail(100, "Error reading " + path + " [Use/OpenDbf]");
  }

  // Walk the descriptors; a 0x0D ends the list early.
  std::uint32_t offset = 1;
  for (int i = 0; i < slots; ++i) {
    const unsigned char* d = desc.data() + static_cast<std::size_t>(i) * desc_size;
    if (d[0] == 0x0D) {
      if (i == 0) return fail(222, "Error reading " + path + " [Use/OpenDbf]");
      break;
    }
    FieldInfo f;
    if (!ParseDescriptor(d, type_at, length_at, decimals_at, f)) {
      std::string letter(1, static_cast<char>(d[type_at]));
      return fail(211, "Field: " + f.name + " [" + letter + "] in " + path + " is not a valid field type");
    }
    f.offset = static_cast<std::uint16_t>(offset);
    offset += f.length;
    info.fields.push_back(std::move(f));
  }
  // Every field must lie inside the record, or reads would run past it.
  if (info.record_length == 0 || offset > info.record_length)
    return fail(210, BaseName(path) + not_dbase + " (Record length is out of range) [Use/OpenDbf]");
  if (info.header_rec_count > 0x7FFFFFFFu)
    return fail(210, BaseName(path) + not_dbase + " (Record count is out of range) [Use/OpenDbf]");
  info.has_memo = !info.dbase2 && (info.version & 0x80) != 0;

  rec_count = static_cast<std::int32_t>(info.header_rec_count);
  if (auto_fix_rec_count) {
    std::int64_t body = file_size - info.header_length;
    std::int64_t fixed = body > 0 ? body / info.record_length : 0;
    rec_count = static_cast<std::int32_t>(fixed > 0x7FFFFFFF ? 0x7FFFFFFF : fixed);
  }
  return true;
}

bool CreateDbf(const std::string& name, int field_count, const std::vector<FieldSpec>& fields) {
  const DbfSettings& cfg = Eng().dbf;
  const unsigned char kind = cfg.table_kind;
  const bool level7 = kind == 0x8C;
  const std::string bad = "Invalid dBASE field definition [CreateDBF]";
  if (field_count < 1 || field_count > 255 || static_cast<std::size_t>(field_count) > fields.size()) {
    RaiseError(211, bad);
    return false;
  }
  const int desc_size = level7 ? 48 : 32;
  const int prolog = level7 ? 68 : 32;
  const int header_length = prolog + desc_size * field_count + 1;
  std::vector<unsigned char> area(header_length, 0);
  bool memo = false;
  std::uint32_t record_length = 1;
  for (int i = 0; i < field_count; ++i) {
    const FieldSpec& spec = fields[i];
    char t = spec.type;
    if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 'a' + 'A');
    if (IsMemoType(t)) memo = true;
    if (kind == 0x83 && t == 'F') t = 'N';
    bool accepted = std::strchr("CDFLMN", t) != nullptr && t != 0;
    if ((t == 'B' || t == 'G' || t == 'P') && (kind == 0x8B || kind == 0x8C)) accepted = true;
    // Name: blanks and control characters trimmed, at most 10, upper case.
    std::size_t b = 0, e = spec.name.size();
    while (b < e && static_cast<unsigned char>(spec.name[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(spec.name[e - 1]) <= 32) --e;
    std::string fname = spec.name.substr(b, std::min<std::size_t>(e - b, 10));
    for (char& c : fname) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    int length = spec.length, decimals = spec.decimals;
    if (t == 'C' || t == 'N' || t == 'F') {
      if (length <= 0 || length > 255) accepted = false;
    } else {
      length = t == 'D' ? 8 : t == 'L' ? 1 : 10;
    }
    if (t == 'N' || t == 'F') {
      if (decimals < 0 || decimals > 255) accepted = false;
    } else {
      decimals = 0;
    }
    if (!accepted || fname.empty()) {
      RaiseError(211, bad);
      return false;
    }
    unsigned char* d = area.data() + prolog + i * desc_size;
    std::memcpy(d, fname.data(), fname.size());
    d[level7 ? 32 : 11] = static_cast<unsigned char>(t);
    d[level7 ? 33 : 16] = static_cast<unsigned char>(length);
    d[level7 ? 34 : 17] = static_cast<unsigned char>(decimals);
    record_length += length;
  }
  if (record_length > 0xFFFF) {
    RaiseError(211, bad);
    return false;
  }
  area[header_length - 1] = 0x0D;
  PutLe16(&area[8], static_cast<std::uint16_t>(header_length));
  PutLe16(&area[10], static_cast<std::uint16_t>(record_length));
  unsigned char version = memo ? kind : (level7 ? 0x04 : 0x03);
  if (memo && kind != 0x83 && kind != 0x8B && kind != 0x8C && kind != 0xF5) version = 0x8B;
  area[0] = version;
  if (level7) std::memcpy(&area[32], "DBWINWE0", 8);

  std::size_t b = 0, e = name.size();
  while (b < e && name[b] == ' ') ++b;
  while (e > b && name[e - 1] == ' ') --e;
  const std::string path = WithDbfExtension(name.substr(b, e - b));
  // Never replace a table that another open holds exclusively.
  {
    File existing;
    if (existing.Open(path, File::Mode::kRead) && !existing.LockExclusive()) {
      RaiseOsError("Error writing " + path + ". [CreateDbf]");
      return false;
    }
  }
  File file;
  if (!file.Create(path) || !file.WriteAt(0, area.data(), area.size())) {
    RaiseOsError("Error writing " + path + ". [CreateDbf]");
    file.Close();
    return false;
  }
  TableInfo info;
  std::memcpy(info.header, area.data(), 32);
  info.version = version;
  info.header_length = static_cast<std::uint16_t>(header_length);
  info.record_length = static_cast<std::uint16_t>(record_length);
  if (!WriteDbfHeader(file, info, 0, true)) return false;
  file.Close();

  if (memo && !CreateTableMemo(path, version, cfg.memo_block_size, "CreateDbf()")) return false;
  // The new names on disk too: without this, records flushed later could go
  // with the table's name in a power cut.
  if (!SyncDirectory(path)) {
    RaiseOsError("Error writing " + path + ". [CreateDbf]");
    return false;
  }
  return true;
}

bool WriteDbfHeader(File& file, TableInfo& info, std::int32_t rec_count, bool appended) {
  LocalTime now = Eng().clock();
  if (info.dbase2) {
    info.header[1] = static_cast<unsigned char>(rec_count);
    info.header[2] = static_cast<unsigned char>(rec_count >> 8);
    info.header[3] = static_cast<unsigned char>(now.month);
    info.header[4] = static_cast<unsigned char>(now.day);
    info.header[5] = static_cast<unsigned char>(now.year - 1900);
  } else {
    // Other programs' bytes 16..27 survive our write.
    unsigned char reserved[12];
    if (file.ReadDirectAt(16, reserved, sizeof reserved) == static_cast<ssize_t>(sizeof reserved))
      std::memcpy(info.header + 16, reserved, sizeof reserved);
    info.header[1] = static_cast<unsigned char>(now.year - 1900);
    info.header[2] = static_cast<unsigned char>(now.month);
    info.header[3] = static_cast<unsigned char>(now.day);
    PutLe32(info.header + 4, static_cast<std::uint32_t>(rec_count));
  }
  info.header_rec_count = static_cast<std::uint32_t>(rec_count);
  info.last_update = UpdateDate(now.year - 1900, now.month, now.day);
  if (!file.WriteAt(0, info.header, info.dbase2 ? 8 : 32)) {
    RaiseOsError("File:  " + file.path() + " [WriteHeader]");
    return false;
  }
  if (appended) {
    const unsigned char eof = 0x1A;
    if (!file.WriteAt(info.RecordOffset(static_cast<std::int64_t>(rec_count) + 1), &eof, 1)) {
      RaiseOsError("File:  " + file.path() + " [WriteHeader]");
      return false;
    }
  }
  if (!file.Sync()) {
    RaiseOsError("Unable to flush file [FlushFile]");
    return false;
  }
  return true;
}

}  // namespace tv
