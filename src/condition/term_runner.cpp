// condition/term_runner.cpp: runs a compiled term on a record: field reads and
// conversions, the four operations with the 6-byte real's rounding after each,
// substrings, and the messages only values can decide.
#include <cstring>

#include "cmdline/message.h"
#include "condition/numbers.h"
#include "condition/term_program.h"
#include "datafile/current.h"

namespace condition {

namespace {

using cmdline::fail;

// Reads the current record again; the data file's position ends where it was.
void refresh_record() {
  if (!datafile::is_file_in_use()) return;
  datafile::record_read();
  datafile::set_data_position(datafile::data_position() - datafile::current.bytes_read);
}

struct Runner {
  const StepPool& pool;
  const TermContext& context;

  bool refuse(std::string_view text) const {
    if (context.is_quiet) return false;
    return fail(text);
  }

  const datafile::FieldDescriptor& field_of(const Operand& operand, bool is_refreshed) const {
    if (is_refreshed) refresh_record();
    return context.table->field(operand.index);
  }

  double number_of(const Operand& operand, bool is_refreshed) const {
    switch (operand.kind) {
      case OperandKind::value: return context.values[operand.index].number;
      case OperandKind::number: return operand.number;
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand, is_refreshed);
        return datafile::decode_number(field.type, context.record + field.offset);
      }
      case OperandKind::text: return 0;
    }
    return 0;
  }

  // The text of an operand; a field's is decoded into scratch.
  std::string_view text_of(const Operand& operand, bool is_refreshed, Str& scratch) const {
    switch (operand.kind) {
      case OperandKind::value: return context.values[operand.index].text.view();
      case OperandKind::text: return std::string_view(pool.texts + operand.text_start, operand.text_length);
      case OperandKind::field: {
        const datafile::FieldDescriptor& field = field_of(operand, is_refreshed);
        scratch = datafile::decode_text(field.type, field.size, context.record + field.offset);
        return scratch.view();
      }
      case OperandKind::number: return {};
    }
    return {};
  }

  bool compute_number(const TermStep& step, Value& target) const {
    double left = number_of(step.left, step.is_refreshed);
    double right = number_of(step.right, step.is_refreshed);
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
    std::string_view left = text_of(step.left, step.is_refreshed, left_scratch);
    std::string_view right = text_of(step.right, step.is_refreshed, right_scratch);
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
      target.number = number_of(step.left, step.is_refreshed);
    } else {
      Str scratch;
      target.text = text_of(step.left, step.is_refreshed, scratch);
    }
  }
};

}  // namespace

bool run_program(const StepPool& pool, const TermProgram& program, const TermContext& context) {
  const Runner runner{pool, context};
  Value* values = context.values;
  const TermStep* step = pool.steps + program.first_step;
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
      case StepKind::refresh: refresh_record(); break;
    }
  }
  if (program.has_failure) return runner.refuse(program.failure);
  return true;
}

}  // namespace condition
