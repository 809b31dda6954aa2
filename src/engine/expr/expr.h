// Key expressions: the dBASE-style expression language of index keys and FOR
// conditions.
//
//   auto e = AssignExpr("UPPER(keywords)", source);   // nullptr + error on failure
//   ExprValue v;
//   if (e && Evaluate(*e, v)) ... v.text ...
//
// A text is compiled once into a CompiledExpr and evaluated on the current
// record as often as needed. Compilation errors go through the error channel
// (code 351 with "Error in expression : ..." and an excerpt of the text);
// nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "expr/code.h"
#include "expr/field_source.h"

namespace tv {

// Only this many characters of an expression text are read.
constexpr int kExprMaxText = 256;
// Nesting deeper than this fails with "Parser_stack_overflow".
constexpr int kExprMaxDepth = 150;
// An empty or invalid date as a day number.
constexpr double kBlankDate = 1e100;

// The value of an expression.
//   C: text; N, F: number; D: number holds the Julian day number (kBlankDate
//   when empty); L: logical; M: text holds the memo field's bytes and number
//   its block number.
struct ExprValue {
  char type = 'C';
  double number = 0;
  bool logical = false;
  std::string text;
};

class CompiledExpr {
 public:
  const std::string& text() const { return text_; }
  // One of C N F L D M.
  char type() const { return type_; }
  // C: the width when the expression is one character field, else 0 (the
  // length is that of the text it yields). N, F: the field's width for a plain
  // field, else decimals + 11. D: 8. L: 1. M: the field's width.
  int length() const { return length_; }
  int decimals() const { return decimals_; }
  // Bytes of character work space the expression's fields and functions need.
  int work_bytes() const { return work_bytes_; }
  FieldSource* fields() const { return source_.get(); }
  const ExprCode& code() const { return code_; }

 private:
  friend class ExprCompiler;
  std::string text_;
  char type_ = 'C';
  int length_ = 0;
  int decimals_ = 0;
  int work_bytes_ = 0;
  std::shared_ptr<FieldSource> source_;
  ExprCode code_;
};

// Compiles at most kExprMaxText characters of `text` against the fields of
// `source` (which the compiled expression keeps). Returns nullptr with the
// error recorded on failure. A parser error (350..363) left by an earlier
// compilation is cleared first.
std::unique_ptr<CompiledExpr> AssignExpr(std::string_view text, std::shared_ptr<FieldSource> source);

// Evaluates the expression on the current record. On a run-time failure
// (division by zero, overflow, a text too long for its work space) the error
// is recorded, `out` holds a blank value of the result type and false is
// returned.
bool Evaluate(const CompiledExpr& expr, ExprValue& out);

// Releases a compiled expression.
void FreeExpr(std::unique_ptr<CompiledExpr>& expr);

// Checks a FOR condition: 0 when it compiles to a logical expression, 359 for
// an empty (or blank) text, 362 for a result of another type, else the
// compiler's code. Nothing is reported and the error code is cleared after.
int CheckCondition(std::string_view text, std::shared_ptr<FieldSource> source);

}  // namespace tv
