/*
 * Turns the component's field-list lines into field definitions and creates a table from them.
 * ParseFieldList splits each line at its commas, trims the parts and skips type X lines. It
 * repairs out-of-range definitions through Correct and reports each repair through the notice
 * callback. CreateTableFromFields runs the parse, then calls CreateDbf with immediate error
 * reporting off and the error code reset, so success needs both CreateDbf's result and a code
 * still at 0.
 */
#include "component/field_list.h"

#include <charconv>
#include <cstdio>

#include "engine.h"
#include "util/text.h"

namespace tv {

namespace {

bool ReadInt(const std::string& text, int& value) {
  // A leading plus is skipped here because from_chars does not accept one. The whole text must be
  // consumed, so "10x" and "" fail.
  const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  auto r = std::from_chars(first, text.data() + text.size(), value);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::string Describe(const FieldSpec& f) {
  return f.name + "," + std::string(1, f.type) + "," + std::to_string(f.length) + "," +
         std::to_string(f.decimals);
}

// Corrects a definition in place; true when anything changed.
bool Correct(FieldSpec& f) {
  const FieldSpec before = f;
  // B, G and P are mapped to M first, so they pass the next check, which turns every letter
  // outside CDFLMN into C.
  if (f.type == 'B' || f.type == 'G' || f.type == 'P') f.type = 'M';
  if (std::string_view("CDFLMN").find(f.type) == std::string_view::npos || f.type == 0) f.type = 'C';
  if (f.type == 'N') {
    if (f.length > 20) f.length = 20;
    if (f.decimals > 18) f.decimals = 18;
    // A field too short for its decimals keeps none rather than a negative count.
    if (f.decimals > 0 && f.length - f.decimals < 2) f.decimals = f.length >= 2 ? f.length - 2 : 0;
  }
  if (f.type == 'C' && f.length == 255) {
    f.length = 254;
    f.decimals = 0;
  }
  // Only type, length and decimals are compared; the name is never changed here.
  return f.type != before.type || f.length != before.length || f.decimals != before.decimals;
}

}  // namespace

bool ParseFieldList(const std::vector<std::string>& lines, const std::string& component,
                    const NoticeFn& notice, std::vector<FieldSpec>& fields) {
  fields.clear();
  if (lines.empty()) {
    if (notice) notice("FieldList.Count is <= 0 trying to create a database");
    return false;
  }
  for (const std::string& line : lines) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1)
      parts.push_back(line.substr(from, at - from));
    parts.push_back(line.substr(from));
    if (parts.size() != 4) return false;
    for (std::string& p : parts) p = RTrim(LTrim(p));

    FieldSpec f;
    // A name longer than 10 characters is cut without any notice.
    f.name = parts[0].substr(0, 10);
    f.type = parts[1].empty() ? '\0' : parts[1][0];
    if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 'a' + 'A');
    // The type is tested after case folding, so "x" lines are skipped too. The skip happens before
    // the numbers are read, so an X line with non-numeric parts is still accepted.
    if (f.type == 'X') continue;
    if (!ReadInt(parts[2], f.length) || !ReadInt(parts[3], f.decimals)) return false;

    const FieldSpec before = f;
    if (Correct(f) && notice) {
      notice("Invalid field definition for " + component + ": " + Describe(before) +
             ". Will use corrected definition: " + Describe(f));
    }
    fields.push_back(f);
  }
  return true;
}

bool CreateTableFromFields(const std::string& path, const std::vector<std::string>& lines,
                           const std::string& component, const NoticeFn& notice) {
  std::vector<FieldSpec> fields;
  if (!ParseFieldList(lines, component, notice, fields)) return false;
  ErrorChannel& errors = Eng().errors;
  // The scope keeps immediate reporting off until the function returns.
  ReportAtOnceScope quiet(errors, false);
  errors.ResetCode();
  bool made = CreateDbf(path, static_cast<int>(fields.size()), fields);
  // An error code set during creation counts as failure even when CreateDbf returned true.
  return made && errors.Code() == 0;
}

}  // namespace tv
