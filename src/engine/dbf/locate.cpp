// Locate and Continue: a search in physical order over all records (deleted
// ones included, index order ignored) that compares a field's stored bytes.
#include <algorithm>

#include "codepage/codepage.h"
#include "dbf/area_util.h"
#include "dbf/fieldbuf.h"
#include "engine.h"
#include "errors/errors.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

// Only ASCII a to z are folded, so NOCASE matches other code page letters only in the same case.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Without EXACT this is a prefix match: the stored text is cut to the length of the trimmed value,
// so value "SMI" matches stored "SMITH     ". EXACT trims both sides and compares them whole, so
// the same pair fails.
bool Matches(const WorkArea& area, std::string text) {
  std::string value = area.locate_value;
  if (area.locate_exact) {
    text = RTrim(text);
    value = RTrim(value);
  } else {
    value = RTrim(value);
    if (!area.locate_contained && text.size() > value.size()) text.resize(value.size());
  }
  if (area.locate_nocase) {
    text = UpperAscii(text);
    value = UpperAscii(value);
  }
  // CONTAINED skips the cut above and looks for the trimmed value anywhere in the stored text.
  if (area.locate_contained) return text.find(value) != std::string::npos;
  return text == value;
}

// Searches from record `from` on; lands on the match or at the end.
bool Search(WorkArea& area, std::int32_t from) {
  Engine& eng = Eng();
  const FieldInfo& f = area.info.fields[area.locate_field - 1];
  for (std::int32_t rec = std::max(from, 1); rec <= area.rec_count; ++rec) {
    bool hit = false;
    // Memo fields need the record read first, because TextLines takes only a field number and
    // works on the current record. Each line is searched for the value as a substring, whatever
    // EXACT or CONTAINED say.
    if (f.type == 'M') {
      if (!ReadRecord(area, rec)) return false;
      if (!area.memo) {
        RaiseError(1019, area.alias + " No Memo Field [Locate]");
        return false;
      }
      std::vector<std::string> lines;
      if (!area.memo->TextLines(area.locate_field, lines)) return false;
      std::string value = RTrim(area.locate_value);
      if (area.locate_nocase) value = UpperAscii(value);
      for (const std::string& line : lines) {
        if ((area.locate_nocase ? UpperAscii(line) : line).find(value) != std::string::npos) {
          hit = true;
          break;
        }
      }
    } else {
      // Peek returns an empty string on failure, so the error channel is checked instead of the
      // text.
      std::string text = Peek(area.locate_field, rec);
      if (eng.errors.Failed()) return false;
      hit = Matches(area, text);
    }
    if (hit) return Go(rec);
  }
  // No match leaves the area at EOF: GoBottom lands on the last visible record and Skip(1) moves
  // past it. If GoBottom already set EOF, the Skip is not made.
  if (!GoBottom()) return false;
  if (area.rec_count > 0 && !area.eof) Skip(1);
  return false;
}

}  // namespace

bool Locate(const std::string& field_spec, const std::string& value) {
  Engine& eng = Eng();
  eng.errors.ResetCode();
  WorkArea* area = RequireTable("Locate");
  if (!area) return false;
  std::string spec = UpperAscii(field_spec);
  std::vector<std::string> words;
  // Words are split at any byte up to 32. The first word is the field name and any later word a
  // flag; unknown words are ignored.
  for (std::size_t i = 0; i < spec.size();) {
    while (i < spec.size() && static_cast<unsigned char>(spec[i]) <= 32) ++i;
    std::size_t e = i;
    while (e < spec.size() && static_cast<unsigned char>(spec[e]) > 32) ++e;
    if (e > i) words.push_back(spec.substr(i, e - i));
    i = e;
  }
  if (words.empty()) {
    RaiseError(220, "No field name specified [Locate/Count/Sum]");
    return false;
  }
  int field = 0;
  for (int i = 0; i < area->info.FieldCount(); ++i) {
    if (area->info.fields[i].name == words[0]) field = i + 1;
    if (field) break;
  }
  if (field == 0) {
    RaiseError(220, "Unrecognized field name [Locate/Count/Sum(" + field_spec + ")]");
    return false;
  }
  area->locate_nocase = area->locate_exact = area->locate_contained = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "NOCASE") area->locate_nocase = true;
    if (words[i] == "EXACT") area->locate_exact = true;
    if (words[i] == "CONTAINED") area->locate_contained = true;
  }
  const FieldInfo& f = area->info.fields[field - 1];
  std::string text = value;
  // The value is put into the field's stored form so Matches can compare bytes. Dates go through
  // DToS, numbers are re-encoded to the field's length and decimals, and logicals become 'T' or
  // 'F'. Text becomes OEM because Peek returns bytes unconverted.
  switch (f.type) {
    case 'D':
      text = DToS(value);
      break;
    case 'N':
    case 'F':
      text = EncodeNumber(DecodeNumber(value), f.length, f.decimals);
      break;
    case 'L':
      text.assign(1, !value.empty() && DecodeLogical(value[0]) ? 'T' : 'F');
      break;
    default:
      if (area->oem) text = AnsiToOem(value);
  }
  area->locate_field = field;
  area->locate_value = text;
  area->has_locate = true;
  return Search(*area, 1);
}

bool Locate(const std::string& field_spec, double value) {
  return Locate(field_spec, EncodeNumber(value, 60, 20));
}

bool Continue() {
  Eng().errors.ResetCode();
  WorkArea* area = RequireTable("Continue");
  if (!area) return false;
  if (!area->has_locate) {
    RaiseError(220, "Call to CONTINUE not preceeded by call to LOCATE. [Continue]");
    return false;
  }
  // After a failed search rec_no is rec_count + 1, so a further Continue finds nothing and leaves
  // the area at EOF.
  return Search(*area, area->rec_no + 1);
}

}  // namespace tv
