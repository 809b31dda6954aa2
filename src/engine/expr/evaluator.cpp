// The stack machine that runs compiled expressions (expr/code.h). It never
// recurses: the value stack is bounded and jumps only go forward.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "errors/errors.h"
#include "expr/expr.h"
#include "expr/functions.h"
#include "expr/values.h"

namespace tv {

namespace {

// Push refuses a value beyond this depth with error 217, whatever max_stack the code claims.
constexpr std::size_t kMaxStack = 256;

bool IsBlankDate(double d) {
  // Anything not below 1e99 counts as blank, which includes kBlankDate (1e100) and NaN.
  return !(d < 1e99);
}

void ReadField(FieldSource* source, const ExprField& field, ExprValue& v) {
  std::string bytes;
  if (source == nullptr || !source->FieldBytes(field, bytes)) bytes.clear();
  // Blanks stand in for a missing record; a short read is padded.
  bytes.resize(static_cast<std::size_t>(field.length), ' ');
  v.type = field.type;
  switch (field.type) {
    case 'C':
      v.text = std::move(bytes);
      break;
    case 'N':
    case 'F':
      v.number = exprval::ReadNumber(bytes);
      break;
    case 'D':
      v.number = exprval::DayNumberOfDToS(bytes);
      break;
    case 'L':
      v.logical =
          !bytes.empty() && (bytes[0] == 'T' || bytes[0] == 't' || bytes[0] == 'Y' || bytes[0] == 'y');
      break;
    default:
      // Other types, such as M, keep both the number read from the bytes and the bytes themselves.
      v.number = exprval::ReadNumber(bytes);
      v.text = std::move(bytes);
      break;
  }
}

// Text comparison: "=" compares over the right side's length (a right side
// that is empty matches anything); the others compare with the shorter side
// padded with blanks.
int CompareText(const std::string& a, const std::string& b, bool prefix) {
  // Example: with prefix set, "SMITH" against "SM" checks 2 bytes and is equal. Without it, "AB"
  // against "AB  " pads to 4 and is also equal.
  const std::size_t n = prefix ? b.size() : std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool Relation(ExprRelation rel, int c) {
  switch (rel) {
    case ExprRelation::kEq:
    // The two relations test alike. They differ only because Step passes prefix for kEq and not
    // for kExactEq, so "==" compares the full padded texts.
    case ExprRelation::kExactEq:
      return c == 0;
    case ExprRelation::kNe:
      return c != 0;
    case ExprRelation::kLt:
      return c < 0;
    case ExprRelation::kLe:
      return c <= 0;
    case ExprRelation::kGt:
      return c > 0;
    case ExprRelation::kGe:
      return c >= 0;
  }
  return false;
}

class Machine {
 public:
  explicit Machine(const CompiledExpr& e) : e_(e), code_(e.code()) {}

  bool Run(ExprValue& out) {
    stack_.reserve(std::min<std::size_t>(code_.max_stack + 1, kMaxStack));
    const std::size_t count = code_.instrs.size();
    for (std::size_t pc = 0; pc < count; ++pc) {
      const ExprInstr& in = code_.instrs[pc];
      // Jumps are handled here, not in Step. kJumpIfFalse pops its condition. A target must lie
      // strictly ahead and be at most `count`, so execution can only move forward and a target
      // equal to `count` ends the run. pc is set to arg - 1 because the loop's ++pc follows; arg 5
      // resumes at instruction 5.
      if (in.op == ExprOp::kJump || in.op == ExprOp::kJumpIfFalse) {
        bool jump = true;
        if (in.op == ExprOp::kJumpIfFalse) {
          if (stack_.empty()) return Broken();
          jump = !stack_.back().logical;
          stack_.pop_back();
        }
        if (in.arg <= static_cast<std::int32_t>(pc) || static_cast<std::size_t>(in.arg) > count)
          return Broken();
        if (jump) pc = static_cast<std::size_t>(in.arg) - 1;
        continue;
      }
      if (!Step(in)) return false;
    }
    // A well-formed program leaves exactly one value. Anything else is reported as a broken
    // compiled expression (254).
    if (stack_.size() != 1) return Broken();
    out = std::move(stack_.back());
    // The result takes the compiled type, whatever type the last operation stored.
    out.type = e_.type();
    return true;
  }

 private:
  bool Broken() { return Fail(254, "Invalid compiled expression " + e_.text() + " [PARSER/Evaluate]"); }
  bool Fail(int code, const std::string& detail) {
    RaiseError(code, detail);
    return false;
  }
  bool Push(ExprValue v) {
    if (stack_.size() >= kMaxStack) return Fail(217, " [PARSER/SStackCheck]");
    stack_.push_back(std::move(v));
    return true;
  }
  // A numeric result must be a number.
  bool Checked(double x) {
    if (std::isnan(x)) return Fail(207, e_.text() + " [PARSER/Evaluate]");
    if (std::isinf(x)) return Fail(205, e_.text() + " [PARSER/Evaluate]");
    return true;
  }
  static ExprValue Num(double x) {
    ExprValue v;
    v.type = 'N';
    v.number = x;
    return v;
  }
  static ExprValue Date(double x) {
    ExprValue v;
    v.type = 'D';
    int y, m, d;
    // A sum or difference that has no calendar date becomes kBlankDate.
    v.number = exprval::DateOfDayNumber(x, y, m, d) ? x : kBlankDate;
    return v;
  }
  static ExprValue Logical(bool b) {
    ExprValue v;
    v.type = 'L';
    v.logical = b;
    return v;
  }
  static ExprValue Text(std::string s) {
    ExprValue v;
    v.type = 'C';
    v.text = std::move(s);
    return v;
  }

  bool Step(const ExprInstr& in) {
    switch (in.op) {
      case ExprOp::kNumber:
        return Push(Num(code_.numbers.at(in.arg)));
      case ExprOp::kText:
        return Push(Text(code_.texts.at(in.arg)));
      case ExprOp::kLogical:
        return Push(Logical(in.arg != 0));
      case ExprOp::kField: {
        ExprValue v;
        ReadField(e_.fields(), code_.fields.at(in.arg), v);
        return Push(std::move(v));
      }
      case ExprOp::kCall:
        return Call(in);
      default:
        break;
    }
    // Unary operators change the top value in place, without popping it.
    const bool unary = in.op == ExprOp::kNegate || in.op == ExprOp::kNot;
    if (stack_.size() < (unary ? 1u : 2u)) return Broken();
    if (unary) {
      ExprValue& a = stack_.back();
      if (in.op == ExprOp::kNot) {
        a.logical = !a.logical;
      } else {
        a.number = -a.number;
      }
      return true;
    }
    // The top of the stack is the right operand, so it is popped into b before the left operand is
    // popped into a.
    ExprValue b = std::move(stack_.back());
    stack_.pop_back();
    ExprValue a = std::move(stack_.back());
    stack_.pop_back();
    const double x = a.number, y = b.number;
    switch (in.op) {
      case ExprOp::kAdd:
        return Checked(x + y) && Push(Num(x + y));
      case ExprOp::kSub:
        return Checked(x - y) && Push(Num(x - y));
      case ExprOp::kMul:
        return Checked(x * y) && Push(Num(x * y));
      case ExprOp::kDiv:
        // Division by zero is caught before dividing (error 200), rather than through Checked's
        // infinity test.
        if (y == 0) return Fail(200, e_.text() + " [PARSER/Evaluate]");
        return Checked(x / y) && Push(Num(x / y));
      case ExprOp::kPow:
        return Checked(std::pow(x, y)) && Push(Num(std::pow(x, y)));
      case ExprOp::kConcat:
        return Push(Text(a.text + b.text));
      case ExprOp::kConcatTrim: {
        const std::size_t end = a.text.find_last_not_of(' ');
        const std::size_t kept = end == std::string::npos ? 0 : end + 1;
        // Trailing blanks of the left side move to the end, so the length is kept: "AB  " - "CD"
        // gives "ABCD  ".
        return Push(Text(a.text.substr(0, kept) + b.text + std::string(a.text.size() - kept, ' ')));
      }
      case ExprOp::kDateAddNum:
        // A blank date stays blank under date arithmetic instead of turning into a huge day
        // number.
        return Push(Date(IsBlankDate(x) ? x : x + y));
      case ExprOp::kNumAddDate:
        return Push(Date(IsBlankDate(y) ? y : x + y));
      case ExprOp::kDateSubNum:
        return Push(Date(IsBlankDate(x) ? x : x - y));
      case ExprOp::kDateSubDate:
        // A difference involving a blank date is 0.
        return Push(Num(IsBlankDate(x) || IsBlankDate(y) ? 0 : x - y));
      case ExprOp::kContains:
        // For a $ b, an empty left side never counts as contained.
        return Push(Logical(!a.text.empty() && b.text.find(a.text) != std::string::npos));
      case ExprOp::kAnd:
        return Push(Logical(a.logical && b.logical));
      case ExprOp::kOr:
        return Push(Logical(a.logical || b.logical));
      case ExprOp::kCompare: {
        const auto rel = static_cast<ExprRelation>(in.arg);
        int c;
        // arg2 holds the operands' kind. Text comparison is prefix-limited only for = and #/<>.
        if (in.arg2 == 'C') {
          c = CompareText(a.text, b.text, rel == ExprRelation::kEq || rel == ExprRelation::kNe);
        } else if (in.arg2 == 'L') {
          c = a.logical == b.logical ? 0 : 1;
        } else {
          c = x < y ? -1 : x > y ? 1 : 0;
        }
        return Push(Logical(Relation(rel, c)));
      }
      default:
        return Broken();
    }
  }

  bool Call(const ExprInstr& in) {
    const auto n = static_cast<std::size_t>(in.arg2);
    // The arguments are the top n values, passed in place. More than 4 arguments, or fewer values
    // than n, means broken code.
    if (stack_.size() < n || n > 4) return Broken();
    ExprValue* args = stack_.data() + (stack_.size() - n);
    ExprValue r;
    const char result = ExprFunctionOf(static_cast<ExprFn>(in.arg)).result;
    // The table's result kind is used, except that X takes the type of the last argument, or C
    // when there are no arguments.
    r.type = result != 'X' ? result : n > 0 ? args[n - 1].type : 'C';
    if (!CallExprFunction(static_cast<ExprFn>(in.arg), args, static_cast<int>(n), e_.fields(), r))
      return false;
    // Text results leave number at 0, so this check only stops a numeric result that is NaN or
    // infinite.
    if (!Checked(r.number)) return false;
    // The arguments are removed only after a successful call, because `args` points into stack_.
    stack_.resize(stack_.size() - n);
    return Push(std::move(r));
  }

  const CompiledExpr& e_;
  const ExprCode& code_;
  std::vector<ExprValue> stack_;
};

// A blank value of the expression's type.
void Blank(const CompiledExpr& e, ExprValue& out) {
  // Every field is reset, and a date result gets kBlankDate instead of 0.
  out = ExprValue{};
  out.type = e.type();
  if (e.type() == 'D') out.number = kBlankDate;
}

}  // namespace

// std::out_of_range comes from the .at() lookups of constant, field and text indexes, and is
// reported as a broken compiled expression. On any failure `out` becomes the blank value of the
// result type.
bool Evaluate(const CompiledExpr& expr, ExprValue& out) {
  try {
    Machine m(expr);
    if (m.Run(out)) return true;
  } catch (const std::bad_alloc&) {
    RaiseError(217, " [PARSER/SStackCheck]");
  } catch (const std::out_of_range&) {
    RaiseError(254, "Invalid compiled expression " + expr.text() + " [PARSER/Evaluate]");
  }
  Blank(expr, out);
  return false;
}

}  // namespace tv
