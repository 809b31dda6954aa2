// The expression compiler: recursive descent over the tokens, emitting
// stack-machine code (expr/code.h) as each construct is recognised.
//
// Precedence, lowest first (operators of one level associate to the left):
//   .OR.
//   .AND.
//   =  ==  #  <>  <  <=  >  >=  $
//   +  -            (numbers, dates; texts are concatenated)
//   *  /
//   ^  **
//   unary -  +  .NOT.
//   constants, fields, function calls, ( ... )
#include "expr/compiler.h"

#include <algorithm>
#include <new>

#include "engine.h"
#include "errors/errors.h"
#include "expr/expr.h"
#include "expr/functions.h"
#include "expr/lexer.h"
#include "expr/values.h"

namespace tv {

namespace {

// Emit stops at this many instructions and raises 354, so one expression's code never grows past
// 4096 operations.
constexpr std::size_t kMaxInstrs = 4096;  // the pool for compiled code

bool IsNum(char t) {
  return t == 'N' || t == 'F';
}

// What the compiler knows about a value on the stack.
struct Operand {
  // The letters are the field types 'C', 'N', 'F', 'D', 'L' and 'M'. 'N' and 'F' are treated alike
  // as numbers, except that NumType keeps 'F' when either side has it.
  char type = 'N';
  int length = 0;
  int decimals = 0;
  // Parentheses clear this, so "(name)" is sized by the computed rules in Compile instead of by
  // the field's width.
  bool plain_field = false;  // exactly one field reference
  // Only a literal, or a negated literal, sets this. ResultDecimals reads it to fix ROUND's
  // decimals when its digit count is known while compiling.
  bool constant = false;     // a numeric literal (value below)
  double value = 0;
};

char NumType(const Operand& a, const Operand& b) {
  return a.type == 'F' || b.type == 'F' ? 'F' : 'N';
}

}  // namespace

// Single-use: it parses once and writes the code into out_ as it goes. It counts the value-stack
// depth and the work bytes that the compiled expression records at the end.
class ExprCompiler {
 public:
  ExprCompiler(std::string_view text, std::shared_ptr<FieldSource> source, CompiledExpr& out)
      : text_(text), lex_(text), owner_(std::move(source)), source_(owner_.get()), out_(out) {}

  bool Compile() {
    out_.text_ = std::string(text_);
    Operand result;
    if (!ParseOr(result)) return false;
    // A complete expression followed by more tokens, such as "a b", is a syntax error.
    if (lex_.Next().kind != Tok::kEnd) return SyntaxError();
    out_.type_ = result.type;
    out_.decimals_ = IsNum(result.type) ? result.decimals : 0;
    switch (result.type) {
      case 'C':
        // Computed text has length 0; only a bare field reference keeps its width.
        out_.length_ = result.plain_field ? result.length : 0;
        break;
      case 'N':
      case 'F':
        // A computed number gets decimals + 11, so a result with 2 decimals is 13 wide. A bare
        // numeric field keeps its own width.
        out_.length_ = result.plain_field ? result.length : result.decimals + 11;
        break;
      case 'D':
        out_.length_ = 8;
        break;
      case 'L':
        out_.length_ = 1;
        break;
      default:
        out_.length_ = result.length;
        break;
    }
    out_.work_bytes_ = work_bytes_;
    out_.code_.max_stack = max_stack_;
    // The field source passes to the compiled expression only when compiling succeeds.
    out_.source_ = std::move(owner_);
    return true;
  }

 private:
  // ---- Errors --------------------------------------------------------------
  // The text around where the parse stopped, e.g. CR LF "[keywords+]" CR LF.
  std::string Excerpt() const {
    const std::size_t stop = std::min(lex_.Position(), text_.size());
    // The excerpt is at most 51 characters and ends at the stop. With a stop at 80, characters
    // 29..79 are shown as "[...", text, then "...]" if more text follows.
    const std::size_t start = stop > 50 ? stop - 51 : 0;
    std::string e = "\r\n";
    e += start > 0 ? "[..." : "[";
    e += text_.substr(start, 51);
    e += start + 51 < text_.size() ? "...]" : "]";
    return e + "\r\n";
  }
  bool Fail(const std::string& what) {
    // Only the first failure is raised; the failures met while the recursion unwinds just return
    // false.
    if (!failed_) RaiseError(kExprSyntaxCode, "Error in expression : " + what + Excerpt() + " [AssignExpr]");
    failed_ = true;
    return false;
  }
  bool SyntaxError() { return Fail("Syntax error"); }
  bool Mismatch(const std::string& op) { return Fail("PARSER:Type mismatch in expression \"" + op + "\""); }
  bool FnMismatch(const char* name) {
    return Fail(std::string("PARSER:Type mismatch in function \"") + name + "\"");
  }

