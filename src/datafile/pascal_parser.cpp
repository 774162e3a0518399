// datafile/pascal_parser.cpp: reads the const and type sections of a Pascal source
// into typed nodes and skips everything else of a program or unit.
//
// Grammar read (keywords in any case):
//   section   = "type" { name "=" type [hints] ";" } | "const" { name ["=" expr | ":" ...] ";" }
//   type      = ["packed"] record | ["packed"] array | "string" ["[" expr "]"] | "(" names ")"
//             | expr ".." expr | name ["." name] | "type" type
//             | set, file, ^T, procedure, function, class, object, interface (no field type)
//   record    = "record" { names ":" type ";" } [variant part: no field type] "end"
//   array     = "array" "[" type {"," type} "]" "of" type
// A record's layout is worked out when it closes (pascal_layout.cpp says the rules).
#include "datafile/pascal_parser.h"

#include <algorithm>
#include <limits>

#include "datafile/pascal_layout.h"
#include "datafile/pascal_types.h"
#include "platform/text.h"

namespace datafile::pascal {

namespace {

// Tokens that need no blank before them, or after them, in a type shown in a message.
bool binds_left(std::string_view text) {
  return text == ")" || text == "]" || text == "," || text == ";" || text == ":" || text == "..";
}
bool binds_right(std::string_view text) {
  return text == "(" || text == "[" || text == "^" || text == "..";
}

// The range of values of a scalar type that can bound a subrange or index an array.
void set_ordinal_range(Node& node, const PascalTypeFact& fact) {
  constexpr int64_t int64_max = std::numeric_limits<int64_t>::max();
  struct Range { char type; int64_t low, high; };
  static constexpr Range ranges[] = {
      {'B', 0, 255},           {'T', -128, 127},      {'I', -32768, 32767},
      {'W', 0, 65535},         {'L', -2147483648LL, 2147483647}, {'U', 0, 4294967295LL},
      {'J', std::numeric_limits<int64_t>::min(), int64_max}, {'Q', 0, int64_max},
      {'C', 0, 255},
  };
  for (const Range& range : ranges) {
    if (range.type != fact.type) continue;
    node.ordinal = fact.type == 'C' ? Ordinal::character : Ordinal::integer;
    node.low = range.low;
    node.high = range.high;
  }
  if (equal_ignoring_case(fact.name, "Boolean")) {
    node.ordinal = Ordinal::boolean;
    node.high = 1;
  }
}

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
static bool opens_declaration_end(const std::vector<Token>& tokens, size_t index) {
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
    if (is_symbol("(") || is_symbol("[") || opens_declaration_end(tokens_, at_)) ++depth;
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
    else if (!statements && opens_declaration_end(tokens_, at_)) ++depth;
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
    if (is_symbol("(") || is_symbol("[") || opens_declaration_end(tokens_, at_)) ++depth;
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

// ---- types -------------------------------------------------------------------

int Parser::add(Node node) {
  out_.nodes.push_back(std::move(node));
  int index = static_cast<int>(out_.nodes.size()) - 1;
  if (out_.nodes[index].kind == NodeKind::failed) out_.nodes[index].problem = index;
  return index;
}

int Parser::failed(int line, std::string message) {
  Node node;
  node.kind = NodeKind::failed;
  node.line = line;
  node.message = std::move(message);
  return add(std::move(node));
}

int Parser::no_field_type(int line, std::string_view shown) {
  return failed(line, cat("Type ", shown, in_line(line), " has no field type", no_structure));
}

int Parser::type_expression() {
  if (!error_.empty()) return -1;
  if (is_word("PACKED")) {
    next();
    if (is_word("RECORD")) return record_type(true);
    if (is_word("ARRAY")) return array_type();  // packed arrays are laid out as arrays
    if (is_word("OBJECT") || is_word("CLASS")) return opaque_type(peek().text);
    if (is_word("SET") || is_word("FILE")) return refused_type();
    syntax_error("\"record\"");
    return -1;
  }
  if (is_word("BITPACKED")) return refused_type();
  if (is_word("RECORD")) return record_type(false);
  if (is_word("ARRAY")) return array_type();
  if (is_word("STRING")) return string_type();
  if (is_word("SET") || is_word("FILE") || is_symbol("^") || is_word("PROCEDURE") || is_word("FUNCTION") ||
      (is_word("REFERENCE") && is_word("TO", 1)))
    return refused_type();
  if (is_word("CLASS") || is_word("OBJECT") || is_word("INTERFACE") || is_word("DISPINTERFACE"))
    return opaque_type(peek().text);
  if (is_word("TYPE")) {  // a distinct type of the same layout
    next();
    return type_expression();
  }
  if (is_symbol("(")) return subrange_ahead() ? subrange_type() : enumeration_type();
  if (is_name()) return subrange_ahead() ? subrange_type() : named_type();
  if (peek().kind == TokenKind::number || peek().kind == TokenKind::string || is_symbol("-") || is_symbol("+"))
    return subrange_type();
  syntax_error("a type");
  return -1;
}

int Parser::named_type() {
  const Token* name = &peek();
  next();
  while (is_symbol(".") && peek(1).kind == TokenKind::identifier) {  // Unit.Type
    next();
    name = &peek();
    next();
  }
  auto declared = types_.find(name->upper);
  if (declared != types_.end()) return declared->second;
  return builtin_type(*name);
}

int Parser::builtin_type(const Token& name) {
  if (name.upper == "INTEGER") {
    int size = name.settings.integer_size;
    return scalar(size == 4 ? 'L' : 'I', size, size, name.line);
  }
  if (name.upper == "SHORTSTRING") {
    Node string;
    string.kind = NodeKind::string;
    string.line = name.line;
    string.size = 256;
    return add(std::move(string));
  }
  // Turbo Pascal's Real is the 6-byte real; Free Pascal's and Delphi's a Double.
  const PascalTypeFact* fact =
      name.upper != "REAL" ? find_pascal_type(name.text)
                           : find_pascal_type(compiler_ == PascalCompiler::turbo_pascal ? "Real48" : "Double");
  if (fact == nullptr) return failed(name.line, cat("Type ", name.text, in_line(name.line), " is not declared", no_structure));
  if (fact->type == 0) return no_field_type(name.line, name.text);
  int node = scalar(fact->type, fact->size, fact->align, name.line);
  set_ordinal_range(out_.nodes[node], *fact);
  return node;
}

int Parser::scalar(char letter, int64_t size, int align, int line) {
  Node node;
  node.kind = NodeKind::scalar;
  node.line = line;
  node.letter = letter;
  node.size = size;
  node.align = align;
  return add(std::move(node));
}

// An enumeration or subrange takes the smallest whole number that holds its range
// and is at least enum_size bytes (1 for a subrange of numbers): unsigned when no
// value is below 0, as fpc chooses; 8 bytes is always signed.
int Parser::ordinal_scalar(Ordinal kind, int64_t low, int64_t high, int enum_size, int line) {
  struct Choice { int size; char unsigned_type, signed_type; int64_t unsigned_high, signed_low, signed_high; };
  static constexpr Choice choices[] = {
      {1, 'B', 'T', 255, -128, 127},
      {2, 'W', 'I', 65535, -32768, 32767},
      {4, 'U', 'L', 4294967295LL, -2147483648LL, 2147483647},
  };
  char letter = 'J';
  int size = 8;
  if (kind == Ordinal::character || kind == Ordinal::boolean) {
    letter = kind == Ordinal::character ? 'C' : 'B';
    size = 1;
  } else {
    for (const Choice& choice : choices) {
      if (choice.size < enum_size) continue;
      bool fits_unsigned = low >= 0 && high <= choice.unsigned_high;
      if (!fits_unsigned && (low < choice.signed_low || high > choice.signed_high)) continue;
      letter = fits_unsigned ? choice.unsigned_type : choice.signed_type;
      size = choice.size;
      break;
    }
  }
  int node = scalar(letter, size, size, line);
  out_.nodes[node].ordinal = kind;
  out_.nodes[node].low = low;
  out_.nodes[node].high = high;
  return node;
}

int Parser::record_type(bool packed) {
  const Token& keyword = peek();
  next();
  Node record;
  record.kind = NodeKind::record;
  record.line = keyword.line;
  while (error_.empty()) {
    if (is_word("END")) {
      next();
      break;
    }
    if (is_word("CASE")) {
      record.problem = variant_part();
      break;
    }
    if (accept_symbol(";")) continue;
    std::vector<const Token*> names;
    do {
      if (!is_name()) {
        syntax_error("a field name");
        return -1;
      }
      names.push_back(&peek());
      next();
    } while (accept_symbol(","));
    if (!expect_symbol(":")) return -1;
    int type = type_expression();
    if (!error_.empty()) return -1;
    for (const Token* name : names) record.fields.push_back({name->text, name->line, type, 0});
    if (!is_word("END") && !expect_symbol(";")) return -1;
  }
  if (!error_.empty()) return -1;
  lay_out_record(record, packed ? 1 : keyword.settings.record_align, out_.nodes);
  return add(std::move(record));
}

// A variant part overlays fields; a structure has one field per place. Skipped to
// the `end` of its record, which it always closes.
int Parser::variant_part() {
  int line = peek().line;
  int depth = 0;
  while (peek().kind != TokenKind::end && !(depth == 0 && is_word("END"))) {
    if (is_symbol("(") || opens_declaration_end(tokens_, at_)) ++depth;
    else if (is_symbol(")") || is_word("END")) --depth;
    next();
  }
  next();
  return failed(line, cat("Variant part (case)", in_line(line), " has no field type", no_structure));
}

int Parser::array_type() {
  size_t start = at_;
  int line = peek().line;
  next();
  if (is_word("OF")) {  // a dynamic array: a reference to elements elsewhere
    at_ = start;
    return refused_type();
  }
  if (!expect_symbol("[")) return -1;
  std::vector<int> indexes;
  do {
    indexes.push_back(type_expression());
    if (!error_.empty()) return -1;
  } while (accept_symbol(","));
  if (!expect_symbol("]") || !expect_word("OF")) return -1;
  int element = type_expression();
  if (!error_.empty()) return -1;
  for (size_t i = indexes.size(); i-- > 0;) element = array_of(indexes[i], element, line);
  return element;
}

int Parser::array_of(int index, int element, int line) {
  Node array;
  array.kind = NodeKind::array;
  array.line = line;
  array.element = element;
  array.index = index;
  const Node& bounds = out_.nodes[index];
  array.low = bounds.low;
  array.high = bounds.high;
  if (bounds.problem >= 0) array.problem = bounds.problem;
  else if (bounds.ordinal == Ordinal::none) array.problem = -2;
  else array.problem = out_.nodes[element].problem;
  if (array.problem == -2)
    array.problem = failed(line, cat("The index of the array", in_line(line), " is no ordinal type", no_structure));
  if (array.problem < 0) lay_out_array(array, out_.nodes[element]);
  return add(std::move(array));
}

int Parser::string_type() {
  const Token& keyword = peek();
  next();
  int64_t length = 255;
  if (accept_symbol("[")) {
    Value value = expression();
    if (!expect_symbol("]")) return -1;
    int problem = -1;
    length = bound(value, keyword.line, problem);
    if (problem >= 0) return problem;
    if (value.kind != Ordinal::integer) return failed(keyword.line, not_ordinal("The string length", keyword.line).failure);
    if (length < 1 || length > 255)
      return failed(keyword.line, cat("String length ", std::to_string(length), in_line(keyword.line),
                                      " is not 1 to 255", no_structure));
  } else if (keyword.settings.long_strings) {
    return no_field_type(keyword.line, keyword.text);
  }
  Node string;
  string.kind = NodeKind::string;
  string.line = keyword.line;
  string.size = length + 1;
  return add(std::move(string));
}

int Parser::enumeration_type() {
  const Token& open = peek();
  next();
  std::vector<std::pair<const Token*, int64_t>> values;
  int64_t value = 0;
  int problem = -1;
  do {
    if (!is_name()) {
      syntax_error("a name");
      return -1;
    }
    const Token* name = &peek();
    next();
    if (accept_symbol("=") || accept_symbol(":=")) value = bound(expression(), name->line, problem);
    if (!error_.empty()) return -1;
    values.push_back({name, value++});
  } while (accept_symbol(","));
  if (!expect_symbol(")")) return -1;
  if (problem >= 0) return problem;
  auto [low, high] = std::minmax_element(values.begin(), values.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
  int node = ordinal_scalar(Ordinal::enumeration, low->second, high->second, open.settings.enum_size, open.line);
  Node& enumeration = out_.nodes[node];
  enumeration.enumeration = node;
  // The names by value, for the text of an index; a long range keeps numbers.
  if (high->second - low->second < 65536) enumeration.names.resize(high->second - low->second + 1);
  for (const auto& [name, number] : values) {
    if (!enumeration.names.empty()) enumeration.names[number - enumeration.low] = name->text;
    constants_[name->upper] = Constant{name->text, Value{Ordinal::enumeration, number, node, ""}};
  }
  return node;
}

int Parser::subrange_type() {
  const Token& first = peek();
  Value low = expression();
  if (!expect_symbol("..")) return -1;
  Value high = expression();
  if (!error_.empty()) return -1;
  int problem = -1;
  int64_t low_number = bound(low, first.line, problem);
  int64_t high_number = bound(high, first.line, problem);
  if (problem >= 0) return problem;
  if (low.kind != high.kind || low.enumeration != high.enumeration)
    return failed(first.line, cat("The bounds of the subrange", in_line(first.line), " are of two types", no_structure));
  if (low_number > high_number)
    return failed(first.line, cat("Subrange ", std::to_string(low_number), "..", std::to_string(high_number),
                                  in_line(first.line), " holds no value", no_structure));
  int enum_size = low.kind == Ordinal::enumeration ? first.settings.enum_size : 1;
  int node = ordinal_scalar(low.kind, low_number, high_number, enum_size, first.line);
  out_.nodes[node].enumeration = low.enumeration;
  return node;
}

// A type that no field can hold: skipped, and shown in the message as written.
int Parser::refused_type() {
  size_t start = at_;
  int line = peek().line;
  next();
  skip_type_rest();
  std::string shown;
  for (size_t i = start; i < at_; ++i) {
    const std::string& text = tokens_[i].text;
    bool call = text == "(" && tokens_[i - 1].kind == TokenKind::identifier && tokens_[i - 1].upper != "OF";
    bool tight = shown.empty() || binds_left(text) || binds_right(tokens_[i - 1].text) || call;
    std::string piece = tight ? text : " " + text;
    if (shown.size() + piece.size() > 30) break;
    shown += piece;
    if (tokens_[i].upper == "RECORD") break;  // not its fields
  }
  return no_field_type(line, shown);
}

// A class, object or interface: what it holds lies elsewhere or next to hidden
// fields; skipped with its body.
int Parser::opaque_type(std::string_view shown) {
  std::string keyword(shown);
  int line = peek().line;
  next();
  if (is_word("OF")) {
    skip_type_rest();
  } else {
    if (is_symbol("(")) skip_parens();  // the heritage
    if (is_symbol("[")) skip_parens();  // an interface's GUID
    if (!is_symbol(";")) skip_block(false);
  }
  return no_field_type(line, keyword);
}

}  // namespace datafile::pascal
