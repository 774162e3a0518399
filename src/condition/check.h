// condition/check.h: the compiled FOR condition and the condition check that builds
// it: group entries, the open-group stack, the group table, the list of enclosing
// groups and the NOT list. Each condition object holds its own.
#pragma once
#include <cstdint>
#include <string_view>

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

  // Group table position i, 1-based.
  GroupEntry& group(int i) { return groups[i - 1]; }
  const GroupEntry& group(int i) const { return groups[i - 1]; }
  // Open-group stack entry at depth d, 1-based.
  GroupEntry& open_group(int d) { return open_groups[d - 1]; }
  // Is group number in the NOT list?
  bool is_negated(int group_number) const;
};

// The condition check: wrapped becomes text in one more pair of parentheses, and
// compiled the groups of wrapped, every position referring to it. text must not be
// empty. A failure shows one message, sets the error flag and gives false; the
// condition must then not be evaluated.
bool check_condition(std::string_view text, Str& wrapped, CompiledCondition& compiled);

}  // namespace condition