  // ---- Code ----------------------------------------------------------------
  // Appends an operation that takes `pops` values and leaves `pushes`.
  bool Emit(ExprOp op, int pops, int pushes, std::int32_t arg = 0, std::int32_t arg2 = 0) {
    if (out_.code_.instrs.size() >= kMaxInstrs) {
      if (!failed_) RaiseError(354, "Working pool overflow [PARSER/Allocate]");
      failed_ = true;
      return false;
    }
    out_.code_.instrs.push_back(ExprInstr{op, arg, arg2});
    // The running depth, with its maximum stored in max_stack, lets the evaluator size its value
    // stack before it runs.
    stack_ += pushes - pops;
    max_stack_ = std::max(max_stack_, stack_);
    return true;
  }
  std::int32_t Here() const { return static_cast<std::int32_t>(out_.code_.instrs.size()); }

  // Counts nesting; the guard fails the parse beyond kExprMaxDepth levels.
  struct Depth {
    // ParseUnary opens each guard, and every nested level passes through it: unary chains, and
    // parentheses via ParsePrimary, ParseOr and back down.
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
  };
  bool TooDeep() {
    if (depth_ <= kExprMaxDepth) return false;
    Fail("Parser_stack_overflow");
    return true;
  }
  // The operator as written ("#" or "<>", "^" or "**").
  std::string Written(const Token& t) const { return std::string(text_.substr(t.start, t.end - t.start)); }

  // ---- Grammar -------------------------------------------------------------
  bool ParseOr(Operand& a) {
    if (!ParseAnd(a)) return false;
    // The loop makes the operators left-associative. The result becomes a plain logical, so the
    // next .OR. checks it like any other 'L'.
    while (lex_.Peek().kind == Tok::kOr) {
      lex_.Next();
      Operand b;
      if (!ParseAnd(b)) return false;
      if (a.type != 'L' || b.type != 'L') return Mismatch(".OR.");
      if (!Emit(ExprOp::kOr, 2, 1)) return false;
      a = Logical();
    }
    return true;
  }

  bool ParseAnd(Operand& a) {
    if (!ParseRelation(a)) return false;
    while (lex_.Peek().kind == Tok::kAnd) {
      lex_.Next();
      Operand b;
      if (!ParseRelation(b)) return false;
      if (a.type != 'L' || b.type != 'L') return Mismatch(".AND.");
      if (!Emit(ExprOp::kAnd, 2, 1)) return false;
      a = Logical();
    }
    return true;
  }

  bool ParseRelation(Operand& a) {
    if (!ParseSum(a)) return false;
    for (;;) {
      const Tok kind = lex_.Peek().kind;
      ExprRelation rel = ExprRelation::kEq;
      switch (kind) {
        case Tok::kEq:
          rel = ExprRelation::kEq;
          break;
        case Tok::kExactEq:
          rel = ExprRelation::kExactEq;
          break;
        case Tok::kNe:
          rel = ExprRelation::kNe;
          break;
        case Tok::kLt:
          rel = ExprRelation::kLt;
          break;
        case Tok::kLe:
          rel = ExprRelation::kLe;
          break;
        case Tok::kGt:
          rel = ExprRelation::kGt;
          break;
        case Tok::kGe:
          rel = ExprRelation::kGe;
          break;
        case Tok::kDollar:
          break;
        default:
          return true;
      }
      // The operator is taken as written, so a mismatch message shows "#" or "<>" as the user
      // typed it.
      const std::string op = Written(lex_.Next());
      Operand b;
      if (!ParseSum(b)) return false;
      if (kind == Tok::kDollar) {
        if (a.type != 'C' || b.type != 'C') return Mismatch(op);
        if (!Emit(ExprOp::kContains, 2, 1)) return false;
      } else {
        // N and F compare as numbers; otherwise both sides must share a type. A memo never
        // compares, and logicals allow only =, == and # or <>. For example, "d1 < d2" compiles
        // with kind 'D'.
        char k = IsNum(a.type) && IsNum(b.type) ? 'N' : a.type == b.type ? a.type : '?';
        const bool ordered =
            rel != ExprRelation::kEq && rel != ExprRelation::kExactEq && rel != ExprRelation::kNe;
        if (k == '?' || k == 'M' || (k == 'L' && ordered)) return Mismatch(op);
        if (!Emit(ExprOp::kCompare, 2, 1, static_cast<int>(rel), k)) return false;
      }
      // The comparison leaves a logical, so "a = b = c" then needs c to be logical and the
      // relation to be an equality.
      a = Logical();
    }
  }

