/*
 * Runs the expression language's non-date functions on arguments that are already evaluated, and
 * passes any other function on to CallDateFunction. The table kFunctions gives each name its
 * allowed argument counts, argument kinds, result kind and work bytes. FindExprFunction resolves a
 * written name to an entry, and ExprFunctionOf maps an id back to its entry so the evaluator can
 * set the result type before it calls CallExprFunction. Results go into `out`. Only REPLICATE,
 * SPACE and STR can fail, and they fail when their text would pass kExprFnMaxText.
 */
#include "expr/functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors/errors.h"
#include "expr/values.h"

namespace tv {

namespace {

using exprval::ToInt;

// clang-format off
const ExprFunction kFunctions[] = {
    {"ABS",       ExprFn::kAbs,       1, 1, "N",    'N', 0},
    {"ASC",       ExprFn::kAsc,       1, 1, "C",    'N', 0},
    {"AT",        ExprFn::kAt,        2, 2, "CC",   'N', 0},
    {"CDOW",      ExprFn::kCdow,      1, 1, "D",    'C', 15},
    {"CHR",       ExprFn::kChr,       1, 1, "N",    'C', 2},
    {"CMONTH",    ExprFn::kCmonth,    1, 1, "D",    'C', 15},
    {"CTOD",      ExprFn::kCtod,      1, 1, "C",    'D', 0},
    {"DATE",      ExprFn::kDate,      0, 0, "",     'D', 0},
    {"DAY",       ExprFn::kDay,       1, 1, "D",    'N', 0},
    {"DELETED",   ExprFn::kDeleted,   0, 0, "",     'L', 0},
    {"DOW",       ExprFn::kDow,       1, 1, "D",    'N', 0},
    {"DTOC",      ExprFn::kDtoc,      1, 1, "D",    'C', 11},
    {"DTOS",      ExprFn::kDtos,      1, 1, "D",    'C', 9},
    {"IIF",       ExprFn::kIif,       3, 3, "LXX",  'X', 256},
    {"INT",       ExprFn::kInt,       1, 1, "N",    'N', 0},
    {"LEFT",      ExprFn::kLeft,      2, 2, "CN",   'C', 0},
    {"LEN",       ExprFn::kLen,       1, 1, "C",    'N', 0},
    {"LOWER",     ExprFn::kLower,     1, 1, "C",    'C', 0},
    {"LTRIM",     ExprFn::kLtrim,     1, 1, "C",    'C', 0},
    {"MAX",       ExprFn::kMax,       2, 2, "XX",   'X', 0},
    {"MIN",       ExprFn::kMin,       2, 2, "XX",   'X', 0},
    {"MOD",       ExprFn::kMod,       2, 2, "NN",   'N', 0},
    {"MONTH",     ExprFn::kMonth,     1, 1, "D",    'N', 0},
    {"RECNO",     ExprFn::kRecno,     0, 0, "",     'N', 0},
    {"REPLICATE", ExprFn::kReplicate, 2, 2, "CN",   'C', 256},
    {"RIGHT",     ExprFn::kRight,     2, 2, "CN",   'C', 0},
    {"ROUND",     ExprFn::kRound,     2, 2, "NN",   'N', 0},
    {"RTRIM",     ExprFn::kRtrim,     1, 1, "C",    'C', 0},
    {"SOUNDEX",   ExprFn::kSoundex,   1, 1, "C",    'C', 15},
    {"SPACE",     ExprFn::kSpace,     1, 1, "N",    'C', 256},
    {"STR",       ExprFn::kStr,       1, 3, "NNN",  'C', 256},
    {"STUFF",     ExprFn::kStuff,     4, 4, "CNNC", 'C', 0},
    {"SUBSTR",    ExprFn::kSubstr,    2, 3, "CNN",  'C', 0},
    {"TRIM",      ExprFn::kTrim,      1, 1, "C",    'C', 0},
    {"UPPER",     ExprFn::kUpper,     1, 1, "C",    'C', 0},
    {"VAL",       ExprFn::kVal,       1, 1, "C",    'N', 0},
    {"YEAR",      ExprFn::kYear,      1, 1, "D",    'N', 0},
};
// clang-format on

bool TooLong(std::size_t size) {
  // A size of up to 255 passes, and 256 records error 217 and makes the caller return false.
  if (size <= static_cast<std::size_t>(kExprFnMaxText)) return false;
  RaiseError(217, " [PARSER/WStackCheck]");
  return true;
}

// A text made only of blanks, or an empty text, gives an empty string.
std::string RTrimBlanks(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// STR(n, length, decimals): right-aligned; decimals give way first when the
// number does not fit, then the whole field is asterisks.
std::string Str(double value, int length, int decimals) {
  // A length of zero or less yields an empty text. Any value from ToInt is accepted here.
  if (length <= 0) return "";
  decimals = std::clamp(decimals, 0, 15);
  std::string text = exprval::FormatFixed(value, decimals);
  // Example: STR(123.456, 5, 2) first formats "123.46", which is 6 characters and too wide. It
  // then formats "123.5", which fits in 5. STR(123456, 5) cannot lose decimals, so it gives
  // "*****". An empty formatted text counts as not fitting.
  while (decimals > 0 && (text.empty() || static_cast<int>(text.size()) > length)) {
    text = exprval::FormatFixed(value, --decimals);
  }
  if (text.empty() || static_cast<int>(text.size()) > length) return std::string(length, '*');
  return std::string(length - text.size(), ' ') + text;
}

// '-' (H, W) is skipped without changing `last`, so equal codes on either side merge. '0' is
// stored as `last`, so a code that repeats after a vowel is written again.
char SoundexCode(char c) {
  switch (c) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
      return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
      return '2';
    case 'D':
    case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M':
    case 'N':
      return '5';
    case 'R':
      return '6';
    case 'H':
    case 'W':
      return '-';  // does not separate equal codes
    default:
      return '0';  // vowels and Y: separate equal codes
  }
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first letter and three digits; "0000" when the text does not start
// (after blanks) with a letter. Reading stops at the first non-letter.
std::string Soundex(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos || !IsLetter(s[i])) return "0000";
  const char first = exprval::UpperByte(s[i]);
  std::string out(1, first);
  char last = SoundexCode(first);
  // Example: "Tymczak" gives T, then y(0), m(5), c(2), z(2, equal to last, dropped), a(0) and
  // k(2), which is "T522". Because `last` starts as the first letter's code, a first letter of
  // "Pf" drops the f.
  for (++i; i < s.size() && IsLetter(s[i]) && out.size() < 4; ++i) {
    const char code = SoundexCode(exprval::UpperByte(s[i]));
    if (code == '-') continue;
    if (code != '0' && code != last) out += code;
    last = code;
  }
  // Short results are padded with zeros, so "Lee" gives "L000".
  out.resize(4, '0');
  return out;
}

// decimals is clamped to -18..15. A non-negative count rounds through the formatted text and reads
// it back. A negative count rounds to powers of ten: ROUND(1234, -2) uses scale 100, round(12.34)
// = 12, and the result is 1200.
double RoundTo(double value, int decimals) {
  if (decimals > 15) decimals = 15;
  if (decimals < -18) decimals = -18;
  if (decimals >= 0) {
    const std::string text = exprval::FormatFixed(value, decimals);
    return text.empty() ? value : exprval::ReadNumber(text);
  }
  const double scale = std::pow(10.0, -decimals);
  return std::round(value / scale) * scale;
}

// Compares two values of the same kind, -1, 0 or 1 (texts as unsigned bytes).
int CompareSame(const ExprValue& a, const ExprValue& b) {
  // Only a.type is checked. Every kind other than C compares by number, so dates compare by day
  // number.
  if (a.type == 'C') {
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : c > 0;
  }
  return a.number < b.number ? -1 : a.number > b.number;
}

}  // namespace

const ExprFunction* FindExprFunction(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const ExprFunction& f : kFunctions) {
    const std::size_t full = std::strlen(f.name);
    // A name matches when it has the full length, or when it is 4 or more characters but shorter
    // than the full name and is a prefix. "SUBS" matches SUBSTR, while "STR" matches only STR
    // exactly. The first match in table order wins.
    if (name.size() == full || (name.size() >= 4 && name.size() < full)) {
      if (std::strncmp(f.name, name.c_str(), name.size()) == 0) return &f;
    }
  }
  return nullptr;
}

