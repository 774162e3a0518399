// cmdline/clauses.h: the clauses of a data command's argument text and the two
// extractions that cut the scope (ALL, NEXT n) and the FIELD and FOR clauses out of
// it, so that the clauses may stand in any order and only unclaimed text is left.
// Each extraction takes a text and returns what it cut and what is left: nothing of
// it outlives the command that asked.
#pragma once
#include <cstdint>

#include "cmdline/command_line.h"
#include "platform/text.h"

namespace cmdline {

struct Clauses {
  Text<15> scope_text;     // "ALL", "NEXT " + the characters as typed, or empty
  int64_t next_count = 0;  // the number after "NEXT "; 0 without a NEXT scope
  Str field_text;          // the FIELD list, no blank outside quotes; empty: none
  Str for_text;            // the FOR condition, no blank outside quotes; empty: none
};

// The clauses an extraction cut out of a text, and the text left.
struct Extraction {
  Clauses clauses;
  ArgumentText rest;
  bool is_failed = false;  // the scope was refused (message shown, error flag set)
};

// Cuts the scope out of argument (only the scope members of the clauses are
// set). Each character after "NEXT " (up to the next blank) that is not a digit
// shows "Not Numeric Field Following 'NEXT'..." and sets the error flag.
Extraction scope_extraction(const ArgumentText& argument);

// Cuts the FIELD list and the FOR condition out of argument (only those members
// of the clauses are set). Never fails: a missing clause leaves its text empty.
Extraction field_for_extraction(const ArgumentText& argument);

// Both, in the order every command takes them: the scope first (a refused scope
// ends it), then FIELD and FOR out of what the scope left.
Extraction clause_extraction(const ArgumentText& argument);

}  // namespace cmdline
