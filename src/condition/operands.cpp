// condition/operands.cpp: operand resolution and comparison sides: reading an
// operand text once into a plan, and giving a side's value from the plan.
#include "condition/operands.h"

#include "cmdline/message.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "condition/side_plan.h"
#include "datafile/current.h"

namespace condition {

using datafile::NumberReading;

OperandRegisters operands;

Scratch& scratch() {
  static Scratch made;
  return made;
}

void plan_operand(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan) {
  plan = SidePlan{};
  int position = 0;
  if (!text.empty() && text[0] == '@') {
    plan.kind = SideKind::program;
    plan.type = 'S';
    compile_substring(text, &table, false, pool, plan.program);
  } else if (table.find(text, position)) {
    const datafile::FieldDescriptor& field = table.field(position);
    plan.field = static_cast<uint8_t>(position);
    plan.offset = field.offset;
    plan.size = field.size;
    plan.type = field.type;
    plan.kind = SideKind::field;
    if (!datafile::is_numeric_type(plan.type) && !datafile::is_text_type(plan.type)) {
      plan.kind = SideKind::failure;
      plan.text = cat("Unknown field type...(see ", text, ")..");
    }
  } else if (!text.empty() && text.front() == '\'' && text.back() == '\'') {
    plan.kind = SideKind::text;
    plan.type = 'S';
    plan.text = text.size() < 2 ? std::string_view{} : text.substr(1, text.size() - 2);
  } else if (NumberReading reading = datafile::read_real_number(text, plan.number);
             reading != NumberReading::not_a_number) {
    plan.kind = reading == NumberReading::number ? SideKind::number : SideKind::failure;
    plan.type = 'R';
    if (reading == NumberReading::out_of_range) {
      plan.text = number_out_of_range_message(text);
      plan.is_number_out_of_range = true;
    }
  } else {
    plan.kind = SideKind::failure;
    plan.text = cat("Unknown identifier...(see ", text, ")..");
  }
  plan.is_text = datafile::is_text_type(plan.type);
}

void plan_side(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan) {
  if (has_arithmetic(text)) {
    plan = SidePlan{};
    plan.kind = SideKind::program;
    plan.is_term = true;
    compile_term(text, &table, false, pool, plan.program);
    plan.type = plan.program.result_type;
    plan.is_text = plan.type == 'S';
  } else {
    plan_operand(text, table, pool, plan);
  }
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
    plan.text = value.text;
    return run_side(plan, pool, context, target);
  }
  target.type = plan.type;
  if (plan.type == 'R') target.number = value.number;
  else target.text = value.text.view();
  return true;
}

void operand_resolution(std::string_view text, int side) {
  Str operand = text;  // the plan must not read a text that running it changes
  Scratch& one_off = scratch();
  one_off.pool.clear();
  static SidePlan plan;
  plan_operand(operand.view(), datafile::current.table, one_off.pool, plan);
  SideValue value;
  TermContext context{&datafile::current.table, datafile::current.record, one_off.values};
  if (!run_side(plan, one_off.pool, context, value)) return;
  OperandRegister& target = operand_register(side);
  target.type = value.type;
  if (plan.is_text) target.text = value.text;
  else target.number = value.number;
}

}  // namespace condition
