// tvdbf commands that change records through the table component, the way
// the application does, so that the production index and the memo file stay
// current:
//   append TABLE         each line of standard input is one JSON object: a
//                        new record with those fields (the rest blank); all
//                        of them are appended as one batch
//   replace TABLE RECNO  one JSON object on standard input: the fields of
//                        record RECNO to change
// Field names are taken in any letter case; a field left out or given as
// null keeps its value. All input is read and checked against the table
// before anything is written, so refused input leaves the table as it was.
//
// Values by field type:
//   C     a string (or a number's text), at most the field's length
//   N, F  a number, or a string holding one; it must fit the field
//   L     true or false, or a string that begins "True" or "False"
//   D     "YYYYMMDD", or "" for an empty date
//   M     a string; "" removes the memo
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "component/date_input.h"
#include "component/tzdbf.h"
#include "dbf/fieldbuf.h"
#include "engine.h"
#include "json.h"
#include "tool.h"
#include "util/dates.h"

namespace tvdbf {

namespace {

constexpr std::size_t kMaxInput = 64u << 20;

// One field to set, already checked: how the component is asked to set it.
struct Assignment {
  enum How { kStr, kBool, kDate } how = kStr;
  std::string name;  // the table's field name
  std::string text;
  bool flag = false;
};

struct InputError {
  std::string text;
};

// Checks one JSON value for field `f` and turns it into the component call
// that sets it. Conversions the component refuses give its own message.
Assignment Plan(const tv::TzField& f, const std::string& key, const JsonValue& v) {
  auto refuse = [&](const std::string& why) { return InputError{key + ": " + why}; };
  Assignment a;
  a.name = f.name;
  if (v.kind == JsonValue::kString && f.kind != tv::FieldKind::kDate) {
    if (!tv::Utf8ToCp1252(v.text, a.text)) throw refuse("text not representable in Windows-1252");
  } else if (v.kind == JsonValue::kNumber) {
    a.text = v.text;
  }
  tv::FieldSlot scratch;
  try {
    switch (f.kind) {
      case tv::FieldKind::kText:
        if (v.kind != JsonValue::kString && v.kind != JsonValue::kNumber) throw refuse("expected text");
        if (a.text.size() > static_cast<std::size_t>(f.size)) throw refuse("text longer than the field");
        return a;
      case tv::FieldKind::kMemo:
        if (v.kind != JsonValue::kString) throw refuse("expected text");
        return a;
      case tv::FieldKind::kInteger:
      case tv::FieldKind::kFloat: {
        if (v.kind != JsonValue::kString && v.kind != JsonValue::kNumber) throw refuse("expected a number");
        tv::SetSlotFromText(f, scratch, a.text);
        const double value = f.kind == tv::FieldKind::kInteger ? scratch.integer : scratch.number;
        if (tv::EncodeNumber(value, f.size, f.decimals).find('*') != std::string::npos)
          throw refuse("number too wide for the field");
        return a;
      }
      case tv::FieldKind::kBoolean:
        if (v.kind == JsonValue::kBool) {
          a.how = Assignment::kBool;
          a.flag = v.boolean;
          return a;
        }
        if (v.kind != JsonValue::kString) throw refuse("expected true or false");
        tv::SetSlotFromText(f, scratch, a.text);
        return a;
      case tv::FieldKind::kDate: {
        a.how = Assignment::kDate;
        if (v.kind != JsonValue::kString) throw refuse("expected \"YYYYMMDD\" or \"\"");
        if (v.text.empty()) {
          a.text = tv::EmptyDate();
          return a;
        }
        const double days = tv::StoredDateToDays(v.text);
        int y = 0, m = 0, d = 0;
        if (v.text.size() != 8 || days == 0 || !tv::DaysToDate(days, y, m, d))
          throw refuse("expected \"YYYYMMDD\" or \"\"");
        // The component takes dates as texts of the current date style.
        a.text = tv::ComposeDateText(y, m, d, true);
        if (tv::DateTextToDays(a.text) != days) throw refuse("date out of range");
        return a;
      }
    }
  } catch (const tv::DatasetError& e) {
    throw refuse(e.what());
  }
  return a;
}

// Checks one JSON object against the fields of `t`: the calls that set them.
std::vector<Assignment> PlanObject(tv::TTzDbf& t, const std::string& line) {
  JsonObject object;
  std::string error;
  if (!ParseJsonObject(line, object, error)) throw InputError{error};
  std::vector<Assignment> plan;
  std::vector<int> seen;
  for (const auto& [key, value] : object) {
    std::string name;
    // Longer names would be cut to ten characters and could name another field.
    if (!tv::Utf8ToCp1252(key, name) || name.empty() || name.size() > 10)
      throw InputError{"no field named " + key};
    int index = 0;
    try {
      index = t.FieldIndex(name);
    } catch (const tv::DatasetError& e) {
      throw InputError{e.what()};
    }
    for (int s : seen) {
      if (s == index) throw InputError{key + ": field given twice"};
    }
    seen.push_back(index);
    if (value.kind != JsonValue::kNull) plan.push_back(Plan(t.Fields()[index], key, value));
  }
  return plan;
}

void Apply(tv::TTzDbf& t, const std::vector<Assignment>& plan) {
  for (const Assignment& a : plan) {
    switch (a.how) {
      case Assignment::kStr:
        t.ReplaceStr(a.name, a.text);
        break;
      case Assignment::kBool:
        t.ReplaceBool(a.name, a.flag);
        break;
      case Assignment::kDate:
        t.ReplaceDate(a.name, a.text);
        break;
    }
  }
}

bool ParseRecNo(const std::string& s, std::int32_t& n) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ReadInput(std::string& input) {
  std::ostringstream all;
  all << std::cin.rdbuf();
  input = all.str();
  return input.size() <= kMaxInput;
}

// Opens TABLE through the component: exclusive, no hidden records, the
// production index kept when the header names one.
void OpenComponent(tv::TTzDbf& t, const Options& options, const std::string& table) {
  t.CreateIfNotFound = false;
  t.ShowProgress = false;
  t.TableLanguage = options.ansi ? tv::TTableLanguage::tlAnsi : tv::TTableLanguage::tlOem;
  t.SetExclusive(true);
  t.SetHideDeletedRecs(false);
  t.OnNotice = [](const std::string& text) {
    std::fprintf(stderr, "tvdbf: %s\n", tv::Cp1252ToUtf8(text).c_str());
  };
  t.SetDbfFileName(table);
  t.Open();
  // A production index named in the header but missing is left alone.
  tv::Eng().errors.ResetCode();
}

int ComponentFailure(const std::exception& e) {
  std::fprintf(stderr, "%s\n", tv::Cp1252ToUtf8(e.what()).c_str());
  return kFailed;
}

int AppendRows(const Options& options, const std::vector<std::string>& args) {
  if (args.size() != 1) return kUsage;
  std::string input;
  if (!ReadInput(input)) return Failure("input too long");
  tv::SetCenturyOn();  // date texts with four-digit years: no century window
  try {
    tv::TTzDbf t;
    OpenComponent(t, options, args[0]);
    std::vector<std::vector<Assignment>> records;
    std::istringstream lines(input);
    std::string line;
    for (long line_no = 1; std::getline(lines, line); ++line_no) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      try {
        records.push_back(PlanObject(t, line));
      } catch (const InputError& e) {
        return Failure("line " + std::to_string(line_no) + ": " + e.text);
      }
    }
    // One batch: each record written once, complete, and one commit.
    if (!t.BeginBatch()) return EngineFailure();
    for (const auto& plan : records) {
      t.Insert();
      Apply(t, plan);
      if (!t.AppendRec()) return EngineFailure();
    }
    if (!t.CommitBatch()) return EngineFailure();
  } catch (const tv::DatasetError& e) {
    return ComponentFailure(e);
  }
  return kOk;
}

int ReplaceRecord(const Options& options, const std::vector<std::string>& args) {
  std::int32_t recno = 0;
  if (args.size() != 2 || !ParseRecNo(args[1], recno)) return kUsage;
  std::string input;
  if (!ReadInput(input)) return Failure("input too long");
  tv::SetCenturyOn();
  try {
    tv::TTzDbf t;
    OpenComponent(t, options, args[0]);
    std::vector<Assignment> plan;
    try {
      plan = PlanObject(t, input);
    } catch (const InputError& e) {
      return Failure(e.text);
    }
    if (!t.Go(recno)) return EngineFailure();
    if (plan.empty()) return kOk;
    Apply(t, plan);
    if (!t.ReplaceRec() || !t.FlushDbf()) return EngineFailure();
  } catch (const tv::DatasetError& e) {
    return ComponentFailure(e);
  }
  return kOk;
}

}  // namespace

void RegisterWriteCommands(std::vector<Command>& commands) {
  commands.push_back({"append", "TABLE  (JSON objects on standard input, one per line)", AppendRows});
  commands.push_back(
      {"replace", "TABLE RECNO  (one JSON object of fields on standard input)", ReplaceRecord});
}

}  // namespace tvdbf
