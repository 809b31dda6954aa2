// Field values inside a record, and the typed field buffer.
//
// Record bytes of one field (at its offset, `length` bytes):
//   TYPE  CONTENT
//   C     text, left-aligned, blank padded
//   N, F  decimal text right-aligned; "*" x length when too wide; blanks = 0
//   L     "T" / "F" written; "T" "t" "Y" "y" read as true
//   D     "YYYYMMDD" or 8 blanks
//   M     first memo block as decimal text right-aligned in 10; blanks/0 = none
// (The field buffer layout is drawn in fieldbuf.h.)
#include "dbf/fieldbuf.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbf/workarea.h"
#include "engine.h"
#include "errors/errors.h"
#include "util/dates.h"

namespace tv {

namespace {

bool IsIntegerSlot(const FieldInfo& f) {
  return f.type == 'M' || ((f.type == 'N' || f.type == 'F') && f.decimals == 0);
}
bool IsDoubleSlot(const FieldInfo& f) {
  return (f.type == 'N' || f.type == 'F') && f.decimals > 0;
}

std::int32_t ClampToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::llround(v));
}

bool AllBlank(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

// The date text of a date field's 8 bytes, as DateFromDToS gives it. Most
// records of a table hold the same date (very often none), so the last text
// is kept with the bytes and the date settings it was made with.
std::string DateText(std::string_view yyyymmdd) {
  // Each thread keeps its own single-entry cache, keyed by the raw bytes and by both date
  // settings, so changing the style or the century setting rebuilds the text even for the same
  // bytes.
  struct Last {
    std::string raw;
    int style = -1;
    bool century = false;
    std::string text;
  };
  static thread_local Last last;
  const DateSettings& settings = Eng().dates;
  if (last.style != settings.style || last.century != settings.century || last.raw != yyyymmdd) {
    last.raw.assign(yyyymmdd);
    last.style = settings.style;
    last.century = settings.century;
    last.text = DateFromDToS(yyyymmdd);
  }
  return last.text;
}

// Writes the typed slot of field `f` from the raw record bytes.
void RawToSlot(const FieldInfo& f, const unsigned char* raw, unsigned char* slot) {
  std::string_view text(reinterpret_cast<const char*>(raw), f.length);
  switch (f.type) {
    case 'C':
      slot[0] = f.length;
      std::memcpy(slot + 1, raw, f.length);
      break;
    case 'D': {
      // Fields shorter than 8 bytes give empty text; the copy is capped at length+2 characters,
      // which is what the slot's 3+length bytes hold after the length byte.
      std::string date = f.length >= 8 ? DateText(text.substr(0, 8)) : std::string();
      std::size_t n = std::min<std::size_t>(date.size(), static_cast<std::size_t>(f.length) + 2);
      slot[0] = static_cast<unsigned char>(n);
      std::memcpy(slot + 1, date.data(), n);
      break;
    }
    case 'L':
      slot[0] = f.length > 0 && DecodeLogical(static_cast<char>(raw[0])) ? 1 : 0;
      break;
    default:
      // N, F and M land here; M always takes the integer slot, so its right-aligned block-number
      // text is parsed and clamped like any whole number.
      if (IsDoubleSlot(f)) {
        double v = DecodeNumber(text);
        std::memcpy(slot, &v, sizeof v);
      } else {
        std::int32_t v = ClampToInt32(DecodeNumber(text));
        std::memcpy(slot, &v, sizeof v);
      }
  }
}

// Writes the raw record bytes of field `f` from its typed slot.
void SlotToRaw(const FieldInfo& f, const unsigned char* slot, unsigned char* raw) {
  std::string text;
  switch (f.type) {
    case 'C':
      // The length byte may say more than the field holds, so at most `length` characters are
      // taken.
      text.assign(reinterpret_cast<const char*>(slot + 1), std::min<int>(slot[0], f.length));
      break;
    case 'D': {
      std::string_view date(reinterpret_cast<const char*>(slot + 1), std::min<int>(slot[0], f.length + 2));
      text = DToS(date);
      break;
    }
    case 'L':
      text.assign(1, slot[0] ? 'T' : 'F');
      break;
    default:
      if (IsDoubleSlot(f)) {
        double v;
        std::memcpy(&v, slot, sizeof v);
        text = EncodeNumber(v, f.length, f.decimals);
      } else {
        std::int32_t v;
        std::memcpy(&v, slot, sizeof v);
        text = EncodeNumber(v, f.length, 0);
      }
  }
  // Text longer than the field is cut and shorter text is blank padded, so every byte of the field
  // is rewritten.
  if (text.size() > f.length) text.resize(f.length);
  std::memset(raw, ' ', f.length);
  std::memcpy(raw, text.data(), text.size());
}

// Checks both the open table (215) and the field number range 1..FieldCount (220); on either error
// the public accessors return empty text, 0 or false.
WorkArea* AreaForField(int field, const char* op) {
  WorkArea* area = CurrentTable();
  if (!area) {
    RaiseError(215,
               std::string("No database in use [") + op + "]  WorkArea = " + std::to_string(CurrentArea()));
    return nullptr;
  }
  if (field < 1 || field > area->info.FieldCount()) {
    RaiseError(220, std::string("Invalid field number. [") + op + "(" + std::to_string(field) + ")]");
    return nullptr;
  }
  return area;
}

}  // namespace

