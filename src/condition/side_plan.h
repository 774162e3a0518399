// condition/side_plan.h: one comparison side interpreted once: a field, a constant,
// or a compiled term or substring operator, ready to give its value for each record
// with the same values and messages as interpreting the text would.
#pragma once
#include <cstdint>
#include <string_view>

#include "condition/term_program.h"
#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "platform/text.h"

namespace condition {

// What one side gives a comparison: a number or a text, as the type letter says;
// the other part keeps what it held. A text points into the record, the plan or the
// program's values, and lasts until the next record.
struct SideValue {
  char type = ' ';  // a number's or a text's type letter
  double number = 0;      // a number of the 6-byte real kind
  datafile::Number wide;  // a number of any other kind
  bool is_between = false;  // a constant between wide and the next step (number_kinds.h)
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
  // A number's kind (number_kinds.h): the 6-byte real for the old letters, whose
  // comparisons go on in doubles.
  datafile::NumberKind number_kind = datafile::NumberKind::real48;
  double number = 0;          // number constant of the 6-byte real kind
  datafile::Number constant;  // number constant of any other kind
  bool is_between = false;    // the constant lies between constant and the next step
  Str text;              // text constant, the number as typed, or the failure message
  TermProgram program;   // term or substring operator
};

// Does a plan give numbers beyond the 6-byte real's kind?
inline bool is_wide(const SidePlan& plan) {
  return !plan.is_text && plan.number_kind != datafile::NumberKind::real48;
}

// Does the side hold a number beyond the 6-byte real (as an operand or in its
// term)? Its text alone fails it, whatever the record: the condition is refused
// when it is compiled, with refusal_of's message.
bool holds_number_out_of_range(const SidePlan& plan);
std::string_view refusal_of(const SidePlan& plan);

// A comparison side, names being the fields of table: an arithmetic term when it
// holds an operator, else an operand (a substring operator, a field, a quoted text
// or a number).
void plan_side(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan);
// A term of numbers typed alone (it reads no field) takes the kind of the number
// on the other side, as a number typed there would: 0-12.3456 beside a Y field is
// that count of ticks exactly. Planned again with that kind when so.
void plan_constant_term(std::string_view text, const datafile::FieldTable& table, StepPool& pool, SidePlan& plan,
                        const SidePlan& other);
// A number constant on one side takes the kind of the other (number_kinds.h: a
// number beside a number of a kind), or its own when both are constants; one its
// kind cannot hold fails the side.
void place_constants(SidePlan& left, SidePlan& right);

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
      target.is_between = false;
      if (plan.is_text)
        target.text = datafile::stored_text(plan.type, plan.size, at);
      else if (plan.number_kind == datafile::NumberKind::real48)
        target.number = datafile::decode_number(plan.type, at);
      else
        target.wide = datafile::decode_value(plan.type, at);
      return true;
    }
    case SideKind::number:
      target.type = 'R';
      target.number = plan.number;
      target.wide = plan.constant;
      target.is_between = plan.is_between;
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
