// condition/side_plan.cpp: comparison sides: reading an operand text once into a
// plan, and giving a side's value from the plan.
#include "condition/side_plan.h"

#include "cmdline/message.h"
#include "condition/number_kinds.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "datafile/numbers.h"

namespace condition {

using datafile::NumberReading;

namespace {

// An operand text (no arithmetic): a substring operator, a field name, a quoted
// text or a number; anything else is a failure.
void plan_operand(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan) {
  plan = SidePlan{};
  int position = 0;
  if (!text.empty() && text[0] == '@') {
    plan.kind = SideKind::program;
    plan.type = 'S';
    compile_substring_program(text, &table, pool, plan.program);
  } else if (table.find(text, position) && datafile::is_raw_type(table.field(position).type)) {
    // Raw bytes compare as their digits, made for each record by a term of the
    // field alone.
    plan.kind = SideKind::program;
    plan.type = 'S';
    compile_program(text, &table, pool, plan.program);
  } else if (table.find(text, position)) {
    const datafile::FieldDescriptor& field = table.field(position);
    plan.field = static_cast<uint8_t>(position);
    plan.offset = field.offset;
    plan.size = field.size;
    plan.type = field.type;
    plan.kind = SideKind::field;
    plan.number_kind = datafile::kind_of_type(field.type);
    if (!datafile::is_numeric_type(plan.type) && !datafile::is_text_type(plan.type)) {
      plan.kind = SideKind::failure;
      plan.text = cat("Unknown field type...(see ", text, ")..");
    }
  } else if (!text.empty() && text.front() == '\'' && text.back() == '\'') {
    plan.kind = SideKind::text;
    plan.type = 'S';
    plan.text = text.size() < 2 ? std::string_view{} : text.substr(1, text.size() - 2);
  } else if (double real = 0; datafile::read_real_number(text, real) != NumberReading::not_a_number) {
    // Its value waits for the other side: place_constants.
    plan.kind = SideKind::number;
    plan.type = 'R';
    plan.text = text;
  } else {
    plan.kind = SideKind::failure;
    plan.text = cat("Unknown identifier...(see ", text, ")..");
  }
  plan.is_text = datafile::is_text_type(plan.type);
}

}  // namespace

void plan_side(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan) {
  if (has_arithmetic(text)) {
    plan = SidePlan{};
    plan.kind = SideKind::program;
    plan.is_term = true;
    compile_program(text, &table, pool, plan.program);
    plan.type = plan.program.result_type;
    plan.is_text = plan.type == 'S';
    plan.number_kind = plan.program.result_kind;
  } else {
    plan_operand(text, table, pool, plan);
  }
}

namespace {

// A number that is no constant: a field or a term of the number class.
bool is_number_partner(const SidePlan& plan) {
  return !plan.is_text && (plan.kind == SideKind::field || plan.kind == SideKind::program);
}

void place_constant(SidePlan& constant, const SidePlan& other) {
  const std::string_view text = constant.text.view();
  datafile::Number value;
  bool is_between = false, is_placed = false;
  if (is_number_partner(other)) {
    is_placed = comparison_constant(text, other.number_kind, value, is_between);
  } else {
    is_placed = constant_value(text, class_of_constant(text).kind, value);
  }
  if (!is_placed) {
    constant.kind = SideKind::failure;
    constant.text = number_out_of_range_message(text);
    constant.is_number_out_of_range = true;
    return;
  }
  constant.number_kind = value.kind;
  constant.constant = value;
  constant.number = static_cast<double>(value.real);
  constant.is_between = is_between;
}

}  // namespace

void plan_constant_term(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan,
                        const SidePlan& other) {
  if (!plan.is_term || !plan.program.is_constant || plan.is_text || !is_number_partner(other) ||
      (other.kind == SideKind::program && other.program.is_constant))
    return;
  const NumberClass beside{other.number_kind, other.kind == SideKind::field && datafile::is_whole_type(other.type), false};
  plan = SidePlan{};
  plan.kind = SideKind::program;
  plan.is_term = true;
  compile_program(text, &table, pool, plan.program, &beside);
  plan.type = plan.program.result_type;
  plan.is_text = plan.type == 'S';
  plan.number_kind = plan.program.result_kind;
}

void place_constants(SidePlan& left, SidePlan& right) {
  if (left.kind == SideKind::number) place_constant(left, right);
  if (right.kind == SideKind::number) place_constant(right, left);
}

bool holds_number_out_of_range(const SidePlan& plan) {
  if (plan.kind == SideKind::failure) return plan.is_number_out_of_range;
  return plan.kind == SideKind::program && plan.program.is_number_out_of_range;
}

std::string_view refusal_of(const SidePlan& plan) {
  return plan.kind == SideKind::failure ? plan.text.view() : plan.program.failure.view();
}

bool fail_side(const SidePlan& plan) {
  return cmdline::fail(plan.text);
}

bool run_program_side(SidePlan& plan, const StepPool& pool, const TermContext& context, SideValue& target) {
  if (!run_program(pool, plan.program, context)) return false;
  const Value& value = context.values[plan.program.result];
  if (plan.program.is_constant) {
    // The same value at every record: kept as a constant of the plan.
    plan.kind = plan.type == 'R' ? SideKind::number : SideKind::text;
    plan.number = value.number;
    plan.constant = value.number_kind == datafile::NumberKind::real48
                        ? datafile::real_number(value.number, datafile::NumberKind::real48)
                        : value.wide;
    plan.text = value.text;
    return run_side(plan, pool, context, target);
  }
  target.type = plan.type;
  target.is_between = false;
  if (plan.type != 'R') target.text = value.text.view();
  else if (plan.number_kind == datafile::NumberKind::real48) target.number = value.number;
  else target.wide = value.wide;
  return true;
}

}  // namespace condition
