// datafile/pascal_lexer.h: the tokens of a Pascal source, each with the compiler
// settings that the directives before it left (record alignment, enumeration size,
// Integer size, long strings), so that the parser reads every declaration under the
// settings it was compiled with. Comments go; directives change the settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/pascal_declarations.h"

namespace datafile::pascal {

// What shapes a declaration at one point of the source.
struct Settings {
  int record_align = 1;   // the limit for a record that is not `packed`
  int enum_size = 1;      // the smallest size of an enumeration: 1, 2 or 4
  int integer_size = 2;   // Integer: 2 (SmallInt) or 4 (LongInt)
  bool long_strings = false;  // String without a length is an AnsiString
};

enum class TokenKind {
  identifier,  // names and reserved words; `upper` tells which
  number,      // a whole number; `value` holds it
  real,        // a number with a fraction or exponent, or too large for 64 bits
  string,      // a quoted string or #codes; `text` holds its bytes
  symbol,      // ( ) [ ] , ; : = .. . ^ + - * / < > <= >= <> := @
  end,         // after the last token
};

struct Token {
  TokenKind kind = TokenKind::end;
  std::string text;   // as written (a string: its characters)
  std::string upper;  // identifiers: upper-cased, for keywords and lookups
  int64_t value = 0;
  int line = 1;
  Settings settings;
};

// The tokens of source, ending with one of kind end. Never fails: an unterminated
// comment runs to the end, an unterminated string to the end of its line, and a
// character that starts no token is a symbol of its own (the parser refuses it).
std::vector<Token> lex_pascal(std::string_view source, PascalCompiler compiler, int align);

// Is upper (upper case) a reserved word of Turbo Pascal, Free Pascal or Delphi,
// which no field or type can be named?
bool is_reserved_word(std::string_view upper);

}  // namespace datafile::pascal
