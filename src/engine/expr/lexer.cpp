/*
 * Turns an expression text into tokens on demand. Peek scans one token ahead and keeps it, and
 * Next hands out that kept token or scans a fresh one. Two cursors move separately: scan_ is where
 * the next scan starts and pos_ is just past the last consumed token, so a peek moves scan_ while
 * Position still reports pos_. Every token leaves Scan through Make, which stamps it with the
 * start Scan recorded and moves scan_ to its end. Names and logical words are upper-cased byte by
 * byte as they are read.
 */
#include "expr/lexer.h"

#include "expr/values.h"

namespace tv {

namespace {

// Longest alias allowed before ->; a longer one turns the whole alias->field into an error token,
// not a plain name.
constexpr std::size_t kMaxAlias = 10;

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

const Token& Lexer::Peek() {
  // Scans at most once per pending token: repeated Peek calls return the same token, and since
  // Scan already moved scan_, the following Next does not scan again.
  if (!peeked_) {
    peek_ = Scan();
    peeked_ = true;
  }
  return peek_;
}

Token Lexer::Next() {
  // peek_ is moved from here, and peeked_ is cleared at once so that emptied token is never
  // returned; the next Peek overwrites it.
  Token t = peeked_ ? std::move(peek_) : Scan();
  peeked_ = false;
  // pos_ changes only here, so peeking never moves Position.
  pos_ = t.end;
  return t;
}

Token Lexer::Make(Tok kind, std::size_t end) {
  Token t;
  t.kind = kind;
  t.start = token_start_;
  t.end = end;
  // Each token kind passes through Make, so scan_ always ends just past the last scanned token.
  scan_ = end;
  return t;
}

bool Lexer::ScanName(std::size_t& i, std::string& name) {
  // Returns false and consumes nothing unless `i` is at a letter; "abc1+" appends ABC1 and leaves
  // `i` at '+'.
  if (i >= text_.size() || !IsLetter(text_[i])) return false;
  while (i < text_.size() && (IsLetter(text_[i]) || IsDigit(text_[i]))) {
    name += exprval::UpperByte(text_[i++]);
  }
  return true;
}

Token Lexer::Scan() {
  std::size_t i = scan_;
  while (i < text_.size() && IsBlank(text_[i])) ++i;
  token_start_ = i;
  if (i >= text_.size()) return Make(Tok::kEnd, i);
  const char c = text_[i];
  // Yields '\0' past the end, so one- and two-character lookahead needs no bounds checks.
  const auto next = [&](std::size_t k) { return i + k < text_.size() ? text_[i + k] : '\0'; };

  if (c == '"' || c == '\'') {
    // The string ends at the next quote of the same kind, so the other quote may appear inside:
    // 'say "hi"' gives say "hi". Without a closing quote the rest of the text becomes one error
    // token.
    const std::size_t close = text_.find(c, i + 1);
    if (close == std::string_view::npos) return Make(Tok::kError, text_.size());
    Token t = Make(Tok::kString, close + 1);
    t.text = std::string(text_.substr(i + 1, close - i - 1));
    return t;
  }

  // A leading '.' starts a number only when a digit follows, as in .5; otherwise it starts a
  // logical word below.
  if (IsDigit(c) || (c == '.' && IsDigit(next(1)))) {
    std::size_t j = i;
    int decimals = 0;
    bool point = false;
    // Only the first point belongs to the number: "1.2.3" stops before the second point, with
    // decimals 1.
    while (j < text_.size() && (IsDigit(text_[j]) || (text_[j] == '.' && !point))) {
      if (text_[j] == '.') {
        point = true;
      } else if (point) {
        ++decimals;
      }
      ++j;
    }
    // An exponent: E, an optional sign, digits.
    if (j < text_.size() && (text_[j] == 'E' || text_[j] == 'e')) {
      std::size_t k = j + 1;
      if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
      // The exponent is taken only when a digit follows, so in "2E+" the number ends at 2 and E is
      // scanned next as a name.
      if (k < text_.size() && IsDigit(text_[k])) {
        while (k < text_.size() && IsDigit(text_[k])) ++k;
        j = k;
      }
    }
    Token t = Make(Tok::kNumber, j);
    t.number = exprval::ReadNumber(text_.substr(i, j - i));
    // Decimals are capped at 15, the same limit FormatFixed applies.
    t.decimals = decimals > 15 ? 15 : decimals;
    return t;
  }

  if (c == '.') {
    // .T. .F. .Y. .N. .NOT. .AND. .OR.
    std::size_t j = i + 1;
    std::string word;
    while (j < text_.size() && IsLetter(text_[j]) && word.size() < 4) word += exprval::UpperByte(text_[j++]);
    if (j >= text_.size() || text_[j] != '.') return Make(Tok::kError, j);
    ++j;
    if (word == "T" || word == "Y") return Make(Tok::kTrue, j);
    if (word == "F" || word == "N") return Make(Tok::kFalse, j);
    if (word == "NOT") return Make(Tok::kNot, j);
    if (word == "AND") return Make(Tok::kAnd, j);
    if (word == "OR") return Make(Tok::kOr, j);
    return Make(Tok::kError, j);
  }

  if (IsLetter(c)) {
    std::string name;
    std::size_t j = i;
    ScanName(j, name);
    // alias->field
    std::size_t k = j;
    while (k < text_.size() && IsBlank(text_[k])) ++k;
    // Blanks are allowed around ->; without an arrow the name ends at `j`, before the blanks, and
    // the next scan skips them.
    if (k + 1 < text_.size() && text_[k] == '-' && text_[k + 1] == '>') {
      k += 2;
      while (k < text_.size() && IsBlank(text_[k])) ++k;
      std::string field;
      // An alias longer than kMaxAlias or no name after the arrow gives an error token ending
      // where the field name should start.
      if (name.size() > kMaxAlias || !ScanName(k, field)) return Make(Tok::kError, k);
      Token t = Make(Tok::kName, k);
      t.alias = std::move(name);
      t.text = std::move(field);
      return t;
    }
    Token t = Make(Tok::kName, j);
    t.text = std::move(name);
    return t;
  }

  switch (c) {
    case '+':
      return Make(Tok::kPlus, i + 1);
    case '-':
      return Make(Tok::kMinus, i + 1);
    case '*':
      // ** is a second spelling of power, a lone * is multiplication.
      return next(1) == '*' ? Make(Tok::kPower, i + 2) : Make(Tok::kStar, i + 1);
    case '/':
      return Make(Tok::kSlash, i + 1);
    case '^':
      return Make(Tok::kPower, i + 1);
    case '=':
      // The two-character operators are tested before the one-character ones that begin them.
      return next(1) == '=' ? Make(Tok::kExactEq, i + 2) : Make(Tok::kEq, i + 1);
    case '#':
      return Make(Tok::kNe, i + 1);
    case '<':
      if (next(1) == '>') return Make(Tok::kNe, i + 2);
      return next(1) == '=' ? Make(Tok::kLe, i + 2) : Make(Tok::kLt, i + 1);
    case '>':
      return next(1) == '=' ? Make(Tok::kGe, i + 2) : Make(Tok::kGt, i + 1);
    case '$':
      return Make(Tok::kDollar, i + 1);
    case '(':
      return Make(Tok::kLParen, i + 1);
    case ')':
      return Make(Tok::kRParen, i + 1);
    case ',':
      return Make(Tok::kComma, i + 1);
    default:
      return Make(Tok::kError, i + 1);
  }
}

}  // namespace tv
