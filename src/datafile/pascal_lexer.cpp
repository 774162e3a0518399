// datafile/pascal_lexer.cpp: splits a Pascal source into tokens and follows the
// directives that change a record's layout.
//
// Directives followed ({$...} and (*$...*), several switches in one: {$A+,H-}):
//   {$PACKRECORDS n|C|DEFAULT|NORMAL}, {$A n}, {$ALIGN n|ON|OFF|RESET}, {$A+}, {$A-}
//   {$PACKENUM n|DEFAULT|NORMAL}, {$MINENUMSIZE n}, {$Z1} {$Z2} {$Z4}
//   {$H+} {$H-} {$LONGSTRINGS ON|OFF}, {$MODE name} (Free Pascal only)
// Every other directive is ignored; conditional compilation is not followed (both
// branches are read) and include files are not read.
#include "datafile/pascal_lexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "platform/text.h"

namespace datafile::pascal {

namespace {

// The alignment limit a compiler gives records without `packed` or a directive:
// Turbo Pascal never aligns a field; Free Pascal on x86-64 aligns every field at
// its natural alignment (the largest is 16, an Extended); Delphi's default is {$A8}.
int default_align(PascalCompiler compiler, int align_option) {
  if (align_option > 0) return align_option;
  switch (compiler) {
    case PascalCompiler::turbo_pascal: return 1;
    case PascalCompiler::free_pascal: return 16;
    case PascalCompiler::delphi: return 8;
  }
  return 1;
}

// What one mode of Free Pascal makes of Integer, enumerations and String; the
// compilers' own defaults are those of their modes.
struct ModeFacts {
  std::string_view name;
  int integer_size;
  int enum_size;
  bool long_strings;
};

constexpr ModeFacts modes[] = {
    {"TP", 2, 1, false},     {"FPC", 2, 4, false},    {"OBJFPC", 4, 4, false},
    {"DELPHI", 4, 1, true},  {"DELPHIUNICODE", 4, 1, true}, {"MACPAS", 2, 4, false},
    {"ISO", 2, 4, false},    {"EXTENDEDPASCAL", 2, 4, false},
};

const ModeFacts& mode_named(std::string_view name) {
  for (const ModeFacts& mode : modes)
    if (mode.name == name) return mode;
  return modes[1];
}

const ModeFacts& compiler_mode(PascalCompiler compiler) {
  switch (compiler) {
    case PascalCompiler::turbo_pascal: return mode_named("TP");
    case PascalCompiler::free_pascal: return mode_named("FPC");
    case PascalCompiler::delphi: return mode_named("DELPHI");
  }
  return modes[1];
}

// The state the directives change as the source is read.
struct DirectiveState {
  PascalCompiler compiler;
  int align_default;  // what {$PACKRECORDS DEFAULT} returns to
  int enum_default;   // the mode's enumeration size, for {$PACKENUM DEFAULT}
  Settings settings;
};

DirectiveState initial_state(PascalCompiler compiler, int align_option) {
  DirectiveState state{compiler, default_align(compiler, align_option), 1, {}};
  const ModeFacts& mode = compiler_mode(compiler);
  state.enum_default = mode.enum_size;
  state.settings = {state.align_default, mode.enum_size, mode.integer_size, mode.long_strings};
  return state;
}

bool is_power_of_two_up_to(long value, long largest) {
  return value >= 1 && value <= largest && (value & (value - 1)) == 0;
}

long number_or_zero(std::string_view text) {
  if (text.empty() || text.size() > 3) return 0;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// {$A+} means 4 to Free Pascal and 8 to Delphi; to Turbo Pascal it is about
// variables only (its records are never aligned), so it changes nothing there.
void set_align_switch(DirectiveState& state, bool on) {
  if (state.compiler == PascalCompiler::turbo_pascal) return;
  state.settings.record_align = !on ? 1 : state.compiler == PascalCompiler::delphi ? 8 : 4;
}

void set_align(DirectiveState& state, std::string_view argument) {
  long number = number_or_zero(argument);
  if (is_power_of_two_up_to(number, 32)) state.settings.record_align = static_cast<int>(number);
  else if (argument == "ON") set_align_switch(state, true);
  else if (argument == "OFF") set_align_switch(state, false);
  else if (argument == "C") state.settings.record_align = 16;
  else if (argument == "DEFAULT" || argument == "NORMAL" || argument == "RESET")
    state.settings.record_align = state.align_default;
}

void set_enum_size(DirectiveState& state, std::string_view argument) {
  long number = number_or_zero(argument);
  if (number == 1 || number == 2 || number == 4) state.settings.enum_size = static_cast<int>(number);
  else if (argument == "DEFAULT" || argument == "NORMAL") state.settings.enum_size = state.enum_default;
}

void set_mode(DirectiveState& state, std::string_view name) {
  if (state.compiler != PascalCompiler::free_pascal) return;  // only fpc knows {$MODE}
  const ModeFacts& mode = mode_named(name);
  state.enum_default = mode.enum_size;
  state.settings.enum_size = mode.enum_size;
  state.settings.integer_size = mode.integer_size;
  state.settings.long_strings = mode.long_strings;
}

// One switch of a list such as "A+,H-,Z4": a letter and + - or a number.
void apply_switch(DirectiveState& state, char letter, std::string_view value) {
  if (letter == 'A') {
    if (value == "+" || value == "-") set_align_switch(state, value == "+");
    else set_align(state, value);
  } else if (letter == 'H' && (value == "+" || value == "-")) {
    state.settings.long_strings = value == "+";
  } else if (letter == 'Z') {
    set_enum_size(state, value);
  }
}

void apply_directive(DirectiveState& state, std::string_view body) {
  std::string upper;
  for (char c : body) upper += upper_ascii(c);
  std::string_view text = trimmed(upper);
  size_t name_end = 0;
  while (name_end < text.size() && std::isalpha(static_cast<unsigned char>(text[name_end]))) ++name_end;
  std::string_view name = text.substr(0, name_end);
  std::string_view argument = trimmed(text.substr(name_end));
  if (name.size() == 1) {
    // A list of switches; "$I name" and the like have no + - or number: ignored.
    std::string_view rest = text;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view item = trimmed(rest.substr(0, comma));
      if (!item.empty()) apply_switch(state, item[0], trimmed(item.substr(1)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  } else if (name == "PACKRECORDS" || name == "ALIGN") {
    set_align(state, argument);
  } else if (name == "PACKENUM" || name == "MINENUMSIZE") {
    set_enum_size(state, argument);
  } else if (name == "LONGSTRINGS") {
    if (argument == "ON" || argument == "OFF") state.settings.long_strings = argument == "ON";
  } else if (name == "MODE") {
    set_mode(state, argument);
  }
}

bool is_identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the source character by character into tokens.
class Lexer {
 public:
  Lexer(std::string_view source, DirectiveState state) : source_(source), state_(state) {}

  std::vector<Token> run() {
    while (skip_blanks_and_comments()) read_token();
    Token end = make(TokenKind::end, "");
    tokens_.push_back(end);
    return std::move(tokens_);
  }

 private:
  char at(size_t i) const { return i < source_.size() ? source_[i] : '\0'; }

  Token make(TokenKind kind, std::string text) const {
    Token token;
    token.kind = kind;
    token.text = std::move(text);
    token.line = line_;
    token.settings = state_.settings;
    return token;
  }

  void count_lines(size_t from, size_t to) {
    for (size_t i = from; i < to && i < source_.size(); ++i)
      if (source_[i] == '\n') ++line_;
  }

  // Skips a comment whose text starts at `from` and which ends with `close`; a
  // directive ("$" first) is applied.
  void skip_comment(size_t from, std::string_view close) {
    size_t end = source_.find(close, from);
    size_t body_end = end == std::string_view::npos ? source_.size() : end;
    if (at(from) == '$') apply_directive(state_, source_.substr(from + 1, body_end - from - 1));
    size_t next = end == std::string_view::npos ? source_.size() : end + close.size();
    count_lines(position_, next);
    position_ = next;
  }

  // False at the end of the source.
  bool skip_blanks_and_comments() {
    while (position_ < source_.size()) {
      char c = source_[position_];
      if (c == '\n') {
        ++line_;
        ++position_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++position_;
      } else if (c == '{') {
        skip_comment(position_ + 1, "}");
      } else if (c == '(' && at(position_ + 1) == '*') {
        skip_comment(position_ + 2, "*)");
      } else if (c == '/' && at(position_ + 1) == '/') {
        while (position_ < source_.size() && source_[position_] != '\n') ++position_;
      } else {
        return true;
      }
    }
    return false;
  }

  void read_token() {
    char c = source_[position_];
    if (is_identifier_start(c) || (c == '&' && is_identifier_start(at(position_ + 1)))) {
      read_identifier();
    } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '$' && std::isxdigit(static_cast<unsigned char>(at(position_ + 1)))) ||
               (c == '%' && (at(position_ + 1) == '0' || at(position_ + 1) == '1')) ||
               (c == '&' && at(position_ + 1) >= '0' && at(position_ + 1) <= '7')) {
      read_number();
    } else if (c == '\'' || c == '#') {
      read_string();
    } else {
      read_symbol();
    }
  }

  void read_identifier() {
    if (source_[position_] == '&') ++position_;  // &name: a reserved word used as a name
    size_t start = position_;
    while (is_identifier_char(at(position_))) ++position_;
    Token token = make(TokenKind::identifier, std::string(source_.substr(start, position_ - start)));
    for (char ch : token.text) token.upper += upper_ascii(ch);
    tokens_.push_back(std::move(token));
  }

  // Digits of a base into value; false when it does not fit 63 bits.
  bool read_digits(int base, uint64_t& value) {
    bool fits = true;
    while (true) {
      char c = at(position_);
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : std::isxdigit(static_cast<unsigned char>(c)) ? upper_ascii(c) - 'A' + 10
                                                                 : 99;
      if (digit >= base) break;
      if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - digit) / base) fits = false;
      else value = value * base + digit;
      ++position_;
    }
    return fits;
  }