  bool ParseSum(Operand& a) {
    if (!ParseProduct(a)) return false;
    for (;;) {
      const Tok kind = lex_.Peek().kind;
      if (kind != Tok::kPlus && kind != Tok::kMinus) return true;
      lex_.Next();
      const bool plus = kind == Tok::kPlus;
      const std::string op = plus ? "+" : "-";
      Operand b;
      if (!ParseProduct(b)) return false;
      Operand r;
      ExprOp code;
      if (IsNum(a.type) && IsNum(b.type)) {
        code = plus ? ExprOp::kAdd : ExprOp::kSub;
        // Sums keep the larger decimal count: 1.5 + 2.25 has 2.
        r = Number(NumType(a, b), std::max(a.decimals, b.decimals));
      } else if (a.type == 'C' && b.type == 'C') {
        // For text, "-" uses the trimming concatenation; any other mixed pairing falls through to
        // a mismatch.
        code = plus ? ExprOp::kConcat : ExprOp::kConcatTrim;
        r.type = 'C';
      } else if (a.type == 'D' && IsNum(b.type)) {
        code = plus ? ExprOp::kDateAddNum : ExprOp::kDateSubNum;
        r.type = 'D';
      } else if (plus && IsNum(a.type) && b.type == 'D') {
        code = ExprOp::kNumAddDate;
        r.type = 'D';
      } else if (!plus && a.type == 'D' && b.type == 'D') {
        code = ExprOp::kDateSubDate;
        // The difference of two dates is a whole number of days, with 0 decimals.
        r = Number('N', 0);
      } else {
        return Mismatch(op);
      }
      if (!Emit(code, 2, 1)) return false;
      a = r;
    }
  }

  bool ParseProduct(Operand& a) {
    if (!ParsePower(a)) return false;
    for (;;) {
      const Tok kind = lex_.Peek().kind;
      if (kind != Tok::kStar && kind != Tok::kSlash) return true;
      lex_.Next();
      Operand b;
      if (!ParsePower(b)) return false;
      const bool mul = kind == Tok::kStar;
      if (!IsNum(a.type) || !IsNum(b.type)) return Mismatch(mul ? "*" : "/");
      if (!Emit(mul ? ExprOp::kMul : ExprOp::kDiv, 2, 1)) return false;
      // Products add the decimal counts, capped at 15, so 1.5 * 2.25 has 3. Quotients take the
      // larger count but at least 2, so 1 / 3 has 2.
      const int dec = mul ? std::min(a.decimals + b.decimals, 15) : std::max({a.decimals, b.decimals, 2});
      a = Number(NumType(a, b), dec);
    }
  }

  bool ParsePower(Operand& a) {
    if (!ParseUnary(a)) return false;
    while (lex_.Peek().kind == Tok::kPower) {
      const std::string op = Written(lex_.Next());
      Operand b;
      if (!ParseUnary(b)) return false;
      if (!IsNum(a.type) || !IsNum(b.type)) return Mismatch(op);
      if (!Emit(ExprOp::kPow, 2, 1)) return false;
      // Powers, like quotients, have at least 2 decimals.
      a = Number(NumType(a, b), std::max({a.decimals, b.decimals, 2}));
    }
    return true;
  }

  bool ParseUnary(Operand& a) {
    Depth guard(depth_);
    if (TooDeep()) return false;
    const Tok kind = lex_.Peek().kind;
    // A unary plus emits nothing; it only checks that its operand is numeric.
    if (kind == Tok::kMinus || kind == Tok::kPlus || kind == Tok::kNot) {
      lex_.Next();
      if (!ParseUnary(a)) return false;
      if (kind == Tok::kNot) {
        if (a.type != 'L') return Mismatch(".NOT.");
        if (!Emit(ExprOp::kNot, 1, 1)) return false;
        a = Logical();
        return true;
      }
      if (!IsNum(a.type)) return Mismatch(kind == Tok::kMinus ? "-" : "+");
      if (kind == Tok::kMinus) {
        if (!Emit(ExprOp::kNegate, 1, 1)) return false;
        // Negation keeps the constant flag and flips the value, so ROUND(x, -1) still counts as a
        // literal; its clamp then gives 0 decimals.
        const double v = -a.value;
        a = Number(a.type, a.decimals, a.constant);
        a.value = v;
      }
      return true;
    }
    return ParsePrimary(a);
  }