std::size_t FieldSlotSize(const FieldInfo& f) {
  switch (f.type) {
    case 'C':
      return 1u + f.length;
    case 'D':
      return 3u + f.length;
    case 'L':
      return 1;
    default:
      return IsDoubleSlot(f) ? 8 : 4;
  }
}

// Byte 0 holds the deletion flag, so the first slot starts at 1. For C(10), N(5,2), L the offsets
// are 1, 12 and 20, and the size is 21.
std::size_t LayoutFieldBuffer(TableInfo& info) {
  std::size_t size = 1;
  for (FieldInfo& f : info.fields) {
    f.buffer_offset = static_cast<std::uint32_t>(size);
    size += FieldSlotSize(f);
  }
  return size;
}

void RecordToFieldBuffer(WorkArea& area) {
  if (!area.field_buffer) return;
  area.field_buffer[0] = area.record[0] == '*' ? 1 : 0;
  for (const FieldInfo& f : area.info.fields)
    RawToSlot(f, area.record.data() + f.offset, area.field_buffer + f.buffer_offset);
}

void FieldBufferToRecord(WorkArea& area) {
  if (!area.field_buffer) return;
  area.record[0] = area.field_buffer[0] ? '*' : ' ';
  // The largest slot is a 255-byte date field's 258 bytes, so 512 bytes hold any field's slot.
  unsigned char as_read[512];
  for (const FieldInfo& f : area.info.fields) {
    unsigned char* raw = area.record.data() + f.offset;
    const unsigned char* slot = area.field_buffer + f.buffer_offset;
    std::size_t n = FieldSlotSize(f);
    // The stored bytes are decoded again and compared with the caller's slot, so an untouched
    // value keeps its bytes. For example, an N field without decimals holding 3000000000 reads
    // clamped to 2147483647, and a rewrite would otherwise store the clamped number.
    RawToSlot(f, raw, as_read);
    // Text and date slots hold a length byte and that many characters; the
    // bytes after them are leftovers and take no part in the comparison.
    const bool counted = f.type == 'C' || f.type == 'D';
    const bool same = counted ? as_read[0] == slot[0] && std::memcmp(as_read + 1, slot + 1, slot[0]) == 0
                              : std::memcmp(as_read, slot, n) == 0;
    // Blank fields are rewritten even when unchanged, so a blank N(5,0) becomes "    0" and a
    // blank L becomes "F".
    if (same && !AllBlank(raw, f.length)) continue;
    SlotToRaw(f, slot, raw);
  }
}

// Non-finite values or values of 1e300 and more produce stars, and decimals are capped at 60.
// Examples: 3.14159 with length 5 and 2 decimals gives " 3.14"; 123456 in length 5 needs 6
// characters and gives "*****".
std::string EncodeNumber(double value, int length, int decimals) {
  if (length <= 0) return std::string();
  char buf[400];
  std::to_chars_result r{};
  if (std::isfinite(value) && std::fabs(value) < 1e300) {
    if (decimals > 0)
      r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::min(decimals, 60));
    else
      r = std::to_chars(buf, buf + sizeof buf,
                        static_cast<long long>(std::llround(std::fabs(value) < 9e18 ? value : 0)));
  } else {
    r.ec = std::errc::value_too_large;
  }
  // When to_chars fails, n is set to the buffer's size, so any field shorter than that gets stars.
  std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : sizeof buf;
  // Without decimals the value must fit a long long; at 9e18 and beyond the result is stars rather
  // than the 0 formatted above.
  if (decimals <= 0 && !(std::fabs(value) < 9e18)) n = sizeof buf;
  if (n > static_cast<std::size_t>(length)) return std::string(length, '*');
  return std::string(length - n, ' ') + std::string(buf, n);
}