  void read_number() {
    size_t start = position_;
    char prefix = source_[position_];
    int base = prefix == '$' ? 16 : prefix == '%' ? 2 : prefix == '&' ? 8 : 10;
    if (base != 10) ++position_;
    uint64_t value = 0;
    bool fits = read_digits(base, value);
    bool whole = fits;
    if (base == 10) {
      // "1..9" is a range: only a digit after the point makes a fraction.
      if (at(position_) == '.' && std::isdigit(static_cast<unsigned char>(at(position_ + 1)))) {
        whole = false;
        ++position_;
        while (std::isdigit(static_cast<unsigned char>(at(position_)))) ++position_;
      }
      if (upper_ascii(at(position_)) == 'E') {
        size_t digits = position_ + 1 + (at(position_ + 1) == '+' || at(position_ + 1) == '-');
        if (std::isdigit(static_cast<unsigned char>(at(digits)))) {
          whole = false;
          position_ = digits;
          while (std::isdigit(static_cast<unsigned char>(at(position_)))) ++position_;
        }
      }
    }
    Token token = make(whole ? TokenKind::number : TokenKind::real,
                       std::string(source_.substr(start, position_ - start)));
    token.value = static_cast<int64_t>(value);
    tokens_.push_back(std::move(token));
  }

  // 'It''s', #13, #$0D and their concatenation 'a'#13'b' are one string.
  void read_string() {
    Token token = make(TokenKind::string, "");
    while (at(position_) == '\'' || at(position_) == '#') {
      if (source_[position_] == '#') {
        ++position_;
        uint64_t code = 0;
        bool hex = at(position_) == '$';
        if (hex) ++position_;
        read_digits(hex ? 16 : 10, code);
        token.text += static_cast<char>(code & 0xFF);
        continue;
      }
      ++position_;
      while (position_ < source_.size() && source_[position_] != '\n') {
        if (source_[position_] == '\'') {
          if (at(position_ + 1) != '\'') break;
          ++position_;
        }
        token.text += source_[position_++];
      }
      if (at(position_) == '\'') ++position_;
    }
    tokens_.push_back(std::move(token));
  }

