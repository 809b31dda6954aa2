// tvdbf table commands: create, info, dump, delete, pack.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "codepage/codepage.h"
#include "dbf/dbf_file.h"
#include "dbf/fieldbuf.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "json.h"
#include "memo/memofile.h"
#include "tool.h"
#include "util/text.h"

namespace tvdbf {

namespace {

// Succeeds only when the whole string is a decimal integer that fits a long long; "12x", "" and a
// leading "+" or space all fail.
bool ParseInt(const std::string& s, long long& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Prints v in fixed notation with up to 60 decimals; a buffer of 400 bytes holds the 309 integer
// digits of the largest double, 60 decimals and a sign. If conversion fails the result is "0".
std::string FormatNumber(double v, int decimals) {
  char buf[400];
  auto r = decimals > 0
               ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::min(decimals, 60))
               : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : "0";
}

// Each field argument is "name,type[,length[,decimals]]": for "info,C,30" the parts are
// {"info","C","30"}, and a missing length or decimals stays 0.
int Create(const Options&, const std::vector<std::string>& args) {
  if (args.size() < 2) return kUsage;
  std::vector<tv::FieldSpec> fields;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = args[i].find(',', start);
      // For the last piece comma is npos, and substr takes the rest of the string.
      parts.push_back(args[i].substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    long long length = 0, decimals = 0;
    // The type must be one character, and length and decimals must each lie in 0 to 255; anything
    // else is a usage error.
    if (parts.size() < 2 || parts.size() > 4 || parts[1].size() != 1 ||
        (parts.size() > 2 && !ParseInt(parts[2], length)) ||
        (parts.size() > 3 && !ParseInt(parts[3], decimals)) || length < 0 || length > 255 || decimals < 0 ||
        decimals > 255) {
      std::fprintf(stderr, "tvdbf: bad field \"%s\" (expected name,type,length,decimals)\n", args[i].c_str());
      return kUsage;
    }
    fields.push_back({parts[0], parts[1][0], static_cast<int>(length), static_cast<int>(decimals)});
  }
  if (fields.size() > 255) return Failure("a table holds at most 255 fields");
  if (!tv::CreateDbf(args[0], static_cast<int>(fields.size()), fields)) return EngineFailure();
  return kOk;
}

int Info(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenTable(options, args[0], true)) return EngineFailure();
  const tv::WorkArea& a = *tv::CurrentTable();
  const tv::TableInfo& t = a.info;
  std::printf("version: 0x%02X\n", t.version);
  std::printf("last update: %s\n", t.last_update.c_str());
  std::printf("records: %d\n", a.rec_count);
  std::printf("header length: %u\n", t.header_length);
  std::printf("record length: %u\n", t.record_length);
  std::printf("memo file: %s\n",
              t.has_memo ? tv::Cp1252ToUtf8(tv::MemoPathForTable(a.path, t.version)).c_str() : "none");
  // Byte 28 of the header is the flag OpenProductionIndex tests; dBASE II tables always print 0.
  std::printf("production index: %d\n", t.dbase2 ? 0 : t.header[28]);
  std::printf("fields: %d\n", t.FieldCount());
  for (const tv::FieldInfo& f : t.fields)
    std::printf("%-11s %c %3u %3u %5u\n", tv::Cp1252ToUtf8(f.name).c_str(), f.type, f.length, f.decimals,
                f.offset);
  return kOk;
}

std::string FieldJson(tv::WorkArea& a, const tv::FieldInfo& f) {
  // The field's bytes are taken from the current record buffer at the field's offset, so the
  // record must be read first.
  std::string raw(reinterpret_cast<const char*>(a.record.data()) + f.offset, f.length);
  switch (f.type) {
    case 'C':
      return JsonQuote(tv::Cp1252ToUtf8(tv::RTrim(raw)));
    case 'L':
      // A field of length zero is decoded as a blank.
      return tv::DecodeLogical(raw.empty() ? ' ' : raw[0]) ? "true" : "false";
    case 'D':
      // The stored date text is printed right-trimmed, so a blank date becomes "".
      return JsonQuote(tv::Cp1252ToUtf8(tv::RTrim(raw)));
    case 'M':
      return MemoFieldJson(a, f);
    default:
      // Every other type is decoded as a number and printed with the field's decimals.
      return FormatNumber(tv::DecodeNumber(raw), f.decimals);
  }
}

int Dump(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenTable(options, args[0], true)) return EngineFailure();
  tv::WorkArea& a = *tv::CurrentTable();
  std::string line;
  // Records are read one at a time from 1 to the count, deleted ones included; RecordJson flags
  // them.
  for (std::int32_t n = 1; n <= a.rec_count; ++n) {
    if (!tv::Go(n)) return EngineFailure();
    line = RecordJson(a) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return kOk;
}

int Delete(const Options& options, const std::vector<std::string>& args) {
  if (args.size() < 2) return kUsage;
  std::vector<long long> records;
  for (std::size_t i = 1; i < args.size(); ++i) {
    long long n;
    if (!ParseInt(args[i], n)) return kUsage;
    records.push_back(n);
  }
  if (!OpenTable(options, args[0], false)) return EngineFailure();
  for (long long n : records) {
    // Numbers are checked in the order given against the table's count; the first one out of range
    // ends the command.
    if (n < 1 || n > tv::RecCount()) return Failure("no record " + std::to_string(n));
    if (!tv::Go(static_cast<std::int32_t>(n)) || !tv::DeleteRec()) return EngineFailure();
  }
  if (!tv::FlushDbf()) return EngineFailure();
  return kOk;
}

int PackTable(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenTable(options, args[0], false)) return EngineFailure();
  if (!tv::Pack()) return EngineFailure();
  return kOk;
}

}  // namespace

// "_recno" and "_deleted" come first, then each field under its name; a record is deleted when its
// first byte is '*'.
std::string RecordJson(tv::WorkArea& a) {
  std::string line =
      "{\"_recno\":" + std::to_string(a.rec_no) + ",\"_deleted\":" + (a.record[0] == '*' ? "true" : "false");
  for (const tv::FieldInfo& f : a.info.fields) {
    line += ',';
    line += JsonQuote(tv::Cp1252ToUtf8(f.name));
    line += ':';
    line += FieldJson(a, f);
  }
  return line + "}";
}

int EngineFailure() {
  // The pending engine message is taken, and a fixed text is used when there is none.
  std::string message = tv::Eng().errors.TakeMessage();
  if (message.empty()) message = "the operation failed";
  std::fprintf(stderr, "%s\n", tv::Cp1252ToUtf8(message).c_str());
  return kFailed;
}

int Failure(const std::string& text) {
  std::fprintf(stderr, "tvdbf: %s\n", text.c_str());
  return kFailed;
}

// Tables always open exclusively in work area 1; keys and text are treated as OEM unless --ansi is
// given.
bool OpenTable(const Options& options, const std::string& table, bool read_only) {
  tv::UseRequest use;
  use.path = table;
  use.exclusive = true;
  use.read_only = read_only;
  use.oem = !options.ansi;
  if (!tv::Select(1) || !tv::UseTable(use)) return false;
  // A table that is written keeps its production index current.
  return read_only || OpenProductionIndex();
}

void RegisterTableCommands(std::vector<Command>& commands) {
  commands.push_back({"create", "TABLE NAME,TYPE,LENGTH,DECIMALS...", Create});
  commands.push_back({"info", "TABLE", Info});
  commands.push_back({"dump", "TABLE", Dump});
  commands.push_back({"delete", "TABLE RECNO...", Delete});
  commands.push_back({"pack", "TABLE", PackTable});
}

}  // namespace tvdbf
