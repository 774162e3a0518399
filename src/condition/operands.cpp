// condition/operands.cpp: operand resolution and comparison sides: reading an
// operand text once into a plan, and filling an operand register from the plan.
#include "condition/operands.h"

#include <cstring>

#include "cmdline/message.h"
#include "condition/numbers.h"
#include "condition/scan.h"
#include "condition/side_plan.h"
#include "datafile/current.h"
#include "shell/state.h"

namespace condition {

OperandRegisters operands;
StepPool scratch_pool;

namespace {

bool fail(std::string_view text) {
  cmdline::message(text);
  shell::state.is_error = true;
  return false;
}

}  // namespace

void plan_operand(std::string_view text, StepPool& pool, SidePlan& plan) {
  plan = SidePlan{};
  int position = 0;
  if (!text.empty() && text[0] == '@') {
    plan.kind = SideKind::program;
    plan.type = 'S';
    compile_substring(text, false, pool, plan.program);
  } else if (datafile::field_lookup(text, position)) {
    plan.field = static_cast<uint8_t>(position);
    plan.type = datafile::field(position).type;
    plan.kind = SideKind::field;
    if (!datafile::is_numeric_type(plan.type) && !datafile::is_text_type(plan.type)) {
      plan.kind = SideKind::failure;
      plan.text = cat("Unknown field type...(see ", text, ")..");
    }
  } else if (!text.empty() && text.front() == '\'' && text.back() == '\'') {
    plan.kind = SideKind::text;
    plan.type = 'S';
    plan.text = text.size() < 2 ? std::string_view{} : text.substr(1, text.size() - 2);
  } else if (read_real(text, plan.number)) {
    plan.kind = SideKind::number;
    plan.type = 'R';
  } else {
    plan.kind = SideKind::failure;
    plan.text = cat("Unknown identifier...(see ", text, ")..");
  }
  plan.is_text = datafile::is_text_type(plan.type);
}

void plan_side(std::string_view text, StepPool& pool, SidePlan& plan) {
  if (has_arithmetic(text)) {
    plan = SidePlan{};
    plan.kind = SideKind::program;
    plan.is_term = true;
    compile_term(text, false, pool, plan.program);
    plan.type = plan.program.result_type;
    plan.is_text = plan.type == 'S';
  } else {
    plan_operand(text, pool, plan);
  }
}

void store_in_value_area(const Value& value, char type) {
  uint8_t* area = datafile::current.value;
  if (type == 'R') {
    datafile::real48_encode(value.number, area);
  } else {
    area[0] = value.text.len;
    std::memcpy(area + 1, value.text.bytes, value.text.len);
  }
}

bool fail_side(const SidePlan& plan) { return fail(plan.text); }

bool run_program_side(const SidePlan& plan, const StepPool& pool, OperandRegister& target) {
  if (!run_program(pool, plan.program)) return false;
  const Value& value = values[plan.program.result];
  target.type = plan.type;
  if (plan.type == 'R') target.number = value.number;
  else target.text = value.text;
  if (plan.is_term) store_in_value_area(value, plan.type);
  return true;
}

void operand_resolution(std::string_view text, int side) {
  Str operand = text;  // the plan must not read a text that running it changes
  scratch_pool.clear();
  static SidePlan plan;
  plan_operand(operand.view(), scratch_pool, plan);
  run_side(plan, scratch_pool, side);
}

}  // namespace condition
