// tvdbf index commands: index, reindex, keys, find, check.
//
//   index TABLE TAGLINE...   builds the table's production index; a tag line is
//                            "NAME,D,U,expression" with "|FOR condition" after it
//                            when the tag has one (D, U: T or F)
//   reindex TABLE            rebuilds every tag
//   keys TABLE TAG           each entry in tag order: record number, tab, key
//   find TABLE TAG KEY [--exact]   the record Find lands on, as dump prints it
//   check TABLE              every tag against the records; one line per problem
#include <cstdio>
#include <string>

#include "codepage/codepage.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "index/index_ops.h"
#include "tool.h"
#include "util/text.h"

namespace tvdbf {

namespace {

// Opens the table with its index for the read commands.
bool OpenWithIndex(const Options& options, const std::string& table) {
  if (!OpenTable(options, table, true)) return false;
  if (tv::CurrentTable()->info.header[28] == 0) {
    tv::RaiseError(2, "SetIndexTo(" + tv::TableIndexPath(tv::CurrentTable()->path) + ")");
    return false;
  }
  return tv::SetIndexTo("");
}

int BuildIndex(const Options& options, const std::vector<std::string>& args) {
  if (args.size() < 2) return kUsage;
  std::vector<std::string> lines;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string line;
    if (!tv::Utf8ToCp1252(args[i], line)) return Failure("tag line not representable in Windows-1252");
    std::size_t bar = line.find('|');
    if (line.find(',') == std::string::npos || line.find(',') > bar)
      return Failure("bad tag line \"" + args[i] + "\" (expected NAME,D,U,expression)");
    lines.push_back(line.substr(0, bar));
    lines.push_back(bar == std::string::npos ? std::string() : line.substr(bar + 1));
  }
  // Opened without its old index, which may be the damaged one being replaced.
  tv::UseRequest use;
  use.path = args[0];
  use.exclusive = true;
  use.oem = !options.ansi;
  if (!tv::Select(1) || !tv::UseTable(use)) return EngineFailure();
  if (!tv::MakeIndex(tv::ParseIndexList(lines), "")) return EngineFailure();
  if (!tv::SetProductionIndexFlag(true) || !tv::FlushDbf()) return EngineFailure();
  return kOk;
}

int Rebuild(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenTable(options, args[0], false)) return EngineFailure();
  if (!tv::IndexIsOpen()) return Failure(args[0] + " has no production index");
  if (!tv::Reindex()) return EngineFailure();
  return kOk;
}

// Character keys are stored in the table's code page.
std::string KeyForShow(const Options& options, const tv::Tag& tag, const std::string& key) {
  std::string text = tv::KeyText(tag, key);
  if (tag.type == tv::KeyType::kChar && !options.ansi) text = tv::OemToAnsi(text);
  return tv::Cp1252ToUtf8(text);
}

int Keys(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 2) return kUsage;
  if (!OpenWithIndex(options, args[0]) || !tv::SetOrderToTag(args[1])) return EngineFailure();
  tv::MdxIndex& index = *tv::OpenIndex();
  tv::Tag& tag = *index.GetTag(tv::CurrentOrder());
  std::string line;
  tv::Step step = index.First(tag);
  for (; step == tv::Step::kEntry; step = index.Next(tag)) {
    line = std::to_string(tag.current_recno) + "\t" + KeyForShow(options, tag, tag.current_key) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return step == tv::Step::kError ? EngineFailure() : kOk;
}

int FindKey(const Options& options, const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  bool exact = false;
  for (const std::string& a : args) {
    if (a == "--exact")
      exact = true;
    else
      rest.push_back(a);
  }
  if (rest.size() != 3) return kUsage;
  std::string key;
  if (!tv::Utf8ToCp1252(rest[2], key)) return Failure("key not representable in Windows-1252");
  if (!OpenWithIndex(options, rest[0]) || !tv::SetOrderToTag(rest[1])) return EngineFailure();
  bool found = false;
  if (!tv::SeekText(key, exact, found)) return EngineFailure();
  if (!found) {
    std::printf("not found\n");
    return kFailed;
  }
  std::string line = RecordJson(*tv::CurrentTable()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return kOk;
}

int Check(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenWithIndex(options, args[0])) return EngineFailure();
  std::vector<std::string> problems;
  if (!tv::CheckIndex(problems)) return EngineFailure();
  for (const std::string& p : problems) std::printf("%s\n", tv::Cp1252ToUtf8(p).c_str());
  if (!problems.empty()) return kFailed;
  std::printf("index ok: %d tags, %d records\n", tv::OpenIndex()->TagCount(), tv::RecCount());
  return kOk;
}

}  // namespace

bool OpenProductionIndex() {
  tv::WorkArea* area = tv::CurrentTable();
  if (!area || area->info.dbase2 || area->info.header[28] == 0) return true;
  if (!tv::FileExist(tv::TableIndexPath(area->path))) return true;
  return tv::SetIndexTo("");
}

void RegisterIndexCommands(std::vector<Command>& commands) {
  commands.push_back({"index", "TABLE NAME,D,U,EXPRESSION[|FOR]...", BuildIndex});
  commands.push_back({"reindex", "TABLE", Rebuild});
  commands.push_back({"keys", "TABLE TAG", Keys});
  commands.push_back({"find", "TABLE TAG KEY [--exact]", FindKey});
  commands.push_back({"check", "TABLE", Check});
}

}  // namespace tvdbf
