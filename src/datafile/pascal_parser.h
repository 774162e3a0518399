// datafile/pascal_parser.h: the recursive-descent parser behind parse_declarations,
// shared by its files: pascal_sections.cpp walks the source and reads its sections,
// pascal_parser.cpp reads types, pascal_constants.cpp evaluates constant
// expressions (bounds, string lengths).
//
// A syntax error is kept in `error_` and every step returns at once while it is set;
// the declaration being read then becomes a failed node and the parser goes on after
// its ";". So a broken declaration stops only a record that uses it.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/pascal_syntax.h"

namespace datafile::pascal {

// A constant's value: an ordinal of some kind, or why it has none.
struct Value {
  Ordinal kind = Ordinal::none;
  int64_t number = 0;
  int enumeration = -1;  // an enumeration value: its type's node
  std::string failure;   // the whole message when the value cannot be used
};

struct Constant {
  std::string name;  // as written
  Value value;       // kind none: a real, a string, a typed constant ...
};

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, PascalCompiler compiler, const std::string& source_name)
      : tokens_(tokens), compiler_(compiler), source_name_(source_name) {}
  Declarations run();

 private:
  // Tokens.
  const Token& peek(size_t ahead = 0) const;
  bool is_word(std::string_view upper, size_t ahead = 0) const;
  bool is_symbol(std::string_view symbol, size_t ahead = 0) const;
  bool is_name(size_t ahead = 0) const;  // an identifier that is no reserved word
  void next() { if (at_ + 1 < tokens_.size()) ++at_; }
  bool accept_symbol(std::string_view symbol);
  bool expect_symbol(std::string_view symbol);
  bool expect_word(std::string_view upper);
  void syntax_error(std::string_view expected);
  std::string in_line(int line) const;  // " in line N of NAME"

  // Sections, and what lies between them.
  void type_section();
  void const_section();
  void skip_to_semicolon();
  void skip_block(bool statements);
  void skip_type_rest();
  void skip_parens();
  bool subrange_ahead() const;
  bool opens_end(size_t index) const;

  // Types: each returns the node of the type read.
  int add(Node node);
  int failed(int line, std::string message);
  int no_field_type(int line, std::string_view shown);
  bool enter_nesting();
  int type_expression();
  int type_body();
  int named_type();
  int builtin_type(const Token& name);
  int record_type(bool packed);
  int variant_part();
  int array_type();
  int array_of(int index, int element, int line);
  int string_type();
  int enumeration_type();
  int subrange_type();
  int refused_type();
  int opaque_type(std::string_view shown);
  int scalar(char letter, int64_t size, int align, int line);
  int ordinal_scalar(Ordinal kind, int64_t low, int64_t high, int enum_size, int line);

  // Constant expressions (pascal_constants.cpp).
  Value expression() { return operation(true); }
  bool at_operator(bool adding) const;
  Value operation(bool adding);
  Value factor();
  Value factor_body();
  Value identifier_value();
  Value function_value(const std::string& function, int line);
  Value type_property(const std::string& function, int line);
  Value arithmetic(const std::string& op, const Value& left, const Value& right, int line);
  Value not_ordinal(std::string_view what, int line) const;
  int64_t bound(const Value& value, int line, int& problem);

  const std::vector<Token>& tokens_;
  PascalCompiler compiler_;
  const std::string& source_name_;
  size_t at_ = 0;
  static constexpr int max_depth = 100;
  int depth_ = 0;  // types and values being read inside each other
  std::string error_;  // the syntax error of the declaration being read
  Declarations out_;
  std::map<std::string, int> types_;          // upper-case name -> node
  std::map<std::string, Constant> constants_;  // upper-case name -> value
};

}  // namespace datafile::pascal