// Leading blanks and NUL bytes are skipped, and so is one '+', which from_chars does not accept.
// Parsing stops at the first character that is not part of a number, so "  -12.5" gives -12.5 and
// "12ab" gives 12. Empty text, unparseable text or a non-finite result gives 0.
double DecodeNumber(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == 0)) ++b;
  const char* first = text.data() + b;
  const char* last = text.data() + text.size();
  if (first < last && *first == '+') ++first;
  double v = 0;
  auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

std::string GetFieldText(int field) {
  WorkArea* area = AreaForField(field, "FieldGet");
  if (!area || !area->field_buffer) return std::string();
  const FieldInfo& f = area->info.fields[field - 1];
  const unsigned char* slot = area->field_buffer + f.buffer_offset;
  if (f.type == 'C' || f.type == 'D') return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
  if (f.type == 'L') return slot[0] ? "T" : "F";
  // Numeric and memo slots are formatted again at the field's own length, so a block number in a
  // 10-byte memo field comes back right-aligned in 10 characters.
  return EncodeNumber(GetFieldNumber(field), f.length, IsDoubleSlot(f) ? f.decimals : 0);
}

bool SetFieldText(int field, std::string_view text) {
  WorkArea* area = AreaForField(field, "FieldPut");
  if (!area || !area->field_buffer) return false;
  const FieldInfo& f = area->info.fields[field - 1];
  unsigned char* slot = area->field_buffer + f.buffer_offset;
  if (f.type == 'C' || f.type == 'D') {
    // The date text is stored as given, only cut to the slot's length+2 characters; it is checked
    // only when FieldBufferToRecord passes it to DToS.
    std::size_t cap = f.type == 'C' ? f.length : f.length + 2u;
    std::size_t n = std::min(text.size(), cap);
    slot[0] = static_cast<unsigned char>(n);
    std::memcpy(slot + 1, text.data(), n);
    return true;
  }
  // A logical field takes the truth of the text's first character; empty text is false.
  if (f.type == 'L') return SetFieldBool(field, !text.empty() && DecodeLogical(text[0]));
  return SetFieldNumber(field, DecodeNumber(text));
}

double GetFieldNumber(int field) {
  WorkArea* area = AreaForField(field, "FieldGet");
  if (!area || !area->field_buffer) return 0;
  const FieldInfo& f = area->info.fields[field - 1];
  const unsigned char* slot = area->field_buffer + f.buffer_offset;
  if (IsDoubleSlot(f)) {
    double v;
    std::memcpy(&v, slot, sizeof v);
    return v;
  }
  if (IsIntegerSlot(f)) {
    std::int32_t v;
    std::memcpy(&v, slot, sizeof v);
    return v;
  }
  if (f.type == 'L') return slot[0];
  // Only C and D fields get here: their text is parsed, so "  42" in a C field reads as 42.
  return DecodeNumber(GetFieldText(field));
}

bool SetFieldNumber(int field, double value) {
  WorkArea* area = AreaForField(field, "FieldPut");
  if (!area || !area->field_buffer) return false;
  const FieldInfo& f = area->info.fields[field - 1];
  unsigned char* slot = area->field_buffer + f.buffer_offset;
  if (IsDoubleSlot(f)) {
    std::memcpy(slot, &value, sizeof value);
  } else if (IsIntegerSlot(f)) {
    std::int32_t v = ClampToInt32(value);
    std::memcpy(slot, &v, sizeof v);
  } else if (f.type == 'L') {
    slot[0] = value != 0 ? 1 : 0;
  } else {
    // Text and date fields take no numbers; they must be set through SetFieldText.
    RaiseError(220, "Field is not numeric. [FieldPut(" + std::to_string(field) + ")]");
    return false;
  }
  return true;
}

bool GetFieldBool(int field) {
  WorkArea* area = AreaForField(field, "FieldGetBool");
  if (!area || !area->field_buffer) return false;
  const FieldInfo& f = area->info.fields[field - 1];
  if (f.type == 'L') return area->field_buffer[f.buffer_offset] != 0;
  std::string t = GetFieldText(field);
  // Fields that are not logical read true when their text starts with T, t, Y or y.
  return !t.empty() && DecodeLogical(t[0]);
}

bool SetFieldBool(int field, bool value) {
  WorkArea* area = AreaForField(field, "FieldPut");
  if (!area || !area->field_buffer) return false;
  const FieldInfo& f = area->info.fields[field - 1];
  // Fields that are not logical receive the one-letter text through SetFieldText, which applies
  // that field type's own rules.
  if (f.type != 'L') return SetFieldText(field, value ? "T" : "F");
  area->field_buffer[f.buffer_offset] = value ? 1 : 0;
  return true;
}

}  // namespace tv
