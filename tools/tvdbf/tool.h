// tvdbf's shared pieces: the command table entry type and helpers every
// command group uses. Each group lives in its own cmd_*.cpp and lists its
// commands through a Register* function called from main.cpp.
#pragma once

#include <string>
#include <vector>

namespace tv {
struct WorkArea;
struct FieldInfo;
}  // namespace tv

namespace tvdbf {

constexpr int kOk = 0;
constexpr int kFailed = 1;  // the engine (or the input) refused
constexpr int kUsage = 2;   // wrong command line

struct Options {
  bool ansi = false;  // table text is Windows-1252, not OEM 437
};

struct Command {
  const char* name;
  const char* usage;  // arguments after the command name
  int (*run)(const Options& options, const std::vector<std::string>& args);
};

// The commands of cmd_table.cpp: create, info, dump, delete, pack.
void RegisterTableCommands(std::vector<Command>& commands);
// The commands of cmd_write.cpp, through the table component: append, replace.
void RegisterWriteCommands(std::vector<Command>& commands);
// The command of cmd_eval.cpp: eval.
void RegisterEvalCommands(std::vector<Command>& commands);

// The commands of cmd_memo.cpp: packmemo, memo.
void RegisterMemoCommands(std::vector<Command>& commands);

// Prints the engine's pending message on stderr; returns kFailed.
int EngineFailure();
// Prints "tvdbf: " + text on stderr; returns kFailed.
int Failure(const std::string& text);
// The commands of cmd_index.cpp: index, reindex, keys, find, check.
void RegisterIndexCommands(std::vector<Command>& commands);

// Opens TABLE into area 1 (exclusively) with the text code page of `options`;
// a table opened for writing also opens its production index, when its
// header says it has one and the file exists.
bool OpenTable(const Options& options, const std::string& table, bool read_only);
// cmd_index.cpp: opens the current table's production index (see OpenTable).
bool OpenProductionIndex();
// The current record as dump prints it: one JSON object.
std::string RecordJson(tv::WorkArea& area);

// cmd_memo.cpp: a memo field of the current record as JSON text ("null" when
// empty).
std::string MemoFieldJson(tv::WorkArea& area, const tv::FieldInfo& f);

}  // namespace tvdbf
