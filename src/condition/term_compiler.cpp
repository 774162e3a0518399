// condition/term_compiler.cpp: the term's text rewriting, done once per term.
// The term is wrapped in brackets and split into bracketed sub-expressions; from the
// innermost out, each one's operations are reduced in the fixed order "/", "*",
// "-", "+", every operation and single operand being replaced in the text by a
// reference to the slot of its result. The working text is a row of cells, where a
// slot reference is one cell naming the slot and filler cells, so a reference fits
// in any length and a slot number never needs room of its own.
#include <algorithm>
#include <string>

#include "cmdline/scanner.h"
#include "condition/number_kinds.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "condition/term_program.h"

namespace condition {

namespace {

constexpr int max_subexpressions = 30;
constexpr int max_operators_of_a_kind = 30;
constexpr int max_slots = 100;
constexpr uint16_t slot_cell = 0x100;  // + slot number
constexpr uint16_t fill_cell = 0x200;
constexpr char slot_marker = static_cast<char>(156);

bool is_slot(uint16_t cell) { return cell >= slot_cell && cell < fill_cell; }
bool is_arithmetic(uint16_t cell) {
  return cell == '+' || cell == '-' || cell == '*' || cell == '/';
}

// Writes steps and constants of one program into its pool. After a failure nothing
// more is written: what would follow it could never run.
struct Emitter {
  StepPool& pool;
  TermProgram& program;
  const datafile::FieldTable* table;  // the names a term may use as fields
  const NumberClass* beside = nullptr;  // what the term's value meets, if known

  bool failure(std::string_view message) {
    program.failure = message;
    program.has_failure = true;
    return false;
  }
  bool too_long() {
    pool.is_exhausted = true;
    return failure("Term too long....");
  }
  // A new step, or nullptr after the failure when the pool is full.
  TermStep* add(StepKind kind) {
    if (pool.step_count == pool_steps) {
      too_long();
      return nullptr;
    }
    TermStep& step = pool.steps[pool.step_count++];
    step = TermStep{};
    step.kind = kind;
    ++program.step_count;
    return &step;
  }
  bool new_value(int& index) {
    if (program.value_count == max_values) return too_long();
    index = program.value_count++;
    return true;
  }
  bool text_constant(std::string_view text, Operand& operand) {
    if (pool.text_used + static_cast<int>(text.size()) > pool_texts) return too_long();
    std::copy(text.begin(), text.end(), pool.texts + pool.text_used);
    operand.kind = OperandKind::text;
    operand.text_start = static_cast<uint16_t>(pool.text_used);
    operand.text_length = static_cast<uint16_t>(text.size());
    pool.text_used += static_cast<int>(text.size());
    return true;
  }
};

bool compile_substring_into(Emitter& emit, std::string_view text, int& value);

struct SubExpression {
  uint8_t number = 0;  // order of its "(" in the term
  uint8_t parent = 0;  // number of the enclosing one, 0 for the outermost
  uint8_t start = 0;   // position after its "("
  uint8_t inner_length = 0;
};

// The rules an operand is resolved by: those of "/" and "*", or those of "-",
// "+" and a single operand.
enum class Rules { divide, multiply, add };

// One term being compiled; a substring's text argument is a term of its own.
struct TermCompiler {
  explicit TermCompiler(Emitter& emitter) : emit(emitter) {}
  Emitter& emit;
  uint16_t cells[257];  // 1-based working text
  int length = 0;
  SubExpression table[max_subexpressions];
  int table_count = 0;
  int slot_count = 0;
  // The term's own outer bracket closed before its end, as in "1)+(2": the
  // sub-expressions are still worked out, and a failure among them is the
  // answer; if none fails, the ")" too many is.
  bool is_closed_early = false;
  uint8_t slot_value[max_slots + 1];
  char slot_type[max_slots + 1];
  NumberClass slot_class[max_slots + 1];  // a number slot's
  bool is_quoted[257];

  // What an operand gives: its type letter, and for a number its class.
  struct Resolved {
    char type = 'R';
    NumberClass number;
  };