const ExprFunction& ExprFunctionOf(ExprFn id) {
  for (const ExprFunction& f : kFunctions) {
    if (f.id == id) return f;
  }
  // An id that is not in the table falls back to the first entry, ABS.
  return kFunctions[0];
}

bool CallExprFunction(ExprFn id, ExprValue* a, int count, FieldSource* source, ExprValue& out) {
  switch (id) {
    case ExprFn::kAbs:
      out.number = std::fabs(a[0].number);
      return true;
    case ExprFn::kAsc:
      // An empty text gives 0. Otherwise the result is the first byte as 0..255.
      out.number = a[0].text.empty() ? 0 : static_cast<unsigned char>(a[0].text[0]);
      return true;
    case ExprFn::kAt: {
      // The position is 1-based, and a match at offset 1 gives 2 (AT("B", "ABC")). An empty search
      // text, or no match, gives 0.
      const std::size_t at = a[0].text.empty() ? std::string::npos : a[1].text.find(a[0].text);
      out.number = at == std::string::npos ? 0 : static_cast<double>(at + 1);
      return true;
    }
    case ExprFn::kChr:
      // Only the low 8 bits are kept: CHR(321) is 321 & 0xFF = 65.
      out.text.assign(1, static_cast<char>(ToInt(a[0].number) & 0xFF));
      return true;
    case ExprFn::kDeleted:
      // Without a source the result is false, and RECNO below gives 0.
      out.logical = source != nullptr && source->Deleted();
      return true;
    case ExprFn::kInt:
      // Truncates toward zero: INT(-2.7) is -2.
      out.number = std::trunc(a[0].number);
      return true;
    case ExprFn::kLeft: {
      const int n = ToInt(a[1].number);
      // substr caps the count at the text's size, so LEFT("AB", 5) is "AB".
      out.text = n <= 0 ? std::string() : a[0].text.substr(0, n);
      return true;
    }
    case ExprFn::kLen:
      out.number = static_cast<double>(a[0].text.size());
      return true;
    case ExprFn::kLower:
      out.text = a[0].text;
      for (char& c : out.text) c = exprval::LowerByte(c);
      return true;
    case ExprFn::kUpper:
      out.text = a[0].text;
      for (char& c : out.text) c = exprval::UpperByte(c);
      return true;
    case ExprFn::kLtrim: {
      const std::size_t start = a[0].text.find_first_not_of(' ');
      out.text = start == std::string::npos ? std::string() : a[0].text.substr(start);
      return true;
    }
    case ExprFn::kRtrim:
    case ExprFn::kTrim:
      out.text = RTrimBlanks(a[0].text);
      return true;
    case ExprFn::kMax:
    case ExprFn::kMin: {
      const int c = CompareSame(a[0], a[1]);
      // On a tie the first argument wins. Both number and text are copied, so one path serves
      // every X kind.
      const bool first = id == ExprFn::kMax ? c >= 0 : c <= 0;
      const ExprValue& pick = first ? a[0] : a[1];
      out.number = pick.number;
      out.text = pick.text;
      return true;
    }
    case ExprFn::kMod: {
      const double x = a[0].number, y = a[1].number;
      // The result takes the divisor's sign; MOD(x, 0) is x.
      out.number = y == 0 ? x : x - y * std::floor(x / y);
      return true;
    }
    case ExprFn::kRecno:
      out.number = source != nullptr ? source->RecNo() : 0;
      return true;
    case ExprFn::kReplicate: {
      const int n = ToInt(a[1].number);
      // A count of zero or less, or an empty text, leaves out.text as it came in. The total size
      // is checked before any copying.
      if (n <= 0 || a[0].text.empty()) return true;
      if (TooLong(a[0].text.size() * static_cast<std::size_t>(n))) return false;
      out.text.reserve(a[0].text.size() * n);
      for (int i = 0; i < n; ++i) out.text += a[0].text;
      return true;
    }
    case ExprFn::kRight: {
      const int n = ToInt(a[1].number);
      const std::size_t size = a[0].text.size();
      out.text = n <= 0                                ? std::string()
                 : static_cast<std::size_t>(n) >= size ? a[0].text
                                                       : a[0].text.substr(size - n);
      return true;
    }
    case ExprFn::kRound:
      out.number = RoundTo(a[0].number, ToInt(a[1].number));
      return true;
    case ExprFn::kSoundex:
      out.text = Soundex(a[0].text);
      return true;
    case ExprFn::kSpace: {
      const int n = ToInt(a[0].number);
      // A negative count gives an empty text and skips the size check.
      if (n > 0 && TooLong(n)) return false;
      out.text.assign(n > 0 ? n : 0, ' ');
      return true;
    }
    case ExprFn::kStr: {
      // The length defaults to 10 and the decimals to 0, and negative decimals are raised to 0.
      const int length = count > 1 ? ToInt(a[1].number) : 10;
      const int decimals = count > 2 ? ToInt(a[2].number) : 0;
      if (length > 0 && TooLong(length)) return false;
      out.text = Str(a[0].number, length, decimals < 0 ? 0 : decimals);
      return true;
    }
    case ExprFn::kStuff: {
      const std::string& s = a[0].text;
      // The start is 1-based, raised to at least 1 and capped at the text's end. n characters are
      // replaced. Example: STUFF("ABCDEF", 2, 3, "xy") keeps "A", inserts "xy" and resumes at
      // offset 4, giving "AxyEF".
      std::size_t start = static_cast<std::size_t>(std::max(ToInt(a[1].number), 1) - 1);
      if (start > s.size()) start = s.size();
      const std::size_t n = static_cast<std::size_t>(std::max(ToInt(a[2].number), 0));
      out.text =
          s.substr(0, start) + a[3].text + (start + n < s.size() ? s.substr(start + n) : std::string());
      return true;
    }
    case ExprFn::kSubstr: {
      const std::string& s = a[0].text;
      const std::size_t start = static_cast<std::size_t>(std::max(ToInt(a[1].number), 1) - 1);
      // A start past the end leaves out.text as it came in. Without a length the rest of the text
      // is taken. SUBSTR("ABCDE", 2, 3) gives "BCD", and a length of zero or less gives nothing.
      if (start >= s.size()) return true;
      const int n = count > 2 ? ToInt(a[2].number) : static_cast<int>(s.size());
      if (n > 0) out.text = s.substr(start, n);
      return true;
    }
    case ExprFn::kVal:
      out.number = exprval::ReadNumber(a[0].text);
      return true;
    case ExprFn::kIif:
      return true;  // compiled into jumps
    default:
      return CallDateFunction(id, a, count, out);
  }
}

}  // namespace tv
