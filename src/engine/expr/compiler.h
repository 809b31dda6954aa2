// The expression compiler (compiler.cpp), behind AssignExpr.
#pragma once

#include <memory>
#include <string_view>

#include "expr/expr.h"

namespace tv {

// The code of compile errors (syntax, type mismatch, nesting too deep).
constexpr int kExprSyntaxCode = 351;

// Compiles `text` (already cut to its readable length) into `out`; false
// with the error recorded on failure.
bool CompileExpr(std::string_view text, std::shared_ptr<FieldSource> source, CompiledExpr& out);

}  // namespace tv
