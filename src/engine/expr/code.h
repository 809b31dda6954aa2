// The compiled form of an expression: a list of operations for a stack
// machine, with the constants and fields they refer to.
//
// Operands are pushed in the order they are written and every operator takes
// its operands from the top of the stack, so "a+b*c" is
//   Field a, Field b, Field c, Mul, Add.
// IIF is the only construct that jumps:
//   cond, JumpIfFalse L1, a, Jump L2, L1: b, L2:
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expr/field_source.h"

namespace tv {

enum class ExprOp : std::uint8_t {
  kNumber,       // push numbers[arg] (type N)
  kText,         // push texts[arg]
  kLogical,      // push arg != 0
  kField,        // push fields[arg] on the current record
  kNegate,       // N -> N
  kNot,          // L -> L
  kAdd,          // N N -> N
  kSub,          // N N -> N
  kMul,          // N N -> N
  kDiv,          // N N -> N
  kPow,          // N N -> N
  kConcat,       // C C -> C  ("+")
  kConcatTrim,   // C C -> C  ("-": the left side's trailing blanks move to the end)
  kDateAddNum,   // D N -> D
  kNumAddDate,   // N D -> D
  kDateSubNum,   // D N -> D
  kDateSubDate,  // D D -> N
  kCompare,      // x x -> L; arg is the relation, arg2 the operand kind ('C','N','D','L')
  kContains,     // C C -> L ("$")
  kAnd,          // L L -> L
  kOr,           // L L -> L
  kCall,         // arg is the function, arg2 the number of arguments
  kJumpIfFalse,  // L -> ; jumps to arg when false
  kJump,         // jumps to arg
};

enum class ExprRelation : std::uint8_t { kEq, kExactEq, kNe, kLt, kLe, kGt, kGe };

struct ExprInstr {
  ExprOp op;
  std::int32_t arg = 0;
  std::int32_t arg2 = 0;
};

struct ExprCode {
  std::vector<ExprInstr> instrs;
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::vector<ExprField> fields;
  int max_stack = 0;  // deepest value stack the code needs
};

}  // namespace tv
