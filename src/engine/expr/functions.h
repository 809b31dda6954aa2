// The function table of the expression language and the functions' work.
//
// A name may be written in full or cut down to its first four letters
// (SUBS, SUBST and SUBSTR are all SUBSTR). Each function adds its work bytes
// to the character work space of the expression that calls it.
#pragma once

#include <string>

#include "expr/expr.h"

namespace tv {

enum class ExprFn {
  kAbs,
  kAsc,
  kAt,
  kCdow,
  kChr,
  kCmonth,
  kCtod,
  kDate,
  kDay,
  kDeleted,
  kDow,
  kDtoc,
  kDtos,
  kIif,
  kInt,
  kLeft,
  kLen,
  kLower,
  kLtrim,
  kMax,
  kMin,
  kMod,
  kMonth,
  kRecno,
  kReplicate,
  kRight,
  kRound,
  kRtrim,
  kSoundex,
  kSpace,
  kStr,
  kStuff,
  kSubstr,
  kTrim,
  kUpper,
  kVal,
  kYear,
};

struct ExprFunction {
  const char* name;
  ExprFn id;
  int min_args;
  int max_args;
  // One letter per argument: C text, N number (N or F), D date, L logical,
  // X text, number or date (the same kind where several are X).
  const char* args;
  // C, N, D, L; X for the type of the X arguments.
  char result;
  int work_bytes;
};

// The function a name (upper case) stands for, or nullptr.
const ExprFunction* FindExprFunction(const std::string& name);
// The table entry of a function.
const ExprFunction& ExprFunctionOf(ExprFn id);

// Text results of REPLICATE, SPACE and STR must fit their work space.
constexpr int kExprFnMaxText = 255;

// Runs a function on its evaluated arguments. False, with the error recorded,
// when the result does not fit its work space. IIF never comes here.
bool CallExprFunction(ExprFn id, ExprValue* args, int count, FieldSource* source, ExprValue& out);

// The date functions (expr/date_functions.cpp).
bool CallDateFunction(ExprFn id, ExprValue* args, int count, ExprValue& out);

}  // namespace tv
