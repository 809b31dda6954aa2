// Where a tag's keys come from. The index layer never parses expressions: it
// asks a key source to compile a tag's key expression and FOR condition, and
// to evaluate them on a record. The expression unit provides the work-area
// implementation; tests and tools plug in their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tv {

// A key expression's value on the current record, before it becomes key bytes.
struct KeyValue {
  // C: the value's bytes, in the file's code page (translated to OEM when the
  //    table's language is OEM).
  // N, F: the value as decimal text with the decimals it carries ("12345", "-1.50").
  std::string text;
  int decimals = 0;  // N, F: the decimals the value carries
  // D: the Julian day number; an empty or invalid date is kEmptyDateKey (keys.h).
  double julian_day = 0;
};

// One compiled key expression.
class KeyExpr {
 public:
  virtual ~KeyExpr() = default;
  // The type of the expression's value: 'C', 'N', 'F', 'D', or another
  // character for a type that cannot be a key.
  virtual char Type() const = 0;
  // For 'C': the length of the value on the table's blank record.
  virtual int Length() const = 0;
  // Evaluates on the current record; false with the error channel set.
  virtual bool Evaluate(KeyValue& value) = 0;
};

// One compiled FOR condition.
class ForExpr {
 public:
  virtual ~ForExpr() = default;
  // Whether the current record passes; false return with the error channel set.
  virtual bool Passes(bool& passes) = 0;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // nullptr when the text does not parse (the parser records its own error).
  virtual std::unique_ptr<KeyExpr> CompileKey(const std::string& text) = 0;
  virtual std::unique_ptr<ForExpr> CompileFor(const std::string& text) = 0;
  // The table's record count.
  virtual std::uint32_t RecordCount() = 0;
  // Makes record `recno` (1-based) current for evaluation, deleted or not.
  virtual bool GoRecord(std::uint32_t recno) = 0;
};

}  // namespace tv
