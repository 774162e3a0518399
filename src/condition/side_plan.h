// condition/side_plan.h: one comparison side interpreted once: a field, a constant,
// or a compiled term or substring operator, ready to fill an operand register for
// each record with the same values and messages as interpreting the text would.
#pragma once
#include <cstdint>
#include <string_view>

#include "condition/operands.h"
#include "condition/term_program.h"
#include "datafile/current.h"
#include "platform/text.h"

namespace condition {

enum class SideKind : uint8_t { field, number, text, program, failure };

struct SidePlan {
  SideKind kind = SideKind::failure;
  bool is_term = false;  // an arithmetic term: its result text stands for it in messages
  uint8_t field = 0;     // field position 1..50
  char type = ' ';       // the register's type letter
  bool is_text = false;  // of the text class (C, S), which the type letter fixes
  double number = 0;     // number constant
  Str text;              // text constant, or the failure message
  TermProgram program;   // term or substring operator
};

// The operand resolution's reading of text (no arithmetic).
void plan_operand(std::string_view text, StepPool& pool, SidePlan& plan);
// A comparison side: an arithmetic term when it holds an operator, else an operand.
void plan_side(std::string_view text, StepPool& pool, SidePlan& plan);

// Runs a term or substring side into target; false when a message was shown.
bool run_program_side(const SidePlan& plan, const StepPool& pool, OperandRegister& target);
bool fail_side(const SidePlan& plan);

// Fills the register of side (1 or 2); false when a message was shown. Inline: a
// field or a constant is what most comparisons hold, once per record.
inline bool run_side(const SidePlan& plan, const StepPool& pool, int side) {
  OperandRegister& target = operand_register(side);
  switch (plan.kind) {
    case SideKind::field:
      datafile::field_fetch(plan.field);
      target.type = plan.type;
      if (plan.is_text)
        target.text = datafile::decode_text(plan.type, datafile::field(plan.field).size, datafile::current.value);
      else
        target.number = datafile::decode_number(plan.type, datafile::current.value);
      return true;
    case SideKind::number:
      target.type = 'R';
      target.number = plan.number;
      return true;
    case SideKind::text:
      target.type = 'S';
      target.text = plan.text;
      return true;
    case SideKind::program: return run_program_side(plan, pool, target);
    case SideKind::failure: return fail_side(plan);
  }
  return true;
}

// Leaves a term's value in the field value area, as a term evaluation does.
void store_in_value_area(const Value& value, char type);

// The pool of one-off compilations (the public entries, uncached comparisons).
extern StepPool scratch_pool;

}  // namespace condition
