/*
 * Reads one flat JSON object from a line and writes text back as a JSON string. ParseJsonObject
 * hands the text to a one-use Parser, whose Object method walks the pairs left to right, appending
 * each to the output vector as it is read, with repeated keys kept in order. The first failure
 * becomes a message with a 1-based column. Strings are decoded to UTF-8 and numbers keep their
 * source text, while nested objects and arrays are refused as values.
 */
#include "json.h"

#include <cstdio>

namespace tvdbf {

namespace {

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // "{}" gives no pairs. A trailing comma fails, because after ',' a quoted name is required.
  bool Object(JsonObject& out, std::string& error) {
    Space();
    if (!Eat('{')) return Fail("expected '{'", error);
    Space();
    if (Eat('}')) return End(error);
    for (;;) {
      std::string key;
      Space();
      if (!String(key)) return Fail("expected a field name in double quotes", error);
      Space();
      if (!Eat(':')) return Fail("expected ':'", error);
      Space();
      JsonValue v;
      if (!Value(v)) return Fail("expected a string, number, true, false or null", error);
      out.emplace_back(std::move(key), std::move(v));
      Space();
      if (Eat(',')) continue;
      if (Eat('}')) return End(error);
      return Fail("expected ',' or '}'", error);
    }
  }

 private:
  // Only whitespace may follow the closing brace; anything else fails the whole line.
  bool End(std::string& error) {
    Space();
    return pos_ == s_.size() || Fail("unexpected text after the object", error);
  }
  // The column is pos_ + 1, so a fault at the first character reports column 1. It always returns
  // false, so callers can return it and End can chain it with ||.
  bool Fail(const char* what, std::string& error) {
    error = std::string(what) + " at column " + std::to_string(pos_ + 1);
    return false;
  }
  void Space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
      ++pos_;
  }
  bool Eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // substr clamps at the end of the text, so a shorter remainder compares unequal and nothing is
  // consumed.
  bool Word(std::string_view w) {
    if (s_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }
  // Encodes a code point in one to four bytes; for example U+00E9 gives 0xC3 then 0xA9.
  static void PutUtf8(unsigned cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads exactly four hex digits, so "00e9" gives 0xE9. It consumes characters even when it
  // fails, which is harmless because any failure ends the parse.
  bool Hex4(unsigned& v) {
    if (pos_ + 4 > s_.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        return false;
    }
    return true;
  }
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (pos_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[pos_++]);
      if (c == '"') return true;
      // Raw control bytes must arrive escaped. Bytes of 0x80 and above are copied unchanged.
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (pos_ >= s_.size()) return false;
      char e = s_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            unsigned lo;
            if (!Word("\\u") || !Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            return false;
          }
          PutUtf8(cp, out);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Number grammar: an optional '-', at least one digit, an optional '.' with digits, and an
  // optional exponent. So "+5" and ".5" fail, and "-1.5e3" is kept as that text.
  bool Value(JsonValue& v) {
    if (pos_ >= s_.size()) return false;
    char c = s_[pos_];
    if (c == '"') {
      v.kind = JsonValue::kString;
      return String(v.text);
    }
    // The comma operator sets the kind and flag, then yields true.
    if (Word("true")) return v.kind = JsonValue::kBool, v.boolean = true, true;
    if (Word("false")) return v.kind = JsonValue::kBool, v.boolean = false, true;
    if (Word("null")) return v.kind = JsonValue::kNull, true;
    std::size_t start = pos_;
    Eat('-');
    std::size_t digits = pos_;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
    if (pos_ == digits) return false;
    if (Eat('.')) {
      std::size_t frac = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      if (pos_ == frac) return false;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (!Eat('+')) Eat('-');
      std::size_t exp = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      if (pos_ == exp) return false;
    }
    v.kind = JsonValue::kNumber;
    v.text = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // Only a view, so the text must outlive the Parser; ParseJsonObject uses it within one call.
  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

// out is cleared first, so after a failure it holds just the pairs read before the error.
bool ParseJsonObject(std::string_view text, JsonObject& out, std::string& error) {
  out.clear();
  return Parser(text).Object(out, error);
}

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace tvdbf
