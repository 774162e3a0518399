// condition/term.cpp: the term face: a term compiled into steps of its own, run on
// the record of a view.
#include "condition/term.h"

#include <algorithm>
#include <vector>

#include "condition/number_kinds.h"
#include "condition/term_program.h"

namespace condition {

// A compiled term: its program, with the steps and text constants copied out of
// the pool it was compiled into (so a term holds only what it uses), and room for
// the values a run computes.
struct TermState {
  TermProgram program;
  std::vector<TermStep> steps;
  std::vector<char> texts;
  std::vector<Value> values;
};

Term::Term() = default;
Term::~Term() = default;
Term::Term(Term&&) noexcept = default;
Term& Term::operator=(Term&&) noexcept = default;

Term compile_term(std::string_view text, const datafile::FieldTable* table, char stored_type) {
  std::unique_ptr<StepPool> pool(new StepPool);  // for the compilation only
  Term term;
  term.state = std::make_unique<TermState>();
  TermState& state = *term.state;
  const NumberClass beside = class_of_field(stored_type);
  compile_program(text, table, *pool, state.program, datafile::is_numeric_type(stored_type) ? &beside : nullptr);
  const TermStep* first = pool->steps + state.program.first_step;
  state.steps.assign(first, first + state.program.step_count);
  state.texts.assign(pool->texts, pool->texts + pool->text_used);
  state.values.resize(std::max(state.program.value_count, 1));
  state.program.first_step = 0;
  return term;
}

char result_type(const Term& term) { return term.state->program.result_type; }
datafile::NumberKind result_kind(const Term& term) { return term.state->program.result_kind; }

std::string_view failure_of(const Term& term) {
  const TermProgram& program = term.state->program;
  return program.has_failure ? program.failure.view() : std::string_view{};
}

bool holds_number_out_of_range(const Term& term) { return term.state->program.is_number_out_of_range; }

bool evaluate(Term& term, const RecordView& view, TermValue& value) {
  TermState& state = *term.state;
  TermContext context{view.table, view.record, state.values.data()};
  if (!run_program(ProgramCode{state.steps.data(), state.texts.data()}, state.program, context)) return false;
  const Value& result = state.values[state.program.result];
  value.type = state.program.result_type;
  value.number = result.number;
  value.is_whole = result.type == 'R' && result.is_whole;
  value.whole = result.whole;
  value.value = result.number_kind == datafile::NumberKind::real48
                    ? datafile::real_number(result.number, datafile::NumberKind::real48)
                    : result.wide;
  if (result.number_kind != datafile::NumberKind::real48)
    value.number = static_cast<double>(datafile::real_of(result.wide));
  value.text = result.text.view();
  return true;
}

}  // namespace condition
