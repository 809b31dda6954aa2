// Key expressions over the work areas: the field source that reads the
// fields of open tables, and compiling against the current table.
#pragma once

#include <memory>
#include <string_view>

#include "expr/expr.h"

namespace tv {

// The fields of the table open in one work area (its own table) and, through
// alias->field, of the tables open in the others. Values come from each
// table's record buffer, which already holds the program's code page.
class WorkAreaFields : public FieldSource {
 public:
  explicit WorkAreaFields(int area) : area_(area) {}

  bool FindField(const std::string& alias, const std::string& name, ExprField& field) override;
  bool FieldBytes(const ExprField& field, std::string& bytes) override;
  std::int32_t RecNo() override;
  bool Deleted() override;

  int area() const { return area_; }

 private:
  int area_;
};

// Compiles `text` against the table of the current work area.
std::unique_ptr<CompiledExpr> AssignExpr(std::string_view text);
// Checks a FOR condition against the table of the current work area.
int CheckCondition(std::string_view text);

}  // namespace tv
