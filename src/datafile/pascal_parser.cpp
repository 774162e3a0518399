// datafile/pascal_parser.cpp: reads the types of a Pascal source into typed nodes
// (pascal_sections.cpp finds the sections they are declared in).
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

}  // namespace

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

// A source is the user's: types nested deeper than any declaration needs stop the
// reading instead of the stack.
bool Parser::enter_nesting() {
  if (depth_ < max_depth) {
    ++depth_;
    return true;
  }
  if (error_.empty()) error_ = cat("The declaration", in_line(peek().line), " is nested too deep", no_structure);
  return false;
}

int Parser::type_expression() {
  if (!error_.empty() || !enter_nesting()) return -1;
  int node = type_body();
  --depth_;
  return node;
}

int Parser::type_body() {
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
    if (is_symbol("(") || opens_end(at_)) ++depth;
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
