// records/input/command_input.h: what a data command works on, built once at its entry
// from its argument text and the file in use, then passed to every step that
// needs it: the clauses, the selected fields, the scope as a range of records and
// the compiled FOR condition. Nothing of it outlives the command.
//
// The steps run in one order for every command: the scope is cut first (its
// message ends the command), then FIELD and FOR, then the leftover text is judged;
// then the selection, the range and the condition, each stopping the command with
// its message. Commands with clauses of their own (SORT's keys, TOTAL's sums) run
// their checks between these steps, where their messages belong.
#pragma once
#include <cstdint>

#include "cmdline/clauses.h"
#include "cmdline/command_line.h"
#include "condition/condition.h"
#include "datafile/data_file.h"

namespace records {

// The clauses a command takes.
enum ClauseSet : unsigned {
  scope_clause = 1,
  field_clause = 2,
  for_clause = 4,
};

// Selected-field flags, one per field-table position (1-based).
struct FieldSelection {
  bool is_selected[datafile::max_fields + 1] = {};
  // The fields the list names, in its order, each once; none without a list.
  int listed[datafile::max_fields] = {};
  int listed_count = 0;
};

// The records a scope covers, as 0-based indexes [first, first + count).
struct RecordRange {
  int64_t first = 0;
  int64_t count = 0;
  // What a walk's progress counts against: the range itself unless a scan that
  // walks a longer span piece by piece (backwards, a block at a time) says how
  // much of it lies done before this piece, and how long it is.
  int64_t progress_before = 0;
  int64_t progress_total = 0;  // 0: the range's count
};

struct CommandInput {
  cmdline::Clauses clauses;        // as cut from the argument text
  FieldSelection selection;        // the FIELD list's fields; every field without one
  RecordRange range;               // the scope's records
  condition::Condition condition;  // FOR, compiled for the file in use; none: all qualify
};

// Cuts the clauses out of arguments into input.clauses. A clause the command does
// not take (accepted) is refused with `Sintax does not require "WORD"...`, text no
// clause claimed with "Sintax error..( see TEXT...". False when the command must
// stop.
bool cut_clauses(const cmdline::ArgumentText& arguments, unsigned accepted, CommandInput& input);

// Marks the fields of the FIELD list (all fields when there is none). Names are
// separated by "," or ";"; an unknown one shows "Invalid field name..( see
// NAME..." and stops the command.
bool select_fields(const datafile::FieldTable& table, CommandInput& input);

// Is the scope NEXT n (neither ALL nor none)?
bool is_next_scope(const cmdline::Clauses& clauses);

// The scope as records of file: ALL or none = every record from the first; NEXT n
// = n records from the current one, up to the end of the file. NEXT with a count
// below 1 is refused.
bool scope_range(const datafile::DataFile& file, CommandInput& input);

// Compiles the FOR text once for table (an empty text lets every record qualify).
// False on a failure (message shown, error flag set).
bool prepare_condition(const datafile::FieldTable& table, CommandInput& input);

// The whole input of a command that takes the accepted clauses, in the order of
// the steps: the clauses, the selection (with FIELD), the range (with a scope),
// the condition (with FOR).
bool build_input(const datafile::DataFile& file, const cmdline::ArgumentText& arguments, unsigned accepted,
                 CommandInput& input);

}  // namespace records
