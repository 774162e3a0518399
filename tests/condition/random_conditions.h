// condition/random_conditions.h: random FOR conditions and records for the tests
// that hold the condition's paths equal. A condition is built as a tree (groups of
// comparisons, sides made of fields, constants, substring operators and terms) and
// written out as the clause extraction hands it over; records hold the edge values
// of every field type. The tree can be made smaller piece by piece, so that a
// failing case is shown at its smallest.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "support/differential.h"

namespace random_conditions {

// Two fields of each type (one Comp); texts short (often full to the brim),
// middling and as long as a text can be.
// The longest text goes last: every field starts within the 255 a descriptor's
// offset can hold.
inline const std::vector<datafile::FieldSpec> fields = {
    {"B1", 'B', 1}, {"B2", 'B', 1},  {"C1", 'C', 1},   {"C2", 'C', 1}, {"I1", 'I', 2},
    {"I2", 'I', 2}, {"W1", 'W', 2},  {"W2", 'W', 2},   {"L1", 'L', 4}, {"L2", 'L', 4},
    {"R1", 'R', 6}, {"R2", 'R', 6},  {"S1", 'S', 6},   {"S2", 'S', 41},
    {"T1", 'T', 1}, {"T2", 'T', 1},  {"U1", 'U', 4},   {"U2", 'U', 4}, {"J1", 'J', 8},
    {"J2", 'J', 8}, {"Q1", 'Q', 8},  {"Q2", 'Q', 8},   {"K1", 'K', 8}, {"Y1", 'Y', 8},
    {"Y2", 'Y', 8}, {"F1", 'F', 4},  {"F2", 'F', 4},   {"D1", 'D', 8}, {"D2", 'D', 8},
    {"E1", 'E', 10}, {"E2", 'E', 10}, {"S3", 'S', 255},
};

// The letters of the first structures, which the reference below knows.
inline bool is_old_type(char type) { return std::string_view("BCILRSW").find(type) != std::string_view::npos; }

inline int offset_of(size_t field) {
  int offset = 0;
  for (size_t k = 0; k < field; ++k) offset += fields[k].size;
  return offset;
}
inline int record_length() { return offset_of(fields.size()); }

// The field table of a file of these fields.
inline datafile::FieldTable table() {
  datafile::FieldTable made;
  for (size_t k = 0; k < fields.size(); ++k) {
    datafile::FieldDescriptor& field = made.fields[made.field_count++];
    field.name = fields[k].name;
    field.type = fields[k].type;
    field.size = static_cast<uint8_t>(fields[k].size);
    field.offset = static_cast<uint8_t>(offset_of(k));
  }
  made.record_length = static_cast<uint16_t>(record_length());
  return made;
}

enum class Kind : uint8_t {
  group,       // parts: members; joins: the connectives between them
  comparison,  // parts: the two sides; literal: the relation
  mark,        // (*)
  field,       // literal: its name
  number,      // literal: as typed
  text,        // literal: the text inside the quotes
  substring,   // parts: the text argument; start, length
  chain,       // parts: operands; joins: the operators between them
  bracket,     // parts: the term inside
};

struct Node {
  Kind kind = Kind::group;
  std::string literal;
  std::vector<Node> parts;
  std::vector<std::string> joins;
  bool is_negated = false;  // group: NOT before its first member
  bool is_bare = false;     // the whole condition one comparison typed without brackets
  int start = 0, length = 0;
};

inline Node node_of(Kind kind) {
  Node node;
  node.kind = kind;
  return node;
}

// The text as the clause extraction leaves it (upper case outside quotes, no
// blanks outside quotes). A member group stands in brackets of its own.
inline std::string render(const Node& node, bool is_member = false) {
  std::string text;
  switch (node.kind) {
    case Kind::group:
      if (node.is_negated) text += "NOT";
      for (size_t k = 0; k < node.parts.size(); ++k) {
        if (k > 0) text += node.joins[k - 1];
        text += render(node.parts[k], true);
      }
      return is_member ? "(" + text + ")" : text;
    case Kind::comparison:
      text = render(node.parts[0]) + node.literal + render(node.parts[1]);
      return node.is_bare ? text : "(" + text + ")";
    case Kind::mark: return "(*)";
    case Kind::field:
    case Kind::number: return node.literal;
    case Kind::text: return "'" + node.literal + "'";
    case Kind::substring:
      return "@(" + render(node.parts[0]) + "," + std::to_string(node.start) + "," + std::to_string(node.length) + ")";
    case Kind::chain:
      for (size_t k = 0; k < node.parts.size(); ++k) {
        if (k > 0) text += node.joins[k - 1];
        text += render(node.parts[k]);
      }
      return text;
    case Kind::bracket: return "(" + render(node.parts[0]) + ")";
  }
  return text;
}

// ---- The reference: the rules of conditions and terms, written out plainly ----

struct Value {
  bool is_failed = false;
  bool is_text = false;
  double number = 0;
  std::string text;
};

inline Value failed() {
  Value value;
  value.is_failed = true;
  return value;
}
inline Value number_value(double number) {
  Value value;
  value.number = number;
  return value;
}
inline Value text_value(std::string text) {
  Value value;
  value.is_text = true;
  value.text = std::move(text);
  return value;
}

// A number as the 6-byte real holds it; a failure beyond its range.
inline Value as_real(double number) {
  uint8_t stored[6];
  if (!datafile::real48_encode(number, stored)) return failed();
  return number_value(datafile::real48_decode(stored));
}

inline Value field_value(const std::string& name, const uint8_t* record) {
  for (size_t k = 0; k < fields.size(); ++k) {
    if (name != fields[k].name) continue;
    const uint8_t* at = record + offset_of(k);
    const char type = fields[k].type;
    if (type == 'C') return text_value(std::string(1, static_cast<char>(at[0])));
    if (type == 'S') {  // a length byte beyond the field holds what the field can
      int length = std::min<int>(at[0], fields[k].size - 1);
      return text_value(std::string(reinterpret_cast<const char*>(at + 1), length));
    }
    return number_value(datafile::decode_number(type, at));
  }
  return failed();
}

// One operation of a term: numbers rounded to the 6-byte real after it; texts
// joined (at most 255 characters) or the right one's first occurrence taken out.
inline Value operate(char operation, const Value& left, const Value& right) {
  if (left.is_failed || right.is_failed) return failed();
  if (left.is_text != right.is_text) return failed();
  if (left.is_text) {
    if (operation == '+') return text_value((left.text + right.text).substr(0, 255));
    if (operation != '-') return failed();  // texts are neither multiplied nor divided
    std::string rest = left.text;
    if (size_t at = right.text.empty() ? std::string::npos : rest.find(right.text); at != std::string::npos)
      rest.erase(at, right.text.size());
    return text_value(rest);
  }
  switch (operation) {
    case '/': return right.number == 0 ? failed() : as_real(left.number / right.number);
    case '*': return as_real(left.number * right.number);
    case '-': return as_real(left.number - right.number);
    default: return as_real(left.number + right.number);
  }
}

inline Value evaluate(const Node& node, const uint8_t* record) {
  switch (node.kind) {
    case Kind::field: return field_value(node.literal, record);
    case Kind::number: return as_real(std::strtod(node.literal.c_str(), nullptr));
    case Kind::text: return text_value(node.literal);
    case Kind::bracket: return evaluate(node.parts[0], record);
    case Kind::substring: {
      Value whole = evaluate(node.parts[0], record);
      if (whole.is_failed || !whole.is_text) return failed();
      size_t from = static_cast<size_t>(std::max(node.start, 1) - 1);
      return text_value(from >= whole.text.size() ? "" : whole.text.substr(from, node.length));
    }
    case Kind::chain: {
      // Operations go by kind, "/" then "*", "-", "+", each kind from the left;
      // a result takes the place of its two operands.
      std::vector<Value> values;
      for (const Node& part : node.parts) values.push_back(evaluate(part, record));
      std::vector<char> operations;
      for (const std::string& join : node.joins) operations.push_back(join[0]);
      for (char kind : {'/', '*', '-', '+'}) {
        for (size_t k = 0; k < operations.size();) {
          if (operations[k] != kind) {
            ++k;
            continue;
          }
          values[k] = operate(kind, values[k], values[k + 1]);
          values.erase(values.begin() + static_cast<long>(k) + 1);
          operations.erase(operations.begin() + static_cast<long>(k));
        }
      }
      return values[0];
    }
    default: return failed();
  }
}

// Texts are ordered by character code, a beginning before what it begins.
inline int text_order(const std::string& left, const std::string& right) {
  size_t common = std::min(left.size(), right.size());
  for (size_t k = 0; k < common; ++k) {
    uint8_t a = static_cast<uint8_t>(left[k]), b = static_cast<uint8_t>(right[k]);
    if (a != b) return a < b ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : left.size() < right.size() ? -1 : 1;
}

// A comparison: '1', '0' or '!'.
inline char compare(const Node& comparison, const uint8_t* record, bool is_marked) {
  if (comparison.kind == Kind::mark) return is_marked ? '1' : '0';
  Value left = evaluate(comparison.parts[0], record), right = evaluate(comparison.parts[1], record);
  if (left.is_failed || right.is_failed || left.is_text != right.is_text) return '!';
  const std::string& relation = comparison.literal;
  if (relation == "$") {
    if (!left.is_text) return '!';
    return !left.text.empty() && !right.text.empty() && right.text.find(left.text) != std::string::npos ? '1' : '0';
  }
  int order = left.is_text ? text_order(left.text, right.text)
                           : (left.number < right.number ? -1 : left.number > right.number ? 1 : 0);
  bool holds = relation == "<"    ? order < 0
               : relation == ">"  ? order > 0
               : relation == "="  ? order == 0
               : relation == "<=" ? order <= 0
               : relation == ">=" ? order >= 0
                                  : order != 0;
  return holds ? '1' : '0';
}

inline bool has_star_in_brackets(const Node& node, bool is_in_brackets) {
  if (node.kind == Kind::chain && is_in_brackets)
    for (const std::string& join : node.joins)
      if (join == "*") return true;
  for (const Node& part : node.parts)
    if (has_star_in_brackets(part, is_in_brackets || node.kind == Kind::bracket)) return true;
  return false;
}

// One level of comparisons (and marks) whose terms hold no "*" inside brackets (a
// "*" there makes the brackets a comparison of their own): those the reference
// answers.
inline bool is_flat(const Node& condition) {
  if (condition.kind != Kind::group) return false;
  for (const Node& member : condition.parts) {
    if (member.kind == Kind::group) return false;
    if (member.kind == Kind::comparison && has_star_in_brackets(member, false)) return false;
  }
  return true;
}

// Does the condition read only fields of the old letters and numbers the 6-byte
// real holds exactly when they are whole? Then the reference answers it: the
// kinds of the new letters have tests of their own (condition/kinds_test.cpp).
inline bool is_of_old_letters(const Node& node) {
  if (node.kind == Kind::field) {
    for (const datafile::FieldSpec& field : fields)
      if (field.name == node.literal) return is_old_type(field.type);
  }
  if (node.kind == Kind::number && node.literal.find_first_not_of("0123456789") == std::string::npos &&
      node.literal.size() > 12)
    return false;
  for (const Node& part : node.parts)
    if (!is_of_old_letters(part)) return false;
  return true;
}

// Does the condition hold a number the 6-byte real cannot hold? Its text alone
// fails it, whatever the record, so it is refused when it is compiled (or where
// it meets a kind that cannot hold it).
inline bool holds_number_beyond_the_real(const Node& node) {
  if (node.kind == Kind::number) return as_real(std::strtod(node.literal.c_str(), nullptr)).is_failed;
  for (const Node& part : node.parts)
    if (holds_number_beyond_the_real(part)) return true;
  return false;
}

// The answer of a flat condition: every comparison runs, and any failure fails the
// whole; NOT turns the first comparison, the connectives combine strictly from the
// left.
inline char reference_answer(const Node& condition, const uint8_t* record, bool is_marked) {
  std::string answers;
  for (const Node& member : condition.parts) answers += compare(member, record, is_marked);
  if (answers.find('!') != std::string::npos) return '!';
  bool running = (answers[0] == '1') != condition.is_negated;
  for (size_t k = 1; k < answers.size(); ++k) {
    const std::string& join = condition.joins[k - 1];
    bool next = answers[k] == '1';
    running = join == "AND"      ? running && next
              : join == "OR"     ? running || next
              : join == "ANDNOT" ? running && !next
                                 : running || !next;
  }
  return running ? '1' : '0';
}

// ---- Smaller conditions, for showing a failure at its smallest ----

inline void smaller_at(const Node& node, std::vector<Node>& out, Node& whole, Node& place) {
  auto offer = [&](const Node& replacement) {
    Node saved = place;
    place = replacement;
    out.push_back(whole);
    place = saved;
  };
  if ((node.kind == Kind::group || node.kind == Kind::chain) && node.parts.size() > 1) {
    for (size_t k = 0; k < node.parts.size(); ++k) {
      Node fewer = node;
      fewer.parts.erase(fewer.parts.begin() + static_cast<long>(k));
      fewer.joins.erase(fewer.joins.begin() + static_cast<long>(k == 0 ? 0 : k - 1));
      offer(fewer.kind == Kind::chain && fewer.parts.size() == 1 ? fewer.parts[0] : fewer);
    }
  }
  if (node.kind == Kind::group && node.is_negated) {
    Node plain = node;
    plain.is_negated = false;
    offer(plain);
  }
  if (node.kind == Kind::bracket || node.kind == Kind::substring) offer(node.parts[0]);
  if (node.kind == Kind::text && !node.literal.empty()) {
    Node shorter = node;
    shorter.literal.pop_back();
    offer(shorter);
  }
  for (size_t k = 0; k < node.parts.size(); ++k) smaller_at(node.parts[k], out, whole, place.parts[k]);
}

// The conditions one step smaller: a member, an operand, NOT or a character of a
// text left out, a bracket or substring standing for what it holds.
inline std::vector<Node> smaller(const Node& condition) {
  std::vector<Node> out;
  Node whole = condition;
  smaller_at(condition, out, whole, whole);
  return out;
}

// ---- Random records and conditions ----

class Generator {
  support::RoundRandom random_;
  // A careless condition has mistakes the text alone shows (a number where a text
  // belongs, "$" between numbers, a number beyond the real): a few, so that most
  // conditions answer.
  bool is_careless_ = false;
  int mistakes() const { return is_careless_ ? 5 : 0; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <typename Pool>
  auto pick_of(const Pool& pool) {
    return pool[static_cast<size_t>(pick(0, static_cast<int>(std::size(pool)) - 1))];
  }

 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  std::vector<uint8_t> record() {
    std::vector<uint8_t> bytes(static_cast<size_t>(record_length()));
    for (size_t k = 0; k < fields.size(); ++k) {
      uint8_t* at = bytes.data() + offset_of(k);
      if (fields[k].type == 'S')
        text_field(at, fields[k].size);
      else if (fields[k].type == 'C')
        at[0] = static_cast<uint8_t>(pick_of(std::string(" ABax\0\xE9\xFF", 8)));
      else
        number_field(at, fields[k].type);
    }
    // Fields of one type often hold the same value, so that "=" between them holds.
    for (size_t k = 0; k + 1 < fields.size(); ++k)
      if (fields[k].type == fields[k + 1].type && fields[k].size == fields[k + 1].size && chance(30))
        std::copy_n(bytes.data() + offset_of(k), fields[k].size, bytes.data() + offset_of(k + 1));
    return bytes;
  }

  // A condition: flat (the reference answers it) or with groups inside groups.
  Node condition(bool is_flat) {
    is_careless_ = chance(15);
    Node made = group(is_flat ? 0 : 2, is_flat);
    if (made.parts.size() == 1 && made.parts[0].kind == Kind::comparison && !made.is_negated && chance(20))
      made.parts[0].is_bare = true;
    return made;
  }

 private:

  void number_field(uint8_t* at, char type) {
    static const double wholes[] = {-2147483648.0, -65536, -32768, -32767, -2, -1, 0, 1, 2, 3,
                                    127, 128, 255, 32767, 32768, 65535, 2147483647.0};
    double value = chance(70) ? pick_of(wholes) : pick(-5, 5);
    if (type == 'R') {
      real_field(at, value);
      return;
    }
    if (!is_old_type(type)) {
      new_number_field(at, type, value);
      return;
    }
    while (!datafile::encode_number(type, value, at)) value = pick(0, 3);
  }

  // The new letters: the ends of each range, the values a double cannot tell
  // apart, the smallest steps, NaN and the infinities, and the everyday values.
  void new_number_field(uint8_t* at, char type, double whole) {
    static const char* const edges[] = {"-9223372036854775808", "9223372036854775807", "18446744073709551615",
                                        "9223372036854775808",  "9007199254740993",    "4294967295",
                                        "-128",                 "127",                 "12.3456",
                                        "0.0001",               "-0.5",                "0.1",
                                        "1E300",                "1E4000",              "1.4E-45",
                                        "16777217",             "3.4028235E38",        "0.5"};
    static const long double specials[] = {std::numeric_limits<long double>::quiet_NaN(),
                                           std::numeric_limits<long double>::infinity(),
                                           -std::numeric_limits<long double>::infinity(), -0.0L};
    const bool is_real = type == 'F' || type == 'D' || type == 'E';
    if (is_real && chance(15) && datafile::store_value(type, datafile::real_number(pick_of(specials)), at)) return;
    uint8_t bytes[16];
    if (chance(60) && datafile::read_field_number(type, pick_of(edges), bytes) == datafile::NumberReading::number) {
      std::copy_n(bytes, datafile::type_size(type), at);
      return;
    }
    while (!datafile::store_value(type, datafile::real_number(whole), at)) whole = pick(0, 3);
  }

  // Reals: the ends of the 6-byte range, zero written with a noisy fraction, every
  // bit of the fraction in use, and the everyday values the constants hold.
  void real_field(uint8_t* at, double whole) {
    static const double everyday[] = {0.5, 0.1, 1.5, -2.5, 1.0 / 3, 0.25};
    switch (pick(0, 6)) {
      case 0: datafile::real48_encode(whole, at); return;
      case 1: datafile::real48_encode(pick_of(everyday), at); return;
      case 2: at[0] = 0; break;  // the value 0 with noise beside it
      case 3: at[0] = 255; break;
      case 4: at[0] = static_cast<uint8_t>(pick(1, 3)); break;
      default: at[0] = static_cast<uint8_t>(pick(126, 134)); break;
    }
    for (int k = 1; k <= 5; ++k) at[k] = static_cast<uint8_t>(chance(30) ? 0xFF : pick(0, 255));
  }

  void text_field(uint8_t* at, int size) {
    static const std::string pool[] = {"", "A", "AB", "ABC", "B", "a", "x<y", "a+b", "\xE9",
                                       "\xE9t\xE9", "\x80\xFF", "1,2", "ABAB", " ", "a)b"};
    std::string text = pick_of(pool);
    int room = size - 1;
    if (chance(25)) {  // full to the brim
      text.clear();
      while (static_cast<int>(text.size()) < room) text += "AB\xE9 "[pick(0, 3)];
    }
    text = text.substr(0, static_cast<size_t>(room));
    std::fill_n(at, size, static_cast<uint8_t>(pick(0, 1) ? ' ' : 0));
    at[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), at + 1);
    if (room < 255 && chance(5)) at[0] = static_cast<uint8_t>(pick(room + 1, 255));  // a length beyond the field
  }

  Node group(int depth, bool is_flat) {
    Node made;
    made.kind = Kind::group;
    made.is_negated = chance(20);
    int members = pick(1, 3);
    for (int k = 0; k < members; ++k) {
      if (k > 0) made.joins.push_back(pick_of(std::vector<std::string>{"AND", "OR", "ANDNOT", "ORNOT"}));
      if (depth > 0 && chance(30))
        made.parts.push_back(group(depth - 1, is_flat));
      else if (chance(5))
        made.parts.push_back(node_of(Kind::mark));
      else
        made.parts.push_back(comparison(is_flat));
    }
    return made;
  }

  Node comparison(bool is_flat) {
    Node made;
    made.kind = Kind::comparison;
    bool is_text = chance(50);
    made.literal = pick_of(std::vector<std::string>{"<", ">", "=", "<=", ">=", "<>"});
    if (chance(is_text ? 25 : mistakes())) made.literal = "$";  // between numbers: refused
    made.parts.push_back(side(is_text != chance(mistakes()), 2, is_flat));
    made.parts.push_back(side(is_text != chance(mistakes()), 2, is_flat));
    return made;
  }

  Node side(bool is_text, int depth, bool is_flat) {
    if (depth > 0 && chance(40)) return chain(is_text, depth, is_flat, false);
    if (is_text && chance(25)) return substring(depth, is_flat);
    return leaf(is_text);
  }

  Node leaf(bool is_text) {
    static const std::string numbers[] = {"0",     "1",     "2",          "3",          "0.5",
                                          "0.1",   "1.5",   "255",        "256",        "32767",
                                          "32768", "65535", "2147483647", "2147483648", "0.0000001",
                                          // beside the new letters: their ends and steps
                                          "127",   "128",   "4294967295", "12.3456",    "0.0001",
                                          "0.00005", "9007199254740993", "9223372036854775807",
                                          "9223372036854775808", "18446744073709551615", "16777217"};
    static const std::string near_the_top[] = {"1E38", "1.7E38", "1.70141183460E38", "3.4028235E38", "1E300"};
    static const std::string texts[] = {"", "A", "AB", "ABC", "B", "a", "x<y", "a+b", "\xE9", "\xE9t\xE9",
                                        "1,2", " ", "a)b", "ABABABABABABABABABABABABABABABABABABABAB"};
    Node made;
    if (chance(55)) {
      made.kind = Kind::field;
      std::vector<std::string> names;
      for (const datafile::FieldSpec& field : fields)
        if (datafile::is_text_type(field.type) == is_text) names.emplace_back(field.name);
      made.literal = pick_of(names);
    } else {
      made.kind = is_text ? Kind::text : Kind::number;
      made.literal = is_text ? pick_of(texts) : chance(4) ? pick_of(near_the_top) : pick_of(numbers);
      if (!is_text && chance(mistakes())) made.literal = "1E39";  // beyond the real
    }
    return made;
  }

  Node substring(int depth, bool is_flat) {
    Node made;
    made.kind = Kind::substring;
    made.start = pick_of(std::vector<int>{0, 1, 2, 3, 5, 40, 255});
    made.length = pick_of(std::vector<int>{0, 1, 2, 3, 5, 255});
    made.parts.push_back(depth > 0 && chance(40) ? chain(true, depth - 1, is_flat, false) : leaf(!chance(mistakes())));
    return made;
  }

  Node chain(bool is_text, int depth, bool is_flat, bool is_in_brackets) {
    Node made;
    made.kind = Kind::chain;
    int operands = pick(2, 3);
    for (int k = 0; k < operands; ++k) {
      if (k > 0) {
        std::string operations = is_text ? "+-" : is_flat && is_in_brackets ? "+-/" : "+-*/";
        if (chance(mistakes())) operations = "+-*/";  // a text multiplied: refused
        made.joins.push_back(std::string(1, operations[static_cast<size_t>(pick(0, static_cast<int>(operations.size()) - 1))]));
      }
      bool operand_is_text = is_text != chance(mistakes());
      if (depth > 1 && chance(25)) {
        Node inner = node_of(Kind::bracket);
        inner.parts.push_back(chain(operand_is_text, depth - 1, is_flat, true));
        made.parts.push_back(inner);
      } else if (operand_is_text && chance(20)) {
        made.parts.push_back(substring(depth - 1, is_flat));
      } else {
        made.parts.push_back(leaf(operand_is_text));
      }
    }
    return made;
  }
};

// A text readable: bytes below 32 and above 126 as \xNN.
inline std::string escaped(std::string_view text) {
  std::string plain;
  for (unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    plain += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return plain;
}

// Each field's value in a record, readable.
inline std::string describe_record(const uint8_t* record) {
  std::string out;
  for (size_t k = 0; k < fields.size(); ++k) {
    const uint8_t* at = record + offset_of(k);
    Value value = field_value(std::string(fields[k].name), record);
    out += std::string(k ? " " : "") + std::string(fields[k].name) + "=";
    if (!is_old_type(fields[k].type)) {
      out += datafile::number_text(fields[k].type, at);
    } else if (value.is_text) {
      out += "'" + escaped(value.text) + "'";
      if (fields[k].type == 'S' && at[0] >= fields[k].size) out += "(length byte " + std::to_string(at[0]) + ")";
    } else {
      char number[64];
      std::snprintf(number, sizeof number, "%.17g", value.number);
      out += number;
      if (fields[k].type == 'R') {
        out += "(";
        for (int b = 0; b < 6; ++b) {
          char hex[4];
          std::snprintf(hex, sizeof hex, "%02X", at[b]);
          out += hex;
        }
        out += ")";
      }
    }
  }
  return out;
}

}  // namespace random_conditions
