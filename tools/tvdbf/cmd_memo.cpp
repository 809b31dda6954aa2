// tvdbf memo commands and the memo piece of dump:
//   packmemo TABLE                 rewrite the memo file keeping referenced memos
//   memo TABLE RECNO FIELD         print one memo's text (UTF-8)
// dump shows a memo field as its text.
#include <cstdio>
#include <string>

#include "codepage/codepage.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "json.h"
#include "memo/memoarea.h"
#include "tool.h"

namespace tvdbf {

namespace {

int PackMemo(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  if (!OpenTable(options, args[0], false)) return EngineFailure();
  if (!tv::PackMemoFile()) return EngineFailure();
  return kOk;
}

int PrintMemo(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 3) return kUsage;
  if (!OpenTable(options, args[0], true)) return EngineFailure();
  long rec = std::strtol(args[1].c_str(), nullptr, 10);
  std::string name;
  int field = tv::Utf8ToCp1252(args[2], name) ? tv::FieldNo(name) : 0;
  if (field == 0 || tv::FieldType(field) != 'M') return Failure("no memo field named " + args[2]);
  if (rec < 1 || rec > tv::RecCount()) return Failure("no record " + args[1]);
  std::string text;
  if (!tv::Go(static_cast<std::int32_t>(rec)) || !tv::ReadMemoText(field, !options.ansi, text))
    return EngineFailure();
  std::string out = tv::Cp1252ToUtf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kOk;
}

}  // namespace

std::string MemoFieldJson(tv::WorkArea& area, const tv::FieldInfo& f) {
  int field = static_cast<int>(&f - area.info.fields.data()) + 1;
  std::string text;
  if (!tv::ReadMemoText(field, area.oem, text)) {
    std::string message = tv::Eng().errors.TakeMessage();
    std::fprintf(stderr, "tvdbf: record %d: %s\n", area.rec_no, tv::Cp1252ToUtf8(message).c_str());
    return "null";
  }
  return text.empty() ? "null" : JsonQuote(tv::Cp1252ToUtf8(text));
}

void RegisterMemoCommands(std::vector<Command>& commands) {
  commands.push_back({"packmemo", "TABLE", PackMemo});
  commands.push_back({"memo", "TABLE RECNO FIELD", PrintMemo});
}

}  // namespace tvdbf
