// Find / FindExact: a search text becomes a search key of the current tag's
// type, the key is sought, and the table moves to the first visible record
// that has it (or past its end).
//
// Search keys (key length L of the tag):
//   C      the text (cut to 100, in the file's code page); exact: blank-padded
//          to L; past the text 0x00 bytes, or 0xFE in a descending tag
//   N, F   the text as a 12-byte numeric key with no decimals
//   D      the text, trimmed, read as MM/DD/YYYY; anything else is the empty date
#include <charconv>
#include <cstring>

#include "codepage/codepage.h"
#include "dbf/area_util.h"
#include "engine.h"
#include "errors/errors.h"
#include "index/index_area.h"
#include "util/dates.h"
#include "util/text.h"

namespace tv {

namespace {

constexpr std::size_t kMaxSearchText = 100;

bool ParseInt(std::string_view s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// MM/DD/YYYY as a Julian day number; kEmptyDateKey when it is no date.
double SearchDate(const std::string& text) {
  std::string t = RTrim(LTrim(text));
  std::size_t a = t.find('/'), b = a == std::string::npos ? a : t.find('/', a + 1);
  int month = 0, day = 0, year = 0;
  if (b == std::string::npos || !ParseInt(std::string_view(t).substr(0, a), month) ||
      !ParseInt(std::string_view(t).substr(a + 1, b - a - 1), day) ||
      !ParseInt(std::string_view(t).substr(b + 1), year))
    return kEmptyDateKey;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) return kEmptyDateKey;
  std::int64_t jd = JulianDay(year, month, day);
  CivilDate back = DateOfJulianDay(jd);
  if (back.year != year || back.month != month || back.day != day) return kEmptyDateKey;
  return static_cast<double>(jd);
}

// The search key, and how many of its bytes decide a match (0: all).
std::string SearchKey(const WorkArea& area, const Tag& tag, const std::string& text_in, bool exact,
                      std::size_t& match_length) {
  match_length = 0;
  const auto length = static_cast<std::size_t>(tag.key_length);
  switch (tag.type) {
    case KeyType::kNumeric:
    case KeyType::kFloat:
      return NumericKey(text_in, 0);
    case KeyType::kDate:
      return DateKey(SearchDate(text_in));
    case KeyType::kChar:
      break;
  }
  std::string text = text_in.substr(0, kMaxSearchText);
  if (area.oem) text = AnsiToOem(text);
  if (exact && text.size() < length) text.resize(length, ' ');
  if (text.size() < length) match_length = text.size();
  text.resize(length, tag.descending ? '\xFE' : '\0');
  return text;
}

bool Matches(const Tag& tag, const std::string& entry, const std::string& key, std::size_t match_length) {
  if (match_length > 0) return std::memcmp(entry.data(), key.data(), match_length) == 0;
  return tag.Compare(reinterpret_cast<const unsigned char*>(entry.data()),
                     reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

}  // namespace

bool SeekText(const std::string& text, bool exact, bool& found, bool near) {
  Eng().errors.ResetCode();
  found = false;
  const char* op = exact ? "FindExact" : "Find";
  WorkArea* area = RequireTable(op);
  if (!area) return false;
  IndexArea* ix = IndexOf(*area);
  if (!ix) {
    RaiseNotOpen(area, std::string(op) + "(" + text + ")");
    return false;
  }
  Tag* tag = CurrentTagOf(*ix);
  if (!tag) {
    RaiseError(254, "Cannot use Find() with index order 0 (natural order) [Find]");
    return false;
  }
  ix->found = false;
  if (text.empty()) return true;

  std::size_t match_length = 0;
  const std::string key = SearchKey(*area, *tag, text, exact, match_length);
  bool equal = false;
  Step step = ix->index.Seek(*tag, key, equal);
  if (step == Step::kEnd && tag->after_last && !tag->before_first) step = ix->index.Last(*tag);
  // On to the first entry whose record is visible.
  while (step == Step::kEntry) {
    const std::uint32_t recno = tag->current_recno;
    if (recno < 1 || recno > static_cast<std::uint32_t>(area->rec_count)) {
      RaiseError(222, "Index file corrupted. " + tag->where + " [Find]");
      return false;
    }
    if (!ReadRecord(*area, static_cast<std::int32_t>(recno))) return false;
    if (IsVisible(*area)) break;
    step = ix->index.Next(*tag);
  }
  if (step == Step::kError) return false;
  found = step == Step::kEntry && Matches(*tag, tag->current_key, key, match_length);
  ix->found = found;
  if (found || (near && step == Step::kEntry)) return true;
  // Not found: past the end, the tag after its last entry.
  SetEofPosition(*area);
  tag->after_last = true;
  tag->before_first = area->rec_count <= 0;
  return true;
}

bool Find(const std::string& text) {
  bool found = false;
  return SeekText(text, false, found) && found;
}

bool FindExact(const std::string& text) {
  bool found = false;
  return SeekText(text, true, found) && found;
}

}  // namespace tv
