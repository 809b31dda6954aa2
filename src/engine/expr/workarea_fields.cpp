/*
 * Connects compiled expressions to the tables open in the work areas. FindField turns an optional
 * alias and a field name into a handle that packs the area number and field index, and FieldBytes
 * later decodes that handle and copies the field out of the area's current record buffer. Every
 * area lookup goes through AreaAt, which rejects numbers outside 1..kWorkAreaCount. RecNo and
 * Deleted answer for the source's own area. The two free functions bind a new WorkAreaFields to
 * the area that is current when they are called.
 */
#include "expr/workarea_fields.h"

#include "dbf/workarea.h"
#include "engine.h"

namespace tv {

namespace {

// A handle is area * kPerArea + field index.
constexpr std::int64_t kPerArea = 1000;

WorkArea* AreaAt(std::int64_t number) {
  if (number < 1 || number > kWorkAreaCount) return nullptr;
  // slots is indexed by the area number itself, so index 0 is never reached here.
  return Eng().areas.slots[static_cast<std::size_t>(number)].get();
}

}  // namespace

bool WorkAreaFields::FindField(const std::string& alias, const std::string& name, ExprField& field) {
  // An empty alias means the source's own area; the number for any alias is checked by AreaAt.
  const int number = alias.empty() ? area_ : AreaOfAlias(alias);
  const WorkArea* area = AreaAt(number);
  if (area == nullptr) return false;
  const auto& fields = area->info.fields;
  // Only the first kPerArea fields can get a handle, since a larger index would spill into the
  // area part; field 7 of area 3 gives 3007.
  for (std::size_t i = 0; i < fields.size() && static_cast<std::int64_t>(i) < kPerArea; ++i) {
    if (fields[i].name == name) {
      field = ExprField{fields[i].type, fields[i].length, fields[i].decimals,
                        number * kPerArea + static_cast<std::int64_t>(i)};
      return true;
    }
  }
  return false;
}

bool WorkAreaFields::FieldBytes(const ExprField& field, std::string& bytes) {
  // Handle 3007 decodes to area 3 and field index 7.
  const WorkArea* area = AreaAt(field.handle / kPerArea);
  const auto index = static_cast<std::size_t>(field.handle % kPerArea);
  if (area == nullptr || index >= area->info.fields.size()) return false;
  // No bytes while the area stands on no record, such as record number 0 of an empty table.
  if (area->rec_no < 1 || area->rec_no > area->rec_count) return false;
  const FieldInfo& info = area->info.fields[index];
  const std::size_t end = static_cast<std::size_t>(info.offset) + info.length;
  // The copy happens only when the field lies wholly inside the record buffer.
  if (end > area->record.size()) return false;
  bytes.assign(reinterpret_cast<const char*>(area->record.data()) + info.offset, info.length);
  return true;
}

std::int32_t WorkAreaFields::RecNo() {
  const WorkArea* area = AreaAt(area_);
  return area != nullptr ? area->rec_no : 0;
}

bool WorkAreaFields::Deleted() {
  const WorkArea* area = AreaAt(area_);
  // A record counts as deleted only while the area stands on an existing record whose first byte
  // is '*'.
  return area != nullptr && area->rec_no >= 1 && area->rec_no <= area->rec_count && !area->record.empty() &&
         area->record[0] == '*';
}

std::unique_ptr<CompiledExpr> AssignExpr(std::string_view text) {
  // The source keeps this area number, so a later change of the current area does not move an
  // expression compiled here.
  return AssignExpr(text, std::make_shared<WorkAreaFields>(CurrentArea()));
}

int CheckCondition(std::string_view text) {
  return CheckCondition(text, std::make_shared<WorkAreaFields>(CurrentArea()));
}

}  // namespace tv
