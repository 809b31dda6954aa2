// Fuzzes the expression compiler and evaluator over an in-memory table with
// the entry table's fields.
//
// Input: the expression text, then optionally a 0x0A byte and the record's
// raw field bytes (laid out field after field, blank-padded). The first byte
// of that record part also picks the date style (low nibble) and whether the
// table stands on a record (bit 4). Every compiled expression is evaluated
// twice (the second time past the end), checked, and freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine.h"
#include "expr/expr.h"
#include "util/dates.h"

namespace {

struct Field {
  const char* name;
  char type;
  int length;
  int decimals;
};

const Field kFields[] = {{"PARENTID", 'N', 10, 0}, {"NODEID", 'N', 10, 0},   {"KEYWORDS", 'C', 60, 0},
                         {"IS_TIP", 'L', 1, 0},    {"IS_FOLDER", 'L', 1, 0}, {"FAVOURITE", 'C', 1, 0},
                         {"INFO", 'M', 10, 0},     {"FACCESS", 'D', 8, 0},   {"PRICE", 'F', 12, 3},
                         {"ODD", 'B', 3, 0}};

class FuzzSource : public tv::FieldSource {
 public:
  std::string record;  // all fields, back to back
  bool on_record = true;

  bool FindField(const std::string& alias, const std::string& name, tv::ExprField& field) override {
    if (!alias.empty() && alias != "TIPS") return false;
    int offset = 0;
    for (const Field& f : kFields) {
      if (name == f.name) {
        field = tv::ExprField{f.type, f.length, f.decimals, offset};
        return true;
      }
      offset += f.length;
    }
    return false;
  }
  bool FieldBytes(const tv::ExprField& field, std::string& bytes) override {
    if (!on_record) return false;
    const auto at = static_cast<std::size_t>(field.handle);
    if (at > record.size()) return false;
    bytes = record.substr(at, static_cast<std::size_t>(field.length));
    return true;
  }
  std::int32_t RecNo() override { return on_record ? 1 : 2; }
  bool Deleted() override { return false; }
};

void Check(const tv::CompiledExpr& e, const tv::ExprValue& v) {
  if (v.type != e.type()) std::abort();
  if (e.type() == 'C' && e.length() != 0 && v.text.size() != static_cast<std::size_t>(e.length()))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::ScopedEngine engine;
  tv::Eng().errors.SetReportAtOnce(false);
  tv::Eng().clock = [] { return tv::LocalTime{2026, 12, 9, 10, 0, 0}; };

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string text = input.substr(0, split);
  auto source = std::make_shared<FuzzSource>();
  source->record = std::string(120, ' ');
  if (split != std::string::npos && split + 1 < input.size()) {
    const unsigned char control = static_cast<unsigned char>(input[split + 1]);
    tv::SetDateStyle(control & 0x0F);
    if (control & 0x20) tv::SetCenturyOn();
    source->on_record = (control & 0x10) == 0;
    source->record = input.substr(split + 2);
    source->record.resize(120, ' ');
  }

  auto e = tv::AssignExpr(text, source);
  if (!e) {
    if (tv::Eng().errors.Code() == 0) std::abort();  // a failure must say why
    return 0;
  }
  tv::ExprValue v;
  if (tv::Evaluate(*e, v)) Check(*e, v);
  source->on_record = false;
  if (tv::Evaluate(*e, v)) Check(*e, v);
  (void)tv::CheckCondition(text, source);
  tv::FreeExpr(e);
  return 0;
}
