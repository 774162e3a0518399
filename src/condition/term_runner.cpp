// condition/term_runner.cpp: runs a compiled term on a record: field reads and
// conversions, the four operations with the 6-byte real's rounding after each,
// substrings, and the messages only values can decide.
#include <cstring>

#include "cmdline/message.h"
#include "condition/term_program.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace condition {

namespace {

using cmdline::fail;

// {===== exact whole numbers: 128-bit, checked

// A number with its exact whole form where it has one.
struct ExactNumber {
  bool is_whole = false;
  datafile::Int128 whole = 0;
  double real = 0;
};

// left operation right exactly; false when the result is no whole number of 128
// bits (a division with a remainder, or one past 128 bits).
bool exact_whole(char operation, datafile::Int128 left, datafile::Int128 right, datafile::Int128& result) {
  switch (operation) {
    case '+': return !__builtin_add_overflow(left, right, &result);
    case '-': return !__builtin_sub_overflow(left, right, &result);
    case '*': return !__builtin_mul_overflow(left, right, &result);
    default:
      constexpr datafile::Int128 least = static_cast<datafile::Int128>(static_cast<datafile::Uint128>(1) << 127);
      if (right == 0 || (right == -1 && left == least) || left % right != 0) return false;
      result = left / right;
      return true;
  }
}

// A field's number: a whole-number type's exactly too.
ExactNumber field_number(char type, const uint8_t* bytes) {
  ExactNumber number{false, 0, datafile::decode_number(type, bytes)};
  if (datafile::kind_of_type(type) == datafile::NumberKind::whole) {
    number.is_whole = true;
    number.whole = datafile::decode_value(type, bytes).whole;
  } else if (datafile::is_whole_type(type)) {  // B I W L: their doubles are exact
    number.is_whole = true;
    number.whole = static_cast<datafile::Int128>(number.real);
  }
  return number;
}


struct Runner {
  const ProgramCode& code;
  const TermContext& context;

  bool refuse(std::string_view text) const {
    if (context.is_quiet) return false;
    return fail(text);
  }

  const datafile::FieldDescriptor& field_of(const Operand& operand) const {
    return context.table->field(operand.index);
  }

  // An operand's number, with its exact whole form where it has one.
  ExactNumber number_of(const Operand& operand) const {
    switch (operand.kind) {
      case OperandKind::value: {
        const Value& value = context.values[operand.index];
        return {value.is_whole, value.whole, value.number};
      }
      case OperandKind::number: return {operand.is_whole, operand.whole, operand.number};
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand);
        return field_number(field.type, context.record + field.offset);
      }
      case OperandKind::text: return {};
    }
    return {};
  }

  // The text of an operand; a field's is decoded into scratch.
  std::string_view text_of(const Operand& operand, Str& scratch) const {
    switch (operand.kind) {
      case OperandKind::value: return context.values[operand.index].text.view();
      case OperandKind::text: return std::string_view(code.texts + operand.text_start, operand.text_length);
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand);
        scratch = datafile::decode_text(field.type, field.size, context.record + field.offset);
        return scratch.view();
      }
      case OperandKind::number: return {};
    }
    return {};
  }

  bool compute_number(const TermStep& step, Value& target) const {
    ExactNumber left_number = number_of(step.left), right_number = number_of(step.right);
    target.is_whole = left_number.is_whole && right_number.is_whole &&
                      exact_whole(step.operation, left_number.whole, right_number.whole, target.whole);
    double left = left_number.real;
    double right = right_number.real;
    double result = 0;
    switch (step.operation) {
      case '/':
        if (right == 0) return refuse("Division by zero ....");
        result = left / right;
        break;
      case '*': result = left * right; break;
      case '-': result = left - right; break;
      default: result = left + right; break;
    }
    if (!datafile::round_to_real48(result, target.number)) return refuse("Numeric overflow ....");
    target.type = 'R';
    return true;
  }

  void compute_text(const TermStep& step, Value& target) const {
    Str left_scratch, right_scratch;
    std::string_view left = text_of(step.left, left_scratch);
    std::string_view right = text_of(step.right, right_scratch);
    Str result = left;
    if (step.operation == '-') {
      size_t found = right.empty() ? std::string_view::npos : left.find(right);
      if (found != std::string_view::npos) result.remove(static_cast<int>(found) + 1, static_cast<int>(right.size()));
    } else {
      result += right;
    }
    target.type = 'S';
    target.text = result;
  }

  void load(const TermStep& step, Value& target) const {
    target.type = step.type;
    if (step.type == 'R') {
      ExactNumber number = number_of(step.left);
      target.number = number.real;
      target.is_whole = number.is_whole;
      target.whole = number.whole;
    } else {
      Str scratch;
      target.text = text_of(step.left, scratch);
    }
  }
};

}  // namespace

bool run_program(const ProgramCode& code, const TermProgram& program, const TermContext& context) {
  const Runner runner{code, context};
  Value* values = context.values;
  const TermStep* step = code.steps + program.first_step;
  for (const TermStep* end = step + program.step_count; step != end; ++step) {
    Value& target = values[step->target];
    switch (step->kind) {
      case StepKind::load: runner.load(*step, target); break;
      case StepKind::compute:
        if (step->type == 'S') {
          runner.compute_text(*step, target);
        } else if (!runner.compute_number(*step, target)) {
          return false;
        }
        break;
      case StepKind::substring: {
        const Str& source = values[step->left.index].text;
        target.type = 'S';
        target.text = source.copy(step->start < 1 ? 1 : step->start, step->length);
        break;
      }
    }
  }
  if (program.has_failure) return runner.refuse(program.failure);
  return true;
}

}  // namespace condition
