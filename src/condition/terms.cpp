// condition/terms.cpp: the public term evaluation and substring operator, each
// compiling its text afresh and running it once.
#include "condition/terms.h"

#include "condition/numbers.h"
#include "condition/operands.h"
#include "condition/side_plan.h"

namespace condition {

void term_evaluation(std::string_view term, bool is_refreshed, char& type, Str& result_text) {
  scratch_pool.clear();
  TermProgram program;
  compile_term(term, is_refreshed, scratch_pool, program);  // reads term before it may change
  if (!run_program(scratch_pool, program)) return;
  const Value& value = values[program.result];
  type = program.result_type;
  store_in_value_area(value, type);
  result_text = type == 'R' ? result_text_of(value.number) : value.text;
}

void substring_operator(std::string_view text, int side, Str& result_text) {
  scratch_pool.clear();
  TermProgram program;
  compile_substring(text, false, scratch_pool, program);
  if (!run_program(scratch_pool, program)) return;
  OperandRegister& target = operand_register(side);
  target.type = 'S';
  target.text = values[program.result].text;
  result_text = target.text;
}

}  // namespace condition
