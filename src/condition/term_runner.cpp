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

  double number_of(const Operand& operand) const {
    switch (operand.kind) {
      case OperandKind::value: return context.values[operand.index].number;
      case OperandKind::number: return operand.number;
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand);
        return datafile::decode_number(field.type, context.record + field.offset);
      }
      case OperandKind::text: return 0;
    }
    return 0;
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
    double left = number_of(step.left);
    double right = number_of(step.right);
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
      target.number = number_of(step.left);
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
