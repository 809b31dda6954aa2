// How a compiled expression reaches the table it refers to.
//
// The compiler asks a FieldSource for the fields an expression names (by an
// optional alias and the field name); the evaluator asks it for the field's
// bytes on the current record. The work areas provide one (workarea_fields.h);
// tests and tools may provide their own.
#pragma once

#include <cstdint>
#include <string>

namespace tv {

// A field as the compiler sees it. `handle` belongs to the source.
struct ExprField {
  char type = 'C';  // C N F L D M, or whatever the table claims
  int length = 0;
  int decimals = 0;
  std::int64_t handle = 0;
};

class FieldSource {
 public:
  virtual ~FieldSource() = default;

  // Looks a field up. `alias` is empty for the source's own table; both
  // arrive upper-cased. False when there is no such table or field.
  virtual bool FindField(const std::string& alias, const std::string& name, ExprField& field) = 0;

  // The field's bytes on the current record of its table, in the program's
  // code page. False when that table has no current record (it is empty or
  // stands past its last record): the evaluator then uses blanks.
  virtual bool FieldBytes(const ExprField& field, std::string& bytes) = 0;

  // The current record number of the source's own table, and its deletion mark.
  virtual std::int32_t RecNo() = 0;
  virtual bool Deleted() = 0;
};

}  // namespace tv