  void read_symbol() {
    static constexpr std::array<std::string_view, 7> pairs = {"..", "<=", ">=", "<>", ":=", "(.", ".)"};
    std::string_view two = source_.substr(position_, 2);
    std::string text(1, source_[position_]);
    if (std::find(pairs.begin(), pairs.end(), two) != pairs.end()) text = std::string(two);
    position_ += text.size();
    // (. and .) are the old spellings of [ and ].
    if (text == "(.") text = "[";
    if (text == ".)") text = "]";
    tokens_.push_back(make(TokenKind::symbol, text));
  }

  std::string_view source_;
  DirectiveState state_;
  size_t position_ = 0;
  int line_ = 1;
  std::vector<Token> tokens_;
};

// The reserved words of the three compilers together: a declaration may use none
// of them as a name, and a written declaration must not.
constexpr std::string_view reserved_words[] = {
    "AND", "ARRAY", "AS", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR",
    "DESTRUCTOR", "DISPINTERFACE", "DIV", "DO", "DOWNTO", "ELSE", "END", "EXCEPT",
    "EXPORTS", "FILE", "FINALIZATION", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF",
    "IMPLEMENTATION", "IN", "INHERITED", "INITIALIZATION", "INLINE", "INTERFACE", "IS",
    "LABEL", "LIBRARY", "MOD", "NIL", "NOT", "OBJECT", "OF", "ON", "OPERATOR", "OR",
    "OUT", "PACKED", "PROCEDURE", "PROGRAM", "PROPERTY", "RAISE", "RECORD",
    "REINTRODUCE", "REPEAT", "RESOURCESTRING", "SELF", "SET", "SHL", "SHR", "STRING",
    "THEN", "THREADVAR", "TO", "TRY", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "WHILE",
    "WITH", "XOR", "BITPACKED",
};

}  // namespace

std::vector<Token> lex_pascal(std::string_view source, PascalCompiler compiler, int align) {
  return Lexer(source, initial_state(compiler, align)).run();
}

bool is_reserved_word(std::string_view upper) {
  return std::find(std::begin(reserved_words), std::end(reserved_words), upper) != std::end(reserved_words);
}

}  // namespace datafile::pascal
