// An in-memory FieldSource for the expression tests: the entry table's
// fields plus a few more, records as field texts, and aliased tables.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "expr/field_source.h"

namespace tv::testing {

struct MemField {
  std::string name;
  char type;
  int length;
  int decimals;
};

struct MemTable {
  std::vector<MemField> fields;
  std::vector<std::vector<std::string>> records;  // one text per field
  std::vector<bool> deleted;
  int current = 1;  // 1-based; 0 or past the end means no current record

  void Add(std::vector<std::string> values, bool is_deleted = false) {
    records.push_back(std::move(values));
    deleted.push_back(is_deleted);
  }
};

class MemorySource : public FieldSource {
 public:
  MemTable own;
  std::map<std::string, MemTable> aliases;

  bool FindField(const std::string& alias, const std::string& name, ExprField& field) override {
    MemTable* t = &own;
    int table = 0;
    if (!alias.empty()) {
      auto it = aliases.find(alias);
      if (it == aliases.end()) return false;
      t = &it->second;
      table = 1 + static_cast<int>(std::distance(aliases.begin(), it));
    }
    for (std::size_t i = 0; i < t->fields.size(); ++i) {
      if (t->fields[i].name == name) {
        field = ExprField{t->fields[i].type, t->fields[i].length, t->fields[i].decimals,
                          static_cast<std::int64_t>(table * 1000 + i)};
        return true;
      }
    }
    return false;
  }

  bool FieldBytes(const ExprField& field, std::string& bytes) override {
    MemTable* t = TableOf(field.handle / 1000);
    const int i = static_cast<int>(field.handle % 1000);
    if (t->current < 1 || t->current > static_cast<int>(t->records.size())) return false;
    bytes = t->records[t->current - 1][i];
    bytes.resize(t->fields[i].length, ' ');
    return true;
  }

  std::int32_t RecNo() override { return own.current; }
  bool Deleted() override {
    return own.current >= 1 && own.current <= static_cast<int>(own.records.size()) &&
           own.deleted[own.current - 1];
  }

 private:
  MemTable* TableOf(std::int64_t table) {
    if (table == 0) return &own;
    auto it = aliases.begin();
    std::advance(it, table - 1);
    return &it->second;
  }
};

// The entry table's fields (and a float and an odd type for the edge cases).
inline std::vector<MemField> MemEntryFields() {
  return {{"PARENTID", 'N', 10, 0}, {"NODEID", 'N', 10, 0}, {"KEYWORDS", 'C', 60, 0}, {"IS_TIP", 'L', 1, 0},
          {"IS_FOLDER", 'L', 1, 0}, {"IS_HTML", 'L', 1, 0}, {"FAVOURITE", 'C', 1, 0}, {"CTIME", 'C', 25, 0},
          {"INFO", 'M', 10, 0},     {"FACCESS", 'D', 8, 0}, {"PRICE", 'F', 12, 3},    {"ODD", 'X', 4, 0}};
}

// A source over the entry table with one record: node 42 under folder 7,
// keywords "abc", a tip, opened on 9 December 2026.
inline std::shared_ptr<MemorySource> EntrySource() {
  auto s = std::make_shared<MemorySource>();
  s->own.fields = MemEntryFields();
  s->own.Add({"         7", "        42", "abc", "T", "F", "F", "N", "09/12/2026 10:00", "         5",
              "20261209", "    -2.500", "abcd"});
  return s;
}

}  // namespace tv::testing
