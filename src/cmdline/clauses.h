// cmdline/clauses.h: the clause variables and the two extractions that cut the
// scope (ALL, NEXT n) and the FIELD and FOR clauses out of the argument text, so
// that the clauses may stand in any order and only unclaimed text is left.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace cmdline {

struct Clauses {
  Text<15> scope_text;     // "ALL", "NEXT " + the characters as typed, or empty
  int64_t next_count = 0;  // the number after "NEXT "; changed only by a NEXT scope
  Str field_text;          // the FIELD list, no blank outside quotes; empty: none
  Str for_text;            // the FOR condition, no blank outside quotes; empty: none
};

extern Clauses clauses;

// The command line after its first word, upper-cased outside quotes: what the
// commands parse. The shell fills it for each line; the extractions cut from it.
extern Text<158> argument_text;

// Cuts the scope out of cmdline::argument_text. Each character after "NEXT "
// (up to the next blank) that is not a digit shows "Not Numeric Field Following
// 'NEXT'..." and sets the error flag.
void scope_extraction();

// Cuts the FIELD list and the FOR condition out of cmdline::argument_text.
// Never fails: a missing clause leaves its text empty.
void field_for_extraction();

}  // namespace cmdline
