// The component's field objects, its typed record and the conversions of
// field values between text, numbers, logicals and dates.
//
// Typed record (one slot per table field, in field order):
//   FIELD KIND   TABLE TYPE             SLOT VALUE
//   kText        C (and anything else)  text: the stored characters
//   kDate        D                      number: days since 1899-12-30, 0 = empty
//   kFloat       N, F with decimals     number: the value
//   kInteger     N, F without decimals  integer: 32-bit value
//   kBoolean     L                      flag
//   kMemo        M                      integer: first memo block, 0 = no memo
// plus the deletion flag and the record number (the bookmark).
//
// Conversion failures throw DatasetError (component/dataset_error.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"

namespace tv {

enum class FieldKind { kText, kDate, kFloat, kInteger, kBoolean, kMemo };

// One field object: what the component knows of a table field.
struct TzField {
  std::string name;  // upper case, as in the table
  FieldKind kind = FieldKind::kText;
  char type = 'C';  // the table's type letter
  int size = 0;     // field length
  int decimals = 0;
  int number = 0;          // 1-based field number in the table
  bool read_only = false;  // setting it throws "Field '...' cannot be modified"
};

struct FieldSlot {
  std::string text;
  double number = 0;
  std::int32_t integer = 0;
  bool flag = false;
  bool changed = false;  // set during an edit, until the record is written or dropped
};

struct TypedRecord {
  bool deleted = false;
  std::vector<FieldSlot> slots;
  std::int32_t recno = 0;  // 0 when there is no current record

  void Clear(std::size_t field_count) {
    deleted = false;
    slots.assign(field_count, FieldSlot{});
    recno = 0;
  }
};

// The field object for a table field (sizes 0..20 accepted for numbers).
TzField MakeField(const FieldInfo& info, int number);

// ---- Reading values ---------------------------------------------------------
// The field as text (FieldGet), for every kind except memo:
//   integer, float  the value right-aligned in the field length
//   boolean         "T" or "F"
//   date            the date in the current date style; empty date -> the
//                   style's empty-date text
//   text            the stored text, trailing blanks removed, blank padded
//                   to the field length
std::string SlotText(const TzField& f, const FieldSlot& s);
// FieldGetBool / FieldGetInt. Text fields are read as text; kinds that have
// no such value throw "Cannot access field '...' as type Boolean/Integer".
bool SlotBool(const TzField& f, const FieldSlot& s);
std::int32_t SlotInt(const TzField& f, const FieldSlot& s);

// ---- Setting values ---------------------------------------------------------
// From text: text fields are cut to the length; numbers must be numbers;
// logicals take any leading part of "True" or "False" in either letter case;
// dates go through DateTextToDays. Memo fields are not handled here.
void SetSlotFromText(const TzField& f, FieldSlot& s, const std::string& text);
void SetSlotFromInt(const TzField& f, FieldSlot& s, std::int32_t value);
void SetSlotFromBool(const TzField& f, FieldSlot& s, bool value);

// ---- Dates --------------------------------------------------------------------
// Days since 1899-12-30 of a date, and back. DaysToDate gives false for a
// number that is no date of the years 1..9999.
double DateToDays(int year, int month, int day);
bool DaysToDate(double days, int& year, int& month, int& day);
// A day number as text in the current date style; with `full_year` the year
// always has four digits (whatever the century flag says). "" when the day
// number is no date.
std::string DaysToDateText(double days, bool full_year);
// Year, month and day as text in the current date style (digits not checked).
std::string ComposeDateText(int year, int month, int day, bool full_year);
// "YYYYMMDD" (the stored form of a date field) as a day number; 0 for blanks
// or anything that is no date.
double StoredDateToDays(const std::string& yyyymmdd);

}  // namespace tv
