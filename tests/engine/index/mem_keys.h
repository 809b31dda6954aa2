// A key source over records held in memory, for the index tests. A key
// expression is a field name (any letter case); a FOR condition is
// "FIELD=VALUE" (right-trimmed field text equals VALUE).
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "index/key_source.h"
#include "index/keys.h"

namespace tv::testing {

// type and length become the key type and key length through FieldKey; decimals are passed on with
// each numeric value.
struct MemField {
  std::string name;
  char type;  // 'C', 'N', 'D' ('L' for a type that is no key)
  int length;
  int decimals = 0;
};

// Julian day number of a Gregorian date.
inline double Julian(int y, int m, int d) {
  // Integer arithmetic with truncating division, turned into a double only on return; 2000-01-01
  // gives a=1, yy=6799, mm=10, then 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

class MemKeySource : public KeySource {
 public:
  std::vector<MemField> fields;
  std::vector<std::vector<std::string>> rows;  // field texts per record
  // 1-based number of the current record, 0 until GoRecord succeeds; Text reads rows[current - 1],
  // so a record must be selected before Evaluate or Passes.
  std::uint32_t current = 0;

  // Linear search that ignores letter case; the first field that matches wins, and -1 means none.
  int FieldIndex(const std::string& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (Upper(fields[i].name) == Upper(name)) return static_cast<int>(i);
    }
    return -1;
  }
  void Append(std::vector<std::string> row) { rows.push_back(std::move(row)); }

  // The key text must be exactly a field name, with no blanks trimmed; otherwise nullptr.
  std::unique_ptr<KeyExpr> CompileKey(const std::string& text) override {
    int f = FieldIndex(text);
    if (f < 0) return nullptr;
    return std::make_unique<FieldKey>(*this, f);
  }
  std::unique_ptr<ForExpr> CompileFor(const std::string& text) override {
    // Splits at the first '='; the left part must name a field, and the rest is kept as the value,
    // compared as written.
    auto eq = text.find('=');
    if (eq == std::string::npos) return nullptr;
    int f = FieldIndex(text.substr(0, eq));
    if (f < 0) return nullptr;
    return std::make_unique<FieldFor>(*this, f, text.substr(eq + 1));
  }
  std::uint32_t RecordCount() override { return static_cast<std::uint32_t>(rows.size()); }
  bool GoRecord(std::uint32_t recno) override {
    // Record 0 and numbers past the row count are refused and leave current unchanged.
    if (recno < 1 || recno > rows.size()) return false;
    current = recno;
    return true;
  }

 private:
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::string RTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  const std::string& Text(int f) const { return rows[current - 1][static_cast<std::size_t>(f)]; }

  struct FieldKey : KeyExpr {
    FieldKey(MemKeySource& s, int f) : src(s), field(f) {}
    char Type() const override { return src.fields[static_cast<std::size_t>(field)].type; }
    int Length() const override { return src.fields[static_cast<std::size_t>(field)].length; }
    bool Evaluate(KeyValue& value) override {
      const MemField& f = src.fields[static_cast<std::size_t>(field)];
      const std::string& t = src.Text(field);
      value.text = t;
      value.decimals = f.decimals;
      // Character text is blank-padded or cut to the field length; numeric text is passed
      // unchanged with the field's decimals.
      if (f.type == 'C') value.text.resize(static_cast<std::size_t>(f.length), ' ');
      if (f.type == 'D') {
        // Blank text gives kEmptyDateKey; otherwise the text is read as YYYYMMDD at fixed
        // positions, so "20000101" gives 2451545.
        value.julian_day = RTrim(t).empty() ? kEmptyDateKey
                                            : Julian(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)),
                                                     std::stoi(t.substr(6, 2)));
      }
      return true;
    }
    MemKeySource& src;
    int field;
  };
  struct FieldFor : ForExpr {
    FieldFor(MemKeySource& s, int f, std::string v) : src(s), field(f), value(std::move(v)) {}
    bool Passes(bool& passes) override {
      // Passes when the right-trimmed field text equals the value; the evaluation itself always
      // reports success.
      passes = RTrim(src.Text(field)) == value;
      return true;
    }
    MemKeySource& src;
    int field;
    std::string value;
  };
};

}  // namespace tv::testing
