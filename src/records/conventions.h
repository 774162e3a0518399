// records/conventions.h: the steps every data command shares: the failure report,
// the file-in-use test, cutting the clauses out of the argument text and judging
// what is left, the FIELD-list selection, the scope as a range of records, and the
// FOR condition compiled once and tested per record.
#pragma once
#include <cstdint>
#include <string_view>

#include "cmdline/message.h"
#include "condition/condition.h"
#include "datafile/current.h"

namespace records {

// The message routine's failure: the message, and the error flag set.
using cmdline::fail;

// True when a data file is in use; otherwise "No file in use....".
bool require_file_in_use();
// True when a file is in use and can be written; a file opened for reading only
// shows "File NAME is read-only....". Every command that changes the file in use,
// its records or its mark list asks this first.
bool require_writable_file();

// The argument text as one file name (blanks around it dropped; blanks inside
// quotes belong to it). Empty when there is none; a text with a blank inside, or
// only quotes, shows "Invalid file name..( see TEXT..." and gives false.
bool argument_file_name(std::string_view& name);

// The clauses a command takes.
enum ClauseSet : unsigned {
  scope_clause = 1,
  field_clause = 2,
  for_clause = 4,
};

// Cuts the scope, then the FIELD and FOR clauses out of cmdline::argument_text
// into cmdline::clauses. A clause the command does not take is refused with
// `Sintax does not require "WORD"...`, text no clause claimed with
// "Sintax error..( see TEXT...". False when the command must stop.
bool extract_clauses(unsigned accepted);

// Selected-field flags, one per field-table position (1-based).
struct FieldSelection {
  bool is_selected[datafile::max_fields + 1] = {};
};
extern FieldSelection selection;

// Marks the fields of cmdline::clauses.field_text (all fields when it is empty).
// Names are separated by "," or ";"; an unknown one shows "Invalid field name..( see
// NAME..." and ends the selection with the error flag set.
bool field_list_selection();

// The records a scope covers, as 0-based indexes [first, first + count).
struct RecordRange {
  int64_t first = 0;
  int64_t count = 0;
};

// Is the scope of cmdline::clauses NEXT n (neither ALL nor none)?
bool is_next_scope();

// The scope of cmdline::clauses: ALL or none = every record from the first; NEXT n
// = n records from the current one, up to the end of the file. NEXT with a count
// below 1 is refused.
bool scope_range(RecordRange& range);

// Compiles the FOR text once for the file in use (an empty text lets every record
// qualify). False on a failure (message shown, error flag set).
bool prepare_condition(condition::Condition& condition);

}  // namespace records
