// condition/side_plan.h: one comparison side interpreted once: a field, a constant,
// or a compiled term or substring operator, ready to give its value for each record
// with the same values and messages as interpreting the text would.
#pragma once
#include <cstdint>
#include <string_view>

#include "condition/term_program.h"
#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "platform/text.h"

namespace condition {

// What one side gives a comparison: a number or a text, as the type letter says;
// the other part keeps what it held. A text points into the record, the plan or the
// program's values, and lasts until the next record.
struct SideValue {
  char type = ' ';  // B I L R W (numbers) or C S (texts)
  double number = 0;
  std::string_view text;
};

enum class SideKind : uint8_t { field, number, text, program, failure };

struct SidePlan {
  SideKind kind = SideKind::failure;
  bool is_term = false;  // an arithmetic term: its result text stands for it in messages
  bool is_number_out_of_range = false;  // a failure: the operand is a number beyond the 6-byte real
  uint8_t field = 0;     // field position 1..50
  uint8_t offset = 0;    // the field's place in the record
  uint8_t size = 0;
  char type = ' ';       // the value's type letter
  bool is_text = false;  // of the text class (C, S), which the type letter fixes
  double number = 0;     // number constant
  Str text;              // text constant, or the failure message
  TermProgram program;   // term or substring operator
};

// Does the side hold a number beyond the 6-byte real (as an operand or in its
// term)? Its text alone fails it, whatever the record: the condition is refused
// when it is compiled, with refusal_of's message.
bool holds_number_out_of_range(const SidePlan& plan);
std::string_view refusal_of(const SidePlan& plan);

// A comparison side, names being the fields of table: an arithmetic term when it
// holds an operator, else an operand (a substring operator, a field, a quoted text
// or a number).
void plan_side(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan);

// Runs a term or substring side into target; false when a message was shown. A
// program that reads no field becomes the constant it gave at its first success.
bool run_program_side(SidePlan& plan, const StepPool& pool, const TermContext& context, SideValue& target);
bool fail_side(const SidePlan& plan);

// The value of a side on context's record; false when a message was shown. Inline:
// a field or a constant is what most comparisons hold, once per record.
inline bool run_side(SidePlan& plan, const StepPool& pool, const TermContext& context, SideValue& target) {
  switch (plan.kind) {
    case SideKind::field: {
      const uint8_t* at = context.record + plan.offset;
      target.type = plan.type;
      if (plan.is_text)
        target.text = datafile::stored_text(plan.type, plan.size, at);
      else
        target.number = datafile::decode_number(plan.type, at);
      return true;
    }
    case SideKind::number:
      target.type = 'R';
      target.number = plan.number;
      return true;
    case SideKind::text:
      target.type = 'S';
      target.text = plan.text.view();
      return true;
    case SideKind::program: return run_program_side(plan, pool, context, target);
    case SideKind::failure: return fail_side(plan);
  }
  return true;
}

}  // namespace condition