  bool ParsePrimary(Operand& a) {
    Token t = lex_.Next();
    switch (t.kind) {
      case Tok::kNumber:
        out_.code_.numbers.push_back(t.number);
        a = Number('N', t.decimals, true);
        a.value = t.number;
        // The instruction's argument is the index of the literal just added to the numbers pool;
        // texts below work the same way.
        return Emit(ExprOp::kNumber, 0, 1, static_cast<int>(out_.code_.numbers.size() - 1));
      case Tok::kString:
        out_.code_.texts.push_back(std::move(t.text));
        a = Operand{};
        a.type = 'C';
        return Emit(ExprOp::kText, 0, 1, static_cast<int>(out_.code_.texts.size() - 1));
      case Tok::kTrue:
      case Tok::kFalse:
        a = Logical();
        // The argument is 1 for .T. and 0 for .F.
        return Emit(ExprOp::kLogical, 0, 1, t.kind == Tok::kTrue);
      case Tok::kLParen:
        if (!ParseOr(a)) return false;
        if (lex_.Next().kind != Tok::kRParen) return SyntaxError();
        a.plain_field = false;
        return true;
      case Tok::kName:
        return ParseName(t, a);
      default:
        return SyntaxError();
    }
  }

  bool ParseName(const Token& t, Operand& a) {
    // An aliased name is always a field. An unaliased name without "(" is tried as a field first,
    // so a field hides a function with no required arguments.
    const bool call = t.alias.empty() && lex_.Peek().kind == Tok::kLParen;
    if (!call) {
      ExprField field;
      if (source_ != nullptr && source_->FindField(t.alias, t.text, field)) return PushField(field, a);
      if (!t.alias.empty()) return SyntaxError();
    }
    const ExprFunction* fn = FindExprFunction(t.text);
    // A name that is neither a field nor a function, or a function that needs arguments but is
    // written without "(", is a syntax error.
    if (fn == nullptr || (!call && fn->min_args > 0)) return SyntaxError();
    return ParseCall(*fn, call, a);
  }

  bool PushField(const ExprField& field, Operand& a) {
    a = Operand{};
    a.type = field.type;
    // Each character field adds its length plus one to the work bytes the evaluator must provide.
    a.length = std::clamp(field.length, 0, 65535);
    a.plain_field = true;
    switch (field.type) {
      case 'C':
        work_bytes_ += a.length + 1;
        break;
      case 'N':
      case 'F':
        a.decimals = std::clamp(field.decimals, 0, 15);
        break;
      case 'D':
        a.length = 8;
        break;
      case 'L':
        a.length = 1;
        break;
      case 'M':
        break;
      default:
        if (!failed_) {
          RaiseError(356, "Unknown data type (none of \"C\",\"N\",\"F\",\"L\",\"D\"or\"M\") [PARSER/PushSD]");
        }
        failed_ = true;
        return false;
    }
    out_.code_.fields.push_back(field);
    // The stored copy takes the adjusted length: clamped to 0..65535, or forced to 8 for dates and
    // 1 for logicals.
    out_.code_.fields.back().length = a.length;
    return Emit(ExprOp::kField, 0, 1, static_cast<int>(out_.code_.fields.size() - 1));
  }

