// cmdline/clauses.cpp: the scope and FIELD/FOR extractions over the argument text.
// Keywords are found by plain search, quotes not skipped: that is what lets the
// clauses stand in any order, and also why "FIELD ALLOC" loses its ALL.
#include "cmdline/clauses.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace cmdline {

Clauses clauses;
Text<158> argument_text;

namespace {

// The decimal value of digits; 0 for an empty text, a non-digit or a value past
// 63 bits (record counts are 64-bit).
int64_t digits_value(std::string_view digits) {
  if (digits.empty()) return 0;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    if (value > (INT64_MAX - (c - '0')) / 10) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

void next_scope(Text<158>& argument, int next_position) {
  Str collected;
  for (int i = next_position + 5; i <= argument.length() && argument[i] != ' '; ++i) {
    if (argument[i] < '0' || argument[i] > '9') {
      fail("Not Numeric Field Following 'NEXT'...");
    }
    collected += argument[i];
  }
  clauses.next_count = digits_value(collected);
  clauses.scope_text = cat("NEXT ", collected);
  argument.remove(next_position, clauses.scope_text.length());
}

// Moves the characters from position index to the end of from onto the end of to.
template <int N, int M>
void move_rest(Text<N>& from, int index, Text<M>& to) {
  to += from.from(index);
  from.remove(index, from.length());
}

}  // namespace

void scope_extraction() {
  Text<158>& argument = cmdline::argument_text;
  int next_position = argument.pos("NEXT ");
  int all_position = argument.pos(" ALL");
  if (next_position > 0) {
    next_scope(argument, next_position);
  } else if (argument.copy(1, 3) == "ALL") {
    clauses.scope_text = "ALL";
    argument.remove(1, 3);
  } else if (all_position > 0) {
    clauses.scope_text = "ALL";
    argument.remove(all_position + 1, 3);
  } else {
    clauses.scope_text = "";
  }
  collapse_blanks(argument);
}

void field_for_extraction() {
  Text<158>& argument = cmdline::argument_text;
  int field_position = argument.pos("FIELD ");
  int for_position_before = argument.pos("FOR ");
  clauses.field_text = "";
  if (field_position > 0) {
    argument.remove(field_position, 6);
    int for_position = argument.pos("FOR ");
    bool is_for_first = for_position_before > 0 && for_position_before < field_position;
    if (for_position == 0 || is_for_first) {
      move_rest(argument, field_position, clauses.field_text);
    } else {
      // The list ends right before the FOR keyword that follows it.
      while (field_position <= argument.length() && argument.copy(field_position, 4) != "FOR ") {
        clauses.field_text += argument[field_position];
        argument.remove(field_position, 1);
      }
    }
    collapse_blanks(argument);
  }
  int for_position = argument.pos("FOR ");
  clauses.for_text = "";
  if (for_position > 0) {
    argument.remove(for_position, 4);
    move_rest(argument, for_position, clauses.for_text);
    collapse_blanks(argument);
  }
  remove_outside_quotes(clauses.for_text, ' ');
  remove_outside_quotes(clauses.field_text, ' ');
}

}  // namespace cmdline
