// cmdline/clauses.cpp: the scope and FIELD/FOR extractions over an argument text.
// Keywords are found by plain search, quotes not skipped: that is what lets the
// clauses stand in any order, and also why "FIELD ALLOC" loses its ALL.
#include "cmdline/clauses.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace cmdline {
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

void next_scope(Extraction& cut, int next_position) {
  ArgumentText& argument = cut.rest;
  Str collected;
  for (int i = next_position + 5; i <= argument.length() && argument[i] != ' '; ++i) {
    if (argument[i] < '0' || argument[i] > '9') {
      fail("Not Numeric Field Following 'NEXT'...");
      cut.is_failed = true;
    }
    collected += argument[i];
  }
  cut.clauses.next_count = digits_value(collected);
  cut.clauses.scope_text = cat("NEXT ", collected);
  argument.remove(next_position, cut.clauses.scope_text.length());
}

// Moves the characters from position index to the end of from onto the end of to.
template <int N, int M>
void move_rest(Text<N>& from, int index, Text<M>& to) {
  to += from.from(index);
  from.remove(index, from.length());
}

}  // namespace

Extraction scope_extraction(const ArgumentText& argument) {
  Extraction cut;
  cut.rest = argument;
  ArgumentText& rest = cut.rest;
  int next_position = rest.pos("NEXT ");
  int all_position = rest.pos(" ALL");
  if (next_position > 0) {
    next_scope(cut, next_position);
  } else if (rest.copy(1, 3) == "ALL") {
    cut.clauses.scope_text = "ALL";
    rest.remove(1, 3);
  } else if (all_position > 0) {
    cut.clauses.scope_text = "ALL";
    rest.remove(all_position + 1, 3);
  }
  collapse_blanks(rest);
  return cut;
}

Extraction field_for_extraction(const ArgumentText& argument) {
  Extraction cut;
  cut.rest = argument;
  ArgumentText& rest = cut.rest;
  Clauses& clauses = cut.clauses;
  int field_position = rest.pos("FIELD ");
  int for_position_before = rest.pos("FOR ");
  if (field_position > 0) {
    rest.remove(field_position, 6);
    int for_position = rest.pos("FOR ");
    bool is_for_first = for_position_before > 0 && for_position_before < field_position;
    if (for_position == 0 || is_for_first) {
      move_rest(rest, field_position, clauses.field_text);
    } else {
      // The list ends right before the FOR keyword that follows it.
      while (field_position <= rest.length() && rest.copy(field_position, 4) != "FOR ") {
        clauses.field_text += rest[field_position];
        rest.remove(field_position, 1);
      }
    }
    collapse_blanks(rest);
  }
  int for_position = rest.pos("FOR ");
  if (for_position > 0) {
    rest.remove(for_position, 4);
    move_rest(rest, for_position, clauses.for_text);
    collapse_blanks(rest);
  }
  remove_outside_quotes(clauses.for_text, ' ');
  remove_outside_quotes(clauses.field_text, ' ');
  return cut;
}

Extraction clause_extraction(const ArgumentText& argument) {
  Extraction cut = scope_extraction(argument);
  if (cut.is_failed) return cut;
  Extraction field_for = field_for_extraction(cut.rest);
  cut.clauses.field_text = field_for.clauses.field_text;
  cut.clauses.for_text = field_for.clauses.for_text;
  cut.rest = field_for.rest;
  return cut;
}

}  // namespace cmdline
