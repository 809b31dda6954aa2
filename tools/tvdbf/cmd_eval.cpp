// tvdbf eval: compiles an expression against a table and evaluates it on one
// record. Prints the result type, length and decimals on one line and the
// value on the next:
//
//   $ tvdbf eval tips.dbf "upper(keywords)" 3
//   C 0 0
//   SOME TIP TITLE ...
//
// Numbers carry the result's decimals, dates print as YYYYMMDD (eight blanks
// when empty), logicals as .T. or .F., memo fields as their block number.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "codepage/codepage.h"
#include "dbf/workarea.h"
#include "engine.h"
#include "expr/values.h"
#include "expr/workarea_fields.h"
#include "tool.h"

namespace tvdbf {

namespace {

std::string ShowValue(const tv::CompiledExpr& e, const tv::ExprValue& v) {
  switch (e.type()) {
    case 'C':
      return tv::Cp1252ToUtf8(v.text);
    case 'L':
      return v.logical ? ".T." : ".F.";
    case 'D':
      return tv::exprval::DToSOfDayNumber(v.number);
    default: {
      const std::string text = tv::exprval::FormatFixed(v.number, e.type() == 'M' ? 0 : e.decimals());
      return text.empty() ? "***" : text;
    }
  }
}

int Eval(const Options& options, const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) return kUsage;
  long long recno = 1;
  if (args.size() == 3) {
    const std::string& s = args[2];
    const auto r = std::from_chars(s.data(), s.data() + s.size(), recno);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || recno < 1 || recno > INT32_MAX) return kUsage;
  }
  if (!OpenTable(options, args[0], true)) return EngineFailure();
  // An empty table gives the blank record; a record named on one does not exist.
  if (tv::RecCount() == 0 && args.size() == 3) return Failure("record " + args[2] + " does not exist");
  if (tv::RecCount() > 0 && !tv::Go(static_cast<std::int32_t>(recno))) return EngineFailure();
  // The expression is typed in UTF-8; the engine works in Windows-1252.
  std::string text;
  if (!tv::Utf8ToCp1252(args[1], text))
    return Failure("the expression holds a character outside Windows-1252");
  auto e = tv::AssignExpr(text);
  if (!e) return EngineFailure();
  tv::ExprValue v;
  if (!tv::Evaluate(*e, v)) return EngineFailure();
  std::printf("%c %d %d\n%s\n", e->type(), e->length(), e->decimals(), ShowValue(*e, v).c_str());
  return kOk;
}

}  // namespace

void RegisterEvalCommands(std::vector<Command>& commands) {
  commands.push_back({"eval", "TABLE EXPRESSION [RECNO]", Eval});
}

}  // namespace tvdbf
