// The field buffer: a typed copy of the current record, and the encodings of
// field values inside a record.
//
// Field buffer layout (one slot per field, in table order):
//   OFFSET  SIZE          CONTENT
//   0       1             1 when the record is marked deleted, else 0
//   then per field:
//     C     1 + length    length byte, then up to `length` characters
//     D     1 + length+2  length byte, then the date text in the current style
//     N, F  8             double, when the field has decimals
//     N, F  4             signed 32-bit integer, without decimals
//     M     4             signed 32-bit block number (0 = no memo)
//     L     1             1 for true, 0 for false
// Integers and doubles are stored in the machine's byte order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/dbf_file.h"

namespace tv {

struct WorkArea;

// Assigns each field its buffer offset; returns the buffer size.
std::size_t LayoutFieldBuffer(TableInfo& info);
std::size_t FieldSlotSize(const FieldInfo& f);

// Record buffer -> field buffer, and back. A field whose typed value the caller
// left as read keeps its stored bytes (unless they are blank), so values that
// the typed copy cannot hold exactly survive a rewrite of the record.
void RecordToFieldBuffer(WorkArea& area);
void FieldBufferToRecord(WorkArea& area);

// Numeric text of exactly `length` characters, right-aligned, with `decimals`
// digits after the point; a value too wide (or not finite) fills it with "*".
std::string EncodeNumber(double value, int length, int decimals);
// The value of a numeric field's text; blanks (or anything that is no number)
// read as 0.
double DecodeNumber(std::string_view text);
// "T", "t", "Y", "y" are true.
inline bool DecodeLogical(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Typed access to the current area's field buffer (field numbers 1-based; a bad
// number raises code 220 and reads as empty/0).
std::string GetFieldText(int field);                  // C: as stored; D: date text; N/F/L/M: formatted
bool SetFieldText(int field, std::string_view text);  // C (cut to length), D (date text)
double GetFieldNumber(int field);
bool SetFieldNumber(int field, double value);  // N, F, M
bool GetFieldBool(int field);
bool SetFieldBool(int field, bool value);

}  // namespace tv
