// condition/term_runner.cpp: runs a compiled term on a record: field reads and
// conversions, the four operations with the 6-byte real's rounding after each
// (or in the kind of the step, number_kinds.h), substrings, and the messages
// only values can decide.
#include <cstring>

#include "cmdline/message.h"
#include "condition/number_kinds.h"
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

// A field's number (of the old letters: a 6-byte real's step takes no other); a
// whole-number type's exactly too (B I W L: their doubles are exact).
ExactNumber field_number(char type, const uint8_t* bytes) {
  ExactNumber number{false, 0, datafile::decode_number(type, bytes)};
  if (datafile::is_whole_type(type)) {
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

  // An operand's number in kind (the step's, which holds it exactly unless it is
  // the extended).
  datafile::Number wide_of(const Operand& operand, datafile::NumberKind kind) const {
    datafile::Number number;
    switch (operand.kind) {
      case OperandKind::value: {
        // A 6-byte real that is a whole number exactly gives that number.
        const Value& value = context.values[operand.index];
        number = value.number_kind != datafile::NumberKind::real48 ? value.wide
                 : value.is_whole ? datafile::whole_number(value.whole)
                                  : datafile::real_number(value.number, datafile::NumberKind::real48);
        break;
      }
      case OperandKind::number: number = operand.constant; break;
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand);
        number = datafile::decode_value(field.type, context.record + field.offset);
        break;
      }
      case OperandKind::text: break;
    }
    return number.kind == kind ? number : converted(number, kind);
  }

  // A step of a kind beyond the 6-byte real.
  bool compute_wide(const TermStep& step, Value& target) const {
    const datafile::NumberKind kind = step.number_kind;
    switch (compute(step.operation, wide_of(step.left, kind), wide_of(step.right, kind), kind, target.wide)) {
      case Arithmetic::division_by_zero: return refuse("Division by zero ....");
      case Arithmetic::overflow: return refuse("Numeric overflow ....");
      case Arithmetic::done: break;
    }
    target.type = 'R';
    target.number_kind = kind;
    return true;
  }

  bool compute_number(const TermStep& step, Value& target) const {
    if (step.number_kind != datafile::NumberKind::real48) return compute_wide(step, target);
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
    target.number_kind = datafile::NumberKind::real48;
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
    target.number_kind = step.number_kind;
    if (step.type == 'R' && step.number_kind == datafile::NumberKind::real48) {
      ExactNumber number = number_of(step.left);
      target.number = number.real;
      target.is_whole = number.is_whole;
      target.whole = number.whole;
    } else if (step.type == 'R') {
      target.wide = wide_of(step.left, step.number_kind);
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
