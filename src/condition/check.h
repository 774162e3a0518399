// condition/check.h: the compiled FOR condition and the condition check that builds
// it: group entries, the open-group stack, the group table, the list of enclosing
// groups and the NOT list. The record transfer builds the same structures itself
// with the group-table insertion.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace condition {

constexpr int max_groups = 30;            // open-group stack depth and group table size
constexpr int max_enclosing_groups = 10;
constexpr int max_not_marks = 10;

// One parenthesised part of the condition.
struct GroupEntry {
  int16_t group_number = 0;       // the group count when its "(" was met
  int16_t parent_number = 0;      // number of the enclosing group, 0 at depth 1
  uint8_t start = 0;              // position of its "(" in the FOR text, 1-based
  uint8_t inner_length = 0;       // characters between its "(" and its ")"
  Text<6> connective = "   ";     // AND, OR, ANDNOT, ORNOT to the next entry of its parent
  bool result = false;            // truth value during evaluation
  char state = ' ';               // ' ' still to evaluate, '*' evaluated
  uint8_t operator_position = 0;  // comparison operator, counted from the "(" (0); 0 = none
  uint8_t operator_length = 0;    // 1 or 2
};

struct CompiledCondition {
  GroupEntry open_groups[max_groups];       // open-group stack: depth d at [d - 1]
  int depth = 0;                            // open groups, 0 when none
  GroupEntry groups[max_groups];            // group table: position i at [i - 1]
  int group_count = 0;                      // numbers groups; after a check: entries stored
  int next_free_slot = 1;                   // 1 + entries stored in the group table
  int16_t enclosing[max_enclosing_groups];  // list of enclosing groups; -1 = free
  int enclosing_count = 0;
  int16_t nots[max_not_marks];              // NOT list: negated group numbers; -1 = free
  int next_not = 1;                         // next free NOT position, 1-based
  uint32_t generation = 0;  // changes with every rebuild, so caches of it know when to go
};

extern CompiledCondition compiled;

// Group table position i, 1-based.
inline GroupEntry& group(int i) { return compiled.groups[i - 1]; }
// Open-group stack entry at depth d, 1-based.
inline GroupEntry& open_group(int d) { return compiled.open_groups[d - 1]; }

// Compiles cmdline::clauses.for_text, wrapping it in one more pair of parentheses.
// An empty text changes nothing. A failure shows one message and sets the error
// flag; the command must then not evaluate the condition.
void condition_check();

// The condition check on any text, rewritten in place as the FOR text is.
void check_condition_text(Str& text);

// Stores the innermost open group (open_group(depth)) in the group table at its
// place in parent order, after the entries of equal parent; the caller then adds 1
// to next_free_slot. A full table is refused with a message and the error flag,
// and nothing is stored.
void group_table_insertion();

// Is group number in the NOT list?
bool is_negated(int group_number);

}  // namespace condition
