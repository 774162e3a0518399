// datafile/pascal_constants.cpp: the values of constant expressions, as array
// bounds, subrange bounds, string lengths and const declarations use them.
//
// Read: whole numbers ($hex, %binary, &octal), one-character strings, True/False,
// constants and enumeration values declared before, + - * div mod and or xor not
// shl shr, parentheses, Ord Chr Succ Pred, and Low High SizeOf of a type. A value
// that is no ordinal (a real, a longer string) is not refused where it is declared,
// only where a type uses it: a program's other constants do not matter.
#include <limits>

#include "datafile/pascal_parser.h"
#include "platform/text.h"

namespace datafile::pascal {

namespace {

constexpr int64_t largest = std::numeric_limits<int64_t>::max();
constexpr int64_t smallest = std::numeric_limits<int64_t>::min();

// a + b, a - b and a * b, false when the result does not fit 64 bits.
bool sum(int64_t a, int64_t b, int64_t& result) {
  if ((b > 0 && a > largest - b) || (b < 0 && a < smallest - b)) return false;
  result = a + b;
  return true;
}
bool subtract(int64_t a, int64_t b, int64_t& result) {
  if ((b < 0 && a > largest + b) || (b > 0 && a < smallest + b)) return false;
  result = a - b;
  return true;
}
bool multiply(int64_t a, int64_t b, int64_t& result) {
  bool fits = a == 0 || b == 0 ||
              (a > 0 ? (b > 0 ? a <= largest / b : b >= smallest / a)
                     : (b > 0 ? a >= smallest / b : b >= largest / a));
  if (fits) result = a * b;
  return fits;
}

}  // namespace

Value Parser::not_ordinal(std::string_view what, int line) const {
  Value value;
  value.failure = cat(what, in_line(line), " is not a whole number", no_structure);
  return value;
}

int64_t Parser::bound(const Value& value, int line, int& problem) {
  if (problem < 0 && !value.failure.empty()) problem = failed(line, value.failure);
  return value.number;
}

// An operator of the adding level (+ - or xor) or the multiplying one (* / div mod
// and shl shr), which binds closer.
bool Parser::at_operator(bool adding) const {
  if (adding) return is_symbol("+") || is_symbol("-") || is_word("OR") || is_word("XOR");
  return is_symbol("*") || is_symbol("/") || is_word("DIV") || is_word("MOD") || is_word("AND") ||
         is_word("SHL") || is_word("SHR");
}

Value Parser::operation(bool adding) {
  auto operand = [&] { return adding ? operation(false) : factor(); };
  Value left = operand();
  while (error_.empty() && at_operator(adding)) {
    std::string op = peek().kind == TokenKind::symbol ? peek().text : peek().upper;
    int line = peek().line;
    next();
    Value right = operand();
    left = arithmetic(op, left, right, line);
  }
  return left;
}

Value Parser::factor() {
  if (!enter_nesting()) return Value{};
  Value value = factor_body();
  --depth_;
  return value;
}

Value Parser::factor_body() {
  const Token& token = peek();
  if (token.kind == TokenKind::number) {
    next();
    return Value{Ordinal::integer, token.value, -1, ""};
  }
  if (token.kind == TokenKind::real) {
    next();
    return not_ordinal(cat("The number ", token.text), token.line);
  }
  if (token.kind == TokenKind::string) {
    next();
    if (token.text.size() == 1) return Value{Ordinal::character, static_cast<uint8_t>(token.text[0]), -1, ""};
    return not_ordinal(cat("The text '", token.text, "'"), token.line);
  }
  if (accept_symbol("(")) {
    Value inner = expression();
    expect_symbol(")");
    return inner;
  }
  if (accept_symbol("+")) return factor();
  if (accept_symbol("-")) return arithmetic("-", Value{Ordinal::integer, 0, -1, ""}, factor(), token.line);
  if (is_word("NOT")) {
    next();
    Value operand = factor();
    if (operand.kind == Ordinal::integer) operand.number = ~operand.number;
    else if (operand.kind == Ordinal::boolean) operand.number = !operand.number;
    else if (operand.failure.empty()) return not_ordinal("The expression", token.line);
    return operand;
  }
  if (token.kind == TokenKind::identifier) return identifier_value();
  syntax_error("a value");
  return Value{};
}

Value Parser::identifier_value() {
  const Token& name = peek();
  next();
  static const std::string_view functions[] = {"ORD", "CHR", "SUCC", "PRED", "LOW", "HIGH", "SIZEOF"};
  for (std::string_view function : functions)
    if (name.upper == function && is_symbol("(")) return function_value(name.upper, name.line);
  if (name.upper == "TRUE" || name.upper == "FALSE") return Value{Ordinal::boolean, name.upper == "TRUE", -1, ""};
  // MaxInt is High(Integer): 32767, or 2147483647 where Integer has 32 bits.
  if (name.upper == "MAXINT")
    return Value{Ordinal::integer, name.settings.integer_size == 4 ? 2147483647 : 32767, -1, ""};
  if (name.upper == "MAXLONGINT") return Value{Ordinal::integer, 2147483647, -1, ""};
  if (name.upper == "MAXSMALLINT") return Value{Ordinal::integer, 32767, -1, ""};
  auto found = constants_.find(name.upper);
  if (found == constants_.end()) {
    Value value;
    value.failure = cat("Constant ", name.text, in_line(name.line), " is not declared", no_structure);
    return value;
  }
  const Value& value = found->second.value;
  if (value.kind == Ordinal::none && value.failure.empty()) return not_ordinal(cat("Constant ", name.text), name.line);
  return value;
}

Value Parser::function_value(const std::string& function, int line) {
  next();  // "("
  if (function == "LOW" || function == "HIGH" || function == "SIZEOF") return type_property(function, line);
  Value value = expression();
  expect_symbol(")");
  if (!value.failure.empty()) return value;
  if (value.kind == Ordinal::none) return not_ordinal(cat("The argument of ", function), line);
  if (function == "ORD") return Value{Ordinal::integer, value.number, -1, ""};
  if (function == "CHR") {
    if (value.kind != Ordinal::integer || value.number < 0 || value.number > 255)
      return not_ordinal("The argument of Chr", line);
    return Value{Ordinal::character, value.number, -1, ""};
  }
  Value step = arithmetic(function == "SUCC" ? "+" : "-", Value{Ordinal::integer, value.number, -1, ""},
                          Value{Ordinal::integer, 1, -1, ""}, line);
  step.kind = value.kind;
  step.enumeration = value.enumeration;
  return step;
}

// Low, High and SizeOf of a type.
Value Parser::type_property(const std::string& function, int line) {
  int node_index = type_expression();
  expect_symbol(")");
  Value value;
  if (!error_.empty()) return value;
  const Node& node = out_.nodes[node_index];
  if (node.problem >= 0) {
    value.failure = out_.nodes[node.problem].message;
  } else if (function == "SIZEOF") {
    value = Value{Ordinal::integer, node.size, -1, ""};
  } else if (node.ordinal == Ordinal::none) {
    value = not_ordinal(cat("The argument of ", function == "LOW" ? "Low" : "High"), line);
  } else {
    value = Value{node.ordinal, function == "LOW" ? node.low : node.high, node.enumeration, ""};
  }
  return value;
}

Value Parser::arithmetic(const std::string& op, const Value& left, const Value& right, int line) {
  if (!left.failure.empty()) return left;
  if (!right.failure.empty()) return right;
  bool logical = op == "AND" || op == "OR" || op == "XOR";
  if (logical && left.kind == Ordinal::boolean && right.kind == Ordinal::boolean) {
    int64_t a = left.number, b = right.number;
    return Value{Ordinal::boolean, op == "AND" ? (a & b) : op == "OR" ? (a | b) : (a ^ b), -1, ""};
  }
  if (left.kind != Ordinal::integer || right.kind != Ordinal::integer || op == "/")
    return not_ordinal("The expression", line);
  int64_t a = left.number, b = right.number, result = 0;
  bool fits = true;
  if (op == "+") fits = sum(a, b, result);
  else if (op == "-") fits = subtract(a, b, result);
  else if (op == "*") fits = multiply(a, b, result);
  else if (op == "DIV" || op == "MOD") {
    if (b == 0 || (a == smallest && b == -1)) return not_ordinal("The expression", line);
    result = op == "DIV" ? a / b : a % b;
  } else if (op == "SHL" || op == "SHR") {
    if (b < 0 || b > 63) return not_ordinal("The expression", line);
    result = op == "SHL" ? static_cast<int64_t>(static_cast<uint64_t>(a) << b)
                         : static_cast<int64_t>(static_cast<uint64_t>(a) >> b);
  } else {
    result = op == "AND" ? (a & b) : op == "OR" ? (a | b) : (a ^ b);
  }
  if (!fits) return not_ordinal("The expression", line);
  return Value{Ordinal::integer, result, -1, ""};
}

}  // namespace datafile::pascal
