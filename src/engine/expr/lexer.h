// Splits an expression text into tokens. Names are upper-cased as they are
// read, so field names, function names and the logical words ignore case.
#pragma once

#include <string>
#include <string_view>

namespace tv {

enum class Tok {
  kEnd,
  kError,   // a character or word that is no token, or an unterminated string
  kNumber,  // number, decimals
  kString,  // text
  kName,    // text (upper case); alias when written alias->name
  kTrue,
  kFalse,
  kNot,
  kAnd,
  kOr,
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kPower,    // ^ or **
  kEq,       // =
  kExactEq,  // ==
  kNe,       // # or <>
  kLt,
  kLe,
  kGt,
  kGe,
  kDollar,
  kLParen,
  kRParen,
  kComma,
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  std::string alias;
  double number = 0;
  int decimals = 0;
  std::size_t start = 0;  // offset of the token's first character
  std::size_t end = 0;    // offset just past the token
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  // Reads the next token.
  Token Next();
  // The next token without consuming it.
  const Token& Peek();
  // Offset just past the last token read (where the parse stands).
  std::size_t Position() const { return pos_; }

 private:
  Token Scan();
  Token Make(Tok kind, std::size_t end);
  bool ScanName(std::size_t& i, std::string& name);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t scan_ = 0;
  std::size_t token_start_ = 0;
  bool peeked_ = false;
  Token peek_;
};

}  // namespace tv
