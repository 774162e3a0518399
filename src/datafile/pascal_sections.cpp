// datafile/pascal_sections.cpp: the parser's walk through a whole source: the const
// and type sections it reads, and everything else it skips (uses clauses, var
// sections, routine headings and bodies, statements, initialization). Skipping
// counts brackets and the words an `end` closes, so that `const` in a parameter list
// or `type` inside a class is not taken for a section.
#include <algorithm>

#include "datafile/pascal_parser.h"
#include "platform/text.h"

namespace datafile::pascal {

namespace {

bool is_calling_convention(const Token& token) {
  static constexpr std::string_view conventions[] = {"CDECL", "STDCALL", "PASCAL", "REGISTER", "SAFECALL",
                                                     "FAR", "NEAR", "VARARGS", "MWPASCAL", "SYSCALL"};
  return token.kind == TokenKind::identifier &&
         std::find(std::begin(conventions), std::end(conventions), token.upper) != std::end(conventions);
}

}  // namespace

Declarations parse_declarations(const std::vector<Token>& tokens, PascalCompiler compiler,
                                const std::string& source_name) {
  return Parser(tokens, compiler, source_name).run();
}

Declarations Parser::run() {
  while (peek().kind != TokenKind::end) {
    if (is_word("TYPE")) {
      next();
      type_section();
    } else if (is_word("CONST") || is_word("RESOURCESTRING")) {
      next();
      const_section();
    } else if (is_word("BEGIN") || is_word("ASM")) {
      next();
      skip_block(true);
    } else if (is_word("RECORD")) {  // a record type written in a var section
      next();
      skip_block(false);
    } else if (is_word("INITIALIZATION") || is_word("FINALIZATION")) {
      break;  // only statements follow
    } else if (is_symbol("(")) {  // parameters: their const and var are no sections
      skip_parens();
    } else {
      next();
    }
  }
  return std::move(out_);
}

// ---- tokens ------------------------------------------------------------------

const Token& Parser::peek(size_t ahead) const {
  return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
}

bool Parser::is_word(std::string_view upper, size_t ahead) const {
  const Token& token = peek(ahead);
  return token.kind == TokenKind::identifier && token.upper == upper;
}

bool Parser::is_symbol(std::string_view symbol, size_t ahead) const {
  const Token& token = peek(ahead);
  return token.kind == TokenKind::symbol && token.text == symbol;
}

bool Parser::is_name(size_t ahead) const {
  const Token& token = peek(ahead);
  return token.kind == TokenKind::identifier && !is_reserved_word(token.upper);
}

bool Parser::accept_symbol(std::string_view symbol) {
  if (!is_symbol(symbol)) return false;
  next();
  return true;
}

bool Parser::expect_symbol(std::string_view symbol) {
  if (accept_symbol(symbol)) return true;
  syntax_error(cat("\"", symbol, "\""));
  return false;
}

bool Parser::expect_word(std::string_view upper) {
  if (is_word(upper)) {
    next();
    return true;
  }
  std::string lower;
  for (char c : upper) lower += static_cast<char>(c - 'A' + 'a');
  syntax_error(cat("\"", lower, "\""));
  return false;
}

void Parser::syntax_error(std::string_view expected) {
  if (error_.empty()) error_ = cat("Syntax error", in_line(peek().line), " (", expected, " expected)", no_structure);
}

std::string Parser::in_line(int line) const {
  return cat(" in line ", std::to_string(line), " of ", source_name_);
}

// ---- sections ----------------------------------------------------------------

void Parser::type_section() {
  while (is_name() && is_symbol("=", 1)) {
    const Token& name = peek();
    next();
    next();
    size_t start = at_;
    bool is_record = is_word("RECORD") ||
                     ((is_word("PACKED") || is_word("BITPACKED")) && is_word("RECORD", 1));
    int node = type_expression();
    while (is_word("DEPRECATED") || is_word("PLATFORM") || is_word("EXPERIMENTAL")) {
      next();
      if (peek().kind == TokenKind::string) next();
    }
    if (error_.empty()) expect_symbol(";");
    if (!error_.empty()) {
      node = failed(name.line, error_);
      error_.clear();
      at_ = start;
      skip_to_semicolon();
      accept_symbol(";");
    }
    // A procedural type's calling convention follows its ";": `procedure; cdecl;`.
    while (is_calling_convention(peek()) && is_symbol(";", 1)) {
      next();
      next();
    }
    types_[name.upper] = node;
    out_.types.push_back({name.text, name.line, node, is_record});
  }
}

void Parser::const_section() {
  while (is_name() && (is_symbol("=", 1) || is_symbol(":", 1))) {
    const Token& name = peek();
    next();
    Constant constant{name.text, {}};
    // A typed constant is a variable with a first value: no bound can use it.
    if (is_symbol("=")) {
      next();
      size_t start = at_;
      constant.value = expression();
      // A constant that is no ordinal is refused where a type uses it, by its name.
      if (!error_.empty() || !is_symbol(";") || !constant.value.failure.empty()) {
        error_.clear();
        constant.value = Value{};
        at_ = start;
      }
    }
    skip_to_semicolon();
    accept_symbol(";");
    constants_[name.upper] = constant;
  }
}

// Does the token at index open a part that an `end` closes, in a declaration?
// `case` does not: a variant part ends with its record.
bool Parser::opens_end(size_t index) const {
  const std::vector<Token>& tokens = tokens_;
  const Token& token = tokens[index];
  if (token.kind != TokenKind::identifier) return false;
  if (token.upper == "RECORD") return true;
  bool body = token.upper == "CLASS" || token.upper == "OBJECT" || token.upper == "INTERFACE" ||
              token.upper == "DISPINTERFACE";
  if (!body || index == 0 || index + 1 >= tokens.size()) return false;
  const Token& before = tokens[index - 1];
  const Token& after = tokens[index + 1];
  bool declared = (before.kind == TokenKind::symbol && before.text == "=") || before.upper == "PACKED";
  bool forward = (after.kind == TokenKind::symbol && after.text == ";") || after.upper == "OF";
  return declared && !forward;
}

// Skips to the ";" that ends the declaration under way (not past it).
void Parser::skip_to_semicolon() {
  int depth = 0;
  while (peek().kind != TokenKind::end) {
    if (depth == 0 && is_symbol(";")) return;
    if (is_symbol("(") || is_symbol("[") || opens_end(at_)) ++depth;
    else if ((is_symbol(")") || is_symbol("]") || is_word("END")) && depth > 0) --depth;
    next();
  }
}

// Skips past the `end` that closes a block just opened: statements (begin, try,
// asm and case open one) or a declaration (record, class ... open one).
void Parser::skip_block(bool statements) {
  int depth = 1;
  while (depth > 0 && peek().kind != TokenKind::end) {
    if (is_word("END")) --depth;
    else if (statements && (is_word("BEGIN") || is_word("TRY") || is_word("ASM") || is_word("CASE"))) ++depth;
    else if (!statements && opens_end(at_)) ++depth;
    next();
  }
}

// Skips the rest of a type up to what ends it (";", ")", "]", "=" or `end` outside
// brackets), not past it.
void Parser::skip_type_rest() {
  int depth = 0;
  while (peek().kind != TokenKind::end) {
    bool closing = is_symbol(")") || is_symbol("]") || is_word("END");
    if (depth == 0 && (closing || is_symbol(";") || is_symbol("="))) return;
    if (is_symbol("(") || is_symbol("[") || opens_end(at_)) ++depth;
    else if (closing) --depth;
    next();
  }
}

// Skips a bracketed group, ( ) or [ ], with the groups inside it.
void Parser::skip_parens() {
  int depth = 0;
  do {
    if (is_symbol("(") || is_symbol("[")) ++depth;
    else if (is_symbol(")") || is_symbol("]")) --depth;
    next();
  } while (depth > 0 && peek().kind != TokenKind::end);
}

// Does a subrange start here: a ".." before what ends the type?
bool Parser::subrange_ahead() const {
  int depth = 0;
  for (size_t i = at_; i < tokens_.size(); ++i) {
    const Token& token = tokens_[i];
    if (token.kind == TokenKind::end) return false;
    if (token.kind == TokenKind::identifier && depth == 0 && (token.upper == "END" || token.upper == "OF"))
      return false;
    if (token.kind != TokenKind::symbol) continue;
    if (token.text == "(" || token.text == "[") ++depth;
    else if (token.text == ")" || token.text == "]") {
      if (depth == 0) return false;
      --depth;
    } else if (depth == 0 && token.text == "..") {
      return true;
    } else if (depth == 0 && (token.text == ";" || token.text == "," || token.text == "=")) {
      return false;
    }
  }
  return false;
}

}  // namespace datafile::pascal