  bool ParseCall(const ExprFunction& fn, bool call, Operand& a) {
    std::vector<Operand> args;
    std::vector<std::int32_t> jumps;  // IIF: the jumps to patch
    if (call) {
      lex_.Next();  // "("
      if (lex_.Peek().kind == Tok::kRParen) {
        lex_.Next();
      } else {
        for (;;) {
          // An extra argument is refused before it is parsed, so too many arguments stop at the
          // first surplus one.
          if (static_cast<int>(args.size()) >= fn.max_args) return SyntaxError();
          Operand arg;
          // Before IIF's second branch the first branch's value is taken off the count, since only
          // one branch runs and the two together leave a single value.
          if (fn.id == ExprFn::kIif && args.size() == 2) --stack_;  // only one branch runs
          if (!ParseOr(arg)) return false;
          args.push_back(arg);
          if (fn.id == ExprFn::kIif && args.size() < 3) {
            // cond: JumpIfFalse to the second branch; first branch: Jump past it.
            if (args.size() == 1 && arg.type != 'L') return FnMismatch(fn.name);
            jumps.push_back(Here());
            // After the condition this is a JumpIfFalse, which pops the condition. After the first
            // branch it is a Jump, which pops nothing. Both targets are patched once the call is
            // parsed.
            if (!Emit(args.size() == 1 ? ExprOp::kJumpIfFalse : ExprOp::kJump, args.size() == 1 ? 1 : 0, 0)) {
              return false;
            }
          }
          const Tok next = lex_.Next().kind;
          if (next == Tok::kRParen) break;
          if (next != Tok::kComma) return SyntaxError();
        }
      }
    }
    const int n = static_cast<int>(args.size());
    if (n < fn.min_args || n > fn.max_args) return SyntaxError();
    // Argument types.
    char x = 0;  // the kind the X arguments share
    // All 'X' arguments must share one kind, 'C', 'N' or 'D' ('L' only for IIF), and N and F count
    // as one kind. The first 'X' argument sets the kind.
    for (int i = 0; i < n; ++i) {
      const char want = fn.args[i];
      const char have = args[i].type;
      bool ok;
      if (want == 'N') {
        ok = IsNum(have);
      } else if (want == 'X') {
        const char kind = IsNum(have) ? 'N' : have;
        ok = kind == 'C' || kind == 'N' || kind == 'D' || (fn.id == ExprFn::kIif && kind == 'L');
        if (ok && x != 0) ok = kind == x;
        x = kind;
      } else {
        ok = have == want;
      }
      if (!ok) return FnMismatch(fn.name);
    }
    work_bytes_ += fn.work_bytes;
    if (fn.id == ExprFn::kIif) {
      // For cond at 0, JumpIfFalse at 1, a at 2, Jump at 3 and b at 4, the JumpIfFalse gets 4 and
      // the Jump gets 5, the end. IIF emits no call of its own.
      out_.code_.instrs[jumps[0]].arg = jumps[1] + 1;
      out_.code_.instrs[jumps[1]].arg = Here();
    } else if (!Emit(ExprOp::kCall, n, 1, static_cast<int>(fn.id), n)) {
      return false;
    }
    // The result.
    a = Operand{};
    a.type = fn.result;
    // An 'X' result takes its type from the last argument, made 'F' if either of the last two is
    // 'F', and the larger of their decimal counts.
    if (fn.result == 'X') {
      const Operand& p = args[n - 1];
      const Operand& q = args[n - 2];
      a.type = IsNum(p.type) ? NumType(p, q) : p.type;
      a.decimals = std::max(p.decimals, q.decimals);
    } else if (fn.result == 'N') {
      a.decimals = ResultDecimals(fn.id, args);
    }
    return true;
  }

  // ABS keeps its argument's decimals and MOD takes the larger count. ROUND uses a literal digit
  // count clamped to 0..15, or else the first argument's count. VAL gives 2, and every other
  // numeric function gives 0.
  static int ResultDecimals(ExprFn id, const std::vector<Operand>& args) {
    switch (id) {
      case ExprFn::kAbs:
        return args[0].decimals;
      case ExprFn::kMod:
        return std::max(args[0].decimals, args[1].decimals);
      case ExprFn::kRound:
        if (args[1].constant) return std::clamp(exprval::ToInt(args[1].value), 0, 15);
        return args[0].decimals;
      case ExprFn::kVal:
        return 2;
      default:
        return 0;
    }
  }

  static Operand Logical() {
    Operand o;
    o.type = 'L';
    o.length = 1;
    return o;
  }
  static Operand Number(char type, int decimals, bool constant = false) {
    Operand o;
    o.type = type;
    o.decimals = decimals;
    o.constant = constant;
    return o;
  }

  std::string_view text_;
  Lexer lex_;
  std::shared_ptr<FieldSource> owner_;
  // This raw pointer stays usable after owner_ moves into the result, because the compiled
  // expression then holds the source.
  FieldSource* source_;
  CompiledExpr& out_;
  int depth_ = 0;
  int stack_ = 0;
  int max_stack_ = 0;
  int work_bytes_ = 0;
  bool failed_ = false;
};

// The compiler writes into `out` as it parses, so a failed compile can leave it partly filled;
// callers must check the return value.
bool CompileExpr(std::string_view text, std::shared_ptr<FieldSource> source, CompiledExpr& out) {
  ExprCompiler compiler(text, std::move(source), out);
  return compiler.Compile();
}

}  // namespace tv
