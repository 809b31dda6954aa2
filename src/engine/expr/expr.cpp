// The entry points of key expressions: compile, free, check a condition.
#include "expr/expr.h"

#include <algorithm>
#include <new>

#include "engine.h"
#include "errors/errors.h"
#include "expr/compiler.h"

namespace tv {

std::unique_ptr<CompiledExpr> AssignExpr(std::string_view text, std::shared_ptr<FieldSource> source) {
  ErrorChannel& errors = Eng().errors;
  // Only a leftover compiler code is cleared, so it cannot be mistaken for this compilation's
  // result. Other pending errors stay.
  if (errors.Code() >= 350 && errors.Code() <= 363) errors.ResetCode();
  text = text.substr(0, std::min<std::size_t>(text.size(), kExprMaxText));
  // The text stops at the first NUL. When there is none, find gives npos and min keeps the whole
  // length.
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  try {
    auto expr = std::make_unique<CompiledExpr>();
    if (!CompileExpr(text, std::move(source), *expr)) return nullptr;
    return expr;
  } catch (const std::bad_alloc&) {
    RaiseError(217, " [AssignExpr(" + std::string(text) + ")]");
    return nullptr;
  }
}

void FreeExpr(std::unique_ptr<CompiledExpr>& expr) {
  expr.reset();
}

int CheckCondition(std::string_view text, std::shared_ptr<FieldSource> source) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A text that is empty or made only of blanks and tabs gives 359 without compiling.
  if (first == std::string_view::npos) return 359;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  ErrorChannel& errors = Eng().errors;
  ReportAtOnceScope quiet(errors, false);
  auto expr = AssignExpr(text, std::move(source));
  int code = 0;
  if (!expr) {
    // A failed compilation that left no code still reports the syntax code 351. The pending
    // message is then taken away so nothing is shown.
    code = errors.Code() != 0 ? errors.Code() : kExprSyntaxCode;
    errors.TakeMessage();
  } else if (expr->type() != 'L') {
    code = 362;
  }
  // The code is cleared in every case, so a check never leaves an error behind for later calls.
  errors.ResetCode();
  return code;
}

}  // namespace tv
