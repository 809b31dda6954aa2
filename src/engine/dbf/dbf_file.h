// The table file: header, field descriptors and records (see dbf_file.cpp for
// the byte layout of every variant read and written).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/file.h"

namespace tv {

// One entry of the field table.
struct FieldInfo {
  std::string name;  // upper case, up to 11 bytes as read
  char type = 'C';   // C D F L M N (B/G/P read as M)
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
  std::uint16_t offset = 0;         // inside the record; 1 for the first field
  std::uint32_t buffer_offset = 0;  // inside the field buffer
};

// What the engine keeps of a table's header.
struct TableInfo {
  unsigned char header[32] = {};  // copy of the file's first 32 bytes (8 for dBASE II)
  unsigned char version = 0;
  std::string last_update;  // "YYYYMMDD"
  std::uint32_t header_rec_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  bool has_memo = false;
  bool dbase2 = false;
  bool level7 = false;
  std::vector<FieldInfo> fields;

  int FieldCount() const { return static_cast<int>(fields.size()); }
  // Byte offset of record n (1-based).
  std::uint64_t RecordOffset(std::int64_t n) const {
    return header_length + static_cast<std::uint64_t>(n - 1) * record_length;
  }
};

// One entry of a field list for CreateDbf.
struct FieldSpec {
  std::string name;
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

// Adds ".DBF" when the name's last component has no extension (".dbf" when
// only a file of that name exists).
std::string WithDbfExtension(const std::string& name);
// The absolute, lexically normal form of a path.
std::string FullPath(const std::string& name);

// Opens and validates a table file (full path with extension expected) and fills
// `info`. With auto_fix_rec_count the record count comes from the file size.
// On failure the file is closed and an error is raised.
bool OpenDbf(const std::string& path, bool read_only, bool exclusive, File& file, TableInfo& info,
             std::int32_t& rec_count, bool auto_fix_rec_count);

// Creates a table (and its empty memo file when a memo-type field is listed).
bool CreateDbf(const std::string& name, int field_count, const std::vector<FieldSpec>& fields);

// Writes the header with today's date and `rec_count`; with `appended` also the
// 0x1A end byte after the last record. Then flushes the file to disk.
bool WriteDbfHeader(File& file, TableInfo& info, std::int32_t rec_count, bool appended);

}  // namespace tv
