// condition/side_plan.h: one comparison side interpreted once: a field, a constant,
// or a compiled term or substring operator, ready to fill an operand register for
// each record with the same values and messages as interpreting the text would.
#pragma once
#include <cstdint>
#include <string_view>

#include "condition/term_program.h"
#include "platform/text.h"

namespace condition {

enum class SideKind : uint8_t { field, number, text, program, failure };

struct SidePlan {
  SideKind kind = SideKind::failure;
  bool is_term = false;  // an arithmetic term: its result text stands for it in messages
  uint8_t field = 0;     // field position 1..50
  char type = ' ';       // the register's type letter
  double number = 0;     // number constant
  Str text;              // text constant, or the failure message
  TermProgram program;   // term or substring operator
};

// The operand resolution's reading of text (no arithmetic).
void plan_operand(std::string_view text, StepPool& pool, SidePlan& plan);
// A comparison side: an arithmetic term when it holds an operator, else an operand.
void plan_side(std::string_view text, StepPool& pool, SidePlan& plan);

// Fills the register of side (1 or 2); false when a message was shown.
bool run_side(const SidePlan& plan, const StepPool& pool, int side);

// Leaves a term's value in the field value area, as a term evaluation does.
void store_in_value_area(const Value& value, char type);

// The pool of one-off compilations (the public entries, uncached comparisons).
extern StepPool scratch_pool;

}  // namespace condition
