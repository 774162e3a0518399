// condition/evaluation.h: the condition evaluation, run once per record on the
// condition the condition check compiled, and its result.
//
// Use: condition_check(); stop if the error flag is set; then for each record:
// record_read(), condition_evaluation(), stop if the error flag is set, act when
// condition::evaluation.is_satisfied.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace condition {

struct EvaluationState {
  bool is_satisfied = true;  // the condition result: the record in the buffer qualifies
  int64_t recno = 0;         // 1-based record number the mark-list comparison "(*)" used
};

extern EvaluationState evaluation;

// Evaluates the compiled condition on the record in the record buffer; the data file
// must stand just after that record. An empty FOR text (or "()") lets every record
// qualify. Messages about fields, constants and types appear at the first record.
void condition_evaluation();

// The same on any text compiled by check_condition_text.
void evaluate_condition_text(Str& text);

// Forgets what the evaluation keeps from one record to the next, for a caller that
// changes the field table or the FOR text without compiling the condition again.
void forget_evaluation_cache();

}  // namespace condition