  bool compile(std::string_view term, int& value, char& type, NumberKind& kind);
  bool parse();
  bool reduce(const SubExpression& s);
  bool pass(char operation, int first, int last);
  int find(char operation, int first, int last, uint8_t* found) const;
  bool resolve(int first, int last, Rules rules, bool is_left, const Resolved* partner, Operand& operand,
               Resolved& resolved);
  bool resolve_field(const Str& text, Rules rules, bool is_left, Operand& operand, Resolved& resolved);
  bool place_number(const Str& text, const Resolved* partner, Operand& operand, Resolved& resolved);
  bool classify(int first, int last, Resolved& resolved) const;
  bool unknown(int first, int last, Rules rules);
  bool new_slot(int value, const Resolved& resolved, int& slot);
  int single_slot(int first, int last) const;
  void mark_quotes(int first, int last);
  void write_slot(int first, int last, int slot);
  Str text_of(int first, int last) const;
};

bool TermCompiler::compile(std::string_view term, int& value, char& type, NumberKind& kind) {
  Str wrapped(cat("(", without_blanks(term), ")"));
  length = wrapped.length();
  for (int j = 1; j <= length; ++j) cells[j] = static_cast<uint8_t>(wrapped[j]);
  if (!parse()) return false;
  // Every sub-expression comes after the one enclosing it, so the last goes first.
  for (int k = table_count; k >= 1; --k)
    if (!reduce(table[k - 1])) return false;
  if (is_closed_early) return emit.failure("Too many \")\"");
  int slot = cells[1] - slot_cell;  // the outermost one covers the whole term
  value = slot_value[slot];
  type = slot_type[slot];
  kind = slot_class[slot].kind;
  return true;
}

bool TermCompiler::parse() {
  SubExpression open[max_subexpressions];
  int depth = 0;
  int opened = 0;
  bool quoted = false;
  cmdline::SubstringTracker substrings;
  for (int j = 1; j <= length; ++j) {
    char c = static_cast<char>(cells[j]);
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || substrings.consumes(c)) continue;
    if (c == '(') {
      if (opened == max_subexpressions) return emit.failure("Too many brackets in term (at most 30)....");
      SubExpression& s = open[depth];
      s.number = static_cast<uint8_t>(++opened);
      s.parent = depth > 0 ? open[depth - 1].number : 0;
      s.start = static_cast<uint8_t>(j + 1);
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return emit.failure("Too many \")\"");
      // The outermost brackets are the wrapping ones: closing them early means a
      // ")" too many in the term itself (see is_closed_early).
      if (depth == 1 && j < length) is_closed_early = true;
      SubExpression s = open[--depth];
      s.inner_length = static_cast<uint8_t>(j - s.start);
      insert_in_parent_order(table, table_count++, s, [](const SubExpression& e) { return e.parent; });
    }
  }
  if (depth > 0) return emit.failure("\")\" required ...");
  return true;
}

void TermCompiler::mark_quotes(int first, int last) {
  bool quoted = false;
  for (int j = first; j <= last; ++j) {
    if (cells[j] == '\'') {
      quoted = !quoted;
      is_quoted[j] = true;
    } else {
      is_quoted[j] = quoted;
    }
  }
}

// The slot of a range that is exactly one slot reference, else 0.
int TermCompiler::single_slot(int first, int last) const {
  if (first > last || !is_slot(cells[first])) return 0;
  for (int j = first + 1; j <= last; ++j)
    if (cells[j] != fill_cell) return 0;
  return cells[first] - slot_cell;
}

void TermCompiler::write_slot(int first, int last, int slot) {
  cells[first] = static_cast<uint16_t>(slot_cell + slot);
  for (int j = first + 1; j <= last; ++j) cells[j] = fill_cell;
}

// The range as text; a slot reference reads as markers followed by its number.
Str TermCompiler::text_of(int first, int last) const {
  Str text;
  for (int j = first; j <= last; ++j) {
    if (cells[j] == fill_cell) continue;
    if (!is_slot(cells[j])) {
      text += static_cast<char>(cells[j]);
      continue;
    }
    Str digits(std::to_string(cells[j] - slot_cell));
    int run = 1;
    while (j + run <= last && cells[j + run] == fill_cell) ++run;
    for (int k = std::max(1, run - digits.length()); k > 0; --k) text += slot_marker;
    text += digits.view();
  }
  return text;
}

bool TermCompiler::new_slot(int value, const Resolved& resolved, int& slot) {
  if (slot_count == max_slots) return emit.failure("Term too long (at most 100 results)....");
  slot = ++slot_count;
  slot_value[slot] = static_cast<uint8_t>(value);
  slot_type[slot] = resolved.type;
  slot_class[slot] = resolved.number;
  return true;
}

// Positions of operation in the range outside quotes and substring operators, as
// the operator scan finds them; a slot reference reads as no character.
int TermCompiler::find(char operation, int first, int last, uint8_t* found) const {
  auto at = [this](int j) { return cells[j] < slot_cell ? static_cast<char>(cells[j]) : '\0'; };
  return cmdline::scan_operators(at, first, last, operation, found, 256);
}

bool TermCompiler::reduce(const SubExpression& s) {
  int first = s.start;
  int last = s.start + s.inner_length - 1;
  uint8_t found[256];
  int operations = 0;
  for (char operation : {'/', '*', '-', '+'}) operations += find(operation, first, last, found);
  bool holds_slot = false;
  for (int j = first; j <= last; ++j) holds_slot = holds_slot || is_slot(cells[j]);
  int slot = 0;
  if (operations > 0) {
    for (char operation : {'/', '*', '-', '+'})
      if (!pass(operation, first, last)) return false;
    slot = single_slot(first, last);
    if (slot == 0) return unknown(first, last, Rules::add);
  } else if (holds_slot) {  // an inner sub-expression, already reduced
    slot = single_slot(first, last);
    if (slot == 0) return unknown(first, last, Rules::add);
  } else {
    Operand operand;
    Resolved resolved;
    if (!resolve(first, last, Rules::add, true, nullptr, operand, resolved)) return false;
    int value = operand.index;
    if (operand.kind != OperandKind::value) {
      TermStep* step = emit.add(StepKind::load);
      if (!step || !emit.new_value(value)) return false;
      step->type = resolved.type;
      step->number_kind = resolved.number.kind;
      step->left = operand;
      step->target = static_cast<uint8_t>(value);
    }
    if (!new_slot(value, resolved, slot)) return false;
  }
  write_slot(first - 1, last + 1, slot);  // its brackets go with it
  return true;
}

bool TermCompiler::pass(char operation, int first, int last) {
  // Rewrites keep every length, so the positions found first stay valid.
  uint8_t found[256];
  int count = find(operation, first, last, found);
  if (count > max_operators_of_a_kind)
    return emit.failure("Too many operators in term (at most 30 of a kind)....");
  for (int k = 0; k < count; ++k) {
    int p = found[k];
    mark_quotes(first, last);
    int left = p - 1;
    for (int level = 0; left >= first; --left) {
      if (is_quoted[left]) continue;
      uint16_t c = cells[left];
      if (c == ')') ++level;
      else if (c == '(') level = std::max(0, level - 1);
      else if (level == 0 && is_arithmetic(c)) break;
    }
    int right = p + 1;
    for (int level = 0; right <= last; ++right) {
      if (is_quoted[right]) continue;
      uint16_t c = cells[right];
      if (c == '(') ++level;
      else if (c == ')') level = std::max(0, level - 1);
      else if (level == 0 && is_arithmetic(c)) break;
    }
    Rules rules = operation == '/' ? Rules::divide : operation == '*' ? Rules::multiply : Rules::add;
    // A number typed beside the other operand takes that operand's kind, so each
    // side is first classed without being worked out.
    Resolved class_a, class_b;
    const bool is_a_known = classify(left + 1, p - 1, class_a), is_b_known = classify(p + 1, right - 1, class_b);
    Operand a, b;
    Resolved resolved_a, resolved_b;
    if (!resolve(left + 1, p - 1, rules, true, is_b_known ? &class_b : nullptr, a, resolved_a)) return false;
    if (!resolve(p + 1, right - 1, rules, false, is_a_known ? &class_a : nullptr, b, resolved_b)) return false;
    if (rules == Rules::add && resolved_a.type != resolved_b.type) return emit.failure("Type of operands missmatch...");
    Resolved result{resolved_a.type, {}};
    if (result.type == 'R') result.number = joined(resolved_a.number, resolved_b.number, operation);
    TermStep* step = emit.add(StepKind::compute);
    int value = 0, slot = 0;
    if (!step || !emit.new_value(value)) return false;
    step->operation = operation;
    step->type = result.type;
    step->number_kind = result.number.kind;
    step->left = a;
    step->right = b;
    step->target = static_cast<uint8_t>(value);
    if (!new_slot(value, result, slot)) return false;
    write_slot(left + 1, right - 1, slot);
  }
  return true;
}

bool TermCompiler::unknown(int first, int last, Rules rules) {
  Str text = text_of(first, last);
  if (rules == Rules::divide) return emit.failure(cat("Unknown identifier...See (", text, ")"));
  return emit.failure(cat("Unknown identifier...(See ", text, ")"));
}

bool TermCompiler::resolve(int first, int last, Rules rules, bool is_left, const Resolved* partner,
                           Operand& operand, Resolved& resolved) {
  char& type = resolved.type;
  bool holds_slot = false;
  for (int j = first; j <= last; ++j) holds_slot = holds_slot || is_slot(cells[j]);
  if (holds_slot) {
    int slot = single_slot(first, last);
    if (slot == 0) return unknown(first, last, rules);
    type = slot_type[slot];
    resolved.number = slot_class[slot];
    if (type == 'S' && rules == Rules::divide)
      return emit.failure(is_left ? "Cannot divide a string operand " : "Cannot divide to a string operand ");
    if (type == 'S' && rules == Rules::multiply)
      return emit.failure(is_left ? "Cannot multiply a string operand " : "Cannot multiply to a string operand ");
    operand.kind = OperandKind::value;
    operand.index = slot_value[slot];
    return true;
  }
  Str text = text_of(first, last);
  int position = 0;
  if (emit.table != nullptr && emit.table->find(text.view(), position)) {
    operand.kind = OperandKind::field;
    operand.index = static_cast<uint8_t>(position);
    return resolve_field(text, rules, is_left, operand, resolved);
  }
  if (rules == Rules::add && text.length() > 0 && text[1] == '@') {
    int value = 0;
    if (!compile_substring_into(emit, text.view(), value)) return false;
    operand.kind = OperandKind::value;
    operand.index = static_cast<uint8_t>(value);
    type = 'S';
    return true;
  }
  double real = 0;
  if (datafile::read_real_number(text.view(), real) != datafile::NumberReading::not_a_number)
    return place_number(text, partner, operand, resolved);
  if (rules == Rules::add && text.length() > 0 && text[1] == '\'' && text[text.length()] == '\'') {
    Str unquoted;
    for (int j = 1; j <= text.length(); ++j)
      if (text[j] != '\'') unquoted += text[j];
    type = 'S';
    return emit.text_constant(unquoted.view(), operand);
  }
  return unknown(first, last, rules);
}

bool TermCompiler::resolve_field(const Str& text, Rules rules, bool is_left, Operand& operand,
                                 Resolved& resolved) {
  char& type = resolved.type;
  char letter = emit.table->field(operand.index).type;
  resolved.number = class_of_field(letter);
  bool is_text = datafile::reads_as_text(letter);
  if (!is_text && !datafile::is_numeric_type(letter)) {
    return emit.failure(rules == Rules::divide ? cat("Unknown identifier...See (", text, ")")
                                               : cat("Unknown identifier...(See ", text, ")"));
  }
  if (is_text && rules == Rules::divide)
    return emit.failure(cat(is_left ? "Cannot divide a string or a char field .. (See "
                                    : "Cannot divide to a string or char field .. (See ",
                            text, ")"));
  if (is_text && rules == Rules::multiply)
    return emit.failure(cat(is_left ? "Cannot multiply a string or a char field .. (See "
                                    : "Cannot multiply to a string or char field .. (See ",
                            text, ")"));
  type = is_text ? 'S' : 'R';
  return true;
}

// A number typed in the term, in the kind it takes beside its partner (a number
// operand that is no constant), or else in its own; one that kind cannot hold
// fails whatever the record.
bool TermCompiler::place_number(const Str& text, const Resolved* partner, Operand& operand, Resolved& resolved) {
  const bool is_beside = partner != nullptr && partner->type == 'R' && !partner->number.is_constant;
  NumberClass own = class_of_constant(text.view());
  resolved.type = 'R';
  resolved.number = own;
  // Beside a number it takes that number's kind; beside another number typed in
  // the term, or alone, the kind of what the term's value meets, or its own.
  const NumberClass* kind_giver = is_beside ? &partner->number : emit.beside;
  if (kind_giver != nullptr) resolved.number = NumberClass{kind_beside(text.view(), *kind_giver), own.is_whole, false};
  Number value;
  if (!constant_value(text.view(), resolved.number.kind, value)) {
    emit.program.is_number_out_of_range = true;
    return emit.failure(number_out_of_range_message(text.view()));
  }
  operand.kind = OperandKind::number;
  operand.number = static_cast<double>(value.real);
  operand.constant = value;
  // Digits alone are a whole number, carried exactly beside the 6-byte real too
  // (the term has no sign of its own, and "$" is no number in a term).
  uint64_t whole = 0;
  operand.is_whole = own.is_whole && datafile::read_unsigned64(text.view(), whole) == datafile::NumberReading::number;
  operand.whole = whole;
  return true;
}

// The type and class an operand will have, without working it out: a slot, a
// field or a number; false for anything else (a text, a substring, an unknown
// name), which takes no part in placing a number.
bool TermCompiler::classify(int first, int last, Resolved& resolved) const {
  if (int slot = single_slot(first, last); slot != 0) {
    resolved = Resolved{slot_type[slot], slot_class[slot]};
    return true;
  }
  Str text = text_of(first, last);
  int position = 0;
  if (emit.table != nullptr && emit.table->find(text.view(), position)) {
    char letter = emit.table->field(position).type;
    resolved = Resolved{datafile::reads_as_text(letter) ? 'S' : 'R', class_of_field(letter)};
    return true;
  }
  double real = 0;
  if (datafile::read_real_number(text.view(), real) == datafile::NumberReading::not_a_number) return false;
  resolved = Resolved{'R', class_of_constant(text.view())};
  return true;
}

bool compile_substring_into(Emitter& emit, std::string_view raw, int& value) {
  Str text = without_blanks(raw);
  cmdline::SubstringParts parts;
  switch (cmdline::split_substring(text.view(), parts)) {
    case cmdline::SubstringForm::no_brackets: return emit.failure("@ requires blanckets");
    case cmdline::SubstringForm::no_two_commas: return emit.failure("@ requires two commas");
    case cmdline::SubstringForm::ok: break;
  }
  Str argument = parts.text;
  Str bounds[2] = {Str(parts.start), Str(parts.length)};
  int numbers[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    int16_t bound = 0;
    if (datafile::read_whole16(bounds[k].view(), bound) != datafile::NumberReading::number)
      return emit.failure(cat("Numeric data expected...(see ", bounds[k], ")..."));
    numbers[k] = bound;
    if (numbers[k] < 0 || numbers[k] > 255)
      return emit.failure(cat("Substring start or length out of range...(see ", bounds[k], ")..."));
  }
  TermCompiler inner(emit);
  int source = 0;
  char type = 'R';
  NumberKind kind = NumberKind::real48;
  if (!inner.compile(argument.view(), source, type, kind)) return false;
  if (type != 'S') return emit.failure("\"@\" requires a string operand...");
  TermStep* step = emit.add(StepKind::substring);
  if (!step || !emit.new_value(value)) return false;
  step->type = 'S';
  step->left.kind = OperandKind::value;
  step->left.index = static_cast<uint8_t>(source);
  step->start = static_cast<uint8_t>(numbers[0]);
  step->length = static_cast<uint8_t>(numbers[1]);
  step->target = static_cast<uint8_t>(value);
  return true;
}

void begin(StepPool& pool, TermProgram& program) {
  program = TermProgram{};
  program.first_step = pool.step_count;
}

// A program that reads no field gives the same value every run.
void finish(const StepPool& pool, TermProgram& program) {
  program.is_constant = true;
  for (int k = program.first_step; k < program.first_step + program.step_count; ++k) {
    const TermStep& step = pool.steps[k];
    if (step.left.kind == OperandKind::field || step.right.kind == OperandKind::field)
      program.is_constant = false;
  }
}

}  // namespace

void compile_program(std::string_view term, const datafile::FieldTable* table, StepPool& pool,
                     TermProgram& program, const NumberClass* beside) {
  begin(pool, program);
  Emitter emit{pool, program, table, beside};
  TermCompiler compiler(emit);
  int value = 0;
  char type = 'R';
  NumberKind kind = NumberKind::real48;
  if (compiler.compile(term, value, type, kind)) {
    program.result = value;
    program.result_type = type;
    program.result_kind = kind;
  }
  finish(pool, program);
}

void compile_substring_program(std::string_view text, const datafile::FieldTable* table, StepPool& pool,
                               TermProgram& program) {
  begin(pool, program);
  Emitter emit{pool, program, table};
  int value = 0;
  if (compile_substring_into(emit, text, value)) {
    program.result = value;
    program.result_type = 'S';
  }
  finish(pool, program);
}

}  // namespace condition
