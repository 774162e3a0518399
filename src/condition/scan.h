// condition/scan.h: the lexical layer of conditions and terms: which characters
// lie inside quotes or inside a substring operator "@(...)", the operator scan with
// its position lists, and blank removal.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace condition {

constexpr int max_operator_positions = 30;

// Tells, character by character from the left, which characters belong to a
// substring operator. The "(" right after an "@" is the operator's own; any other
// "(" inside one is counted, so "@((A),1,2)" ends at its own ")". Each ")" closes
// the innermost open "@" or bracket. Quoted characters are not fed.
struct SubstringTracker {
  uint8_t open[256];       // what each open level is: an "@" or a bracket
  int depth = 0;           // open levels, 0 outside substring operators
  int substring_count = 0; // open "@" among them
  bool is_after_at = false;

  // Feeds an unquoted character; true when it belongs to a substring operator
  // (the "@" itself, everything up to and with its closing ")").
  bool consumes(char c);
  bool is_open() const { return depth > 0; }
};

// The operator position lists of "+", "-", "*" and "/", filled by the operator scan.
struct OperatorPositions {
  uint8_t plus[max_operator_positions];
  uint8_t minus[max_operator_positions];
  uint8_t times[max_operator_positions];
  uint8_t divide[max_operator_positions];
};
extern OperatorPositions operator_positions;

// Does character occur in text outside quotes and outside substring operators?
// Writes the positions found, from the left, into the character's position list
// (entries beyond those found keep older values; at most 30 are kept).
bool operator_scan(std::string_view text, char character);

// The operator scan over any row of characters: at(j) is the character at position
// j (first..last). Counts the occurrences outside quotes and substring operators
// and writes their positions to positions (capacity entries at most).
template <typename At>
int scan_operators(At at, int first, int last, char character, uint8_t* positions, int capacity) {
  bool is_quoted = false, is_in_substring = false;
  int bracket_depth = 0, found = 0;
  for (int j = first; j <= last; ++j) {
    char c = at(j);
    if (c == '\'') {
      is_quoted = !is_quoted;
      continue;
    }
    if (is_quoted) continue;
    if (c == '@') is_in_substring = true;
    if (is_in_substring) {
      if (c == '(') ++bracket_depth;
      if (c == ')' && --bracket_depth == 0) is_in_substring = false;
      continue;
    }
    if (c == character) {
      if (found < capacity) positions[found] = static_cast<uint8_t>(j);
      ++found;
    }
  }
  return found;
}

// Counts the occurrences operator_scan would find in text, writing their positions
// (1-based) to positions (capacity entries at most); no list is touched.
int find_operators(std::string_view text, char character, uint8_t* positions, int capacity);

// Stores entry in table (stored entries, ordered by parent) after every entry whose
// parent is not greater: the group table and the term's sub-expression table both
// keep this order. parent_of gives an entry's parent number.
template <typename Entry, typename ParentOf>
void insert_in_parent_order(Entry* table, int stored, const Entry& entry, ParentOf parent_of) {
  int p = stored;
  if (stored > 0 && parent_of(entry) < parent_of(table[stored - 1])) {
    p = 0;
    while (parent_of(table[p]) <= parent_of(entry)) ++p;
    for (int k = stored; k > p; --k) table[k] = table[k - 1];
  }
  table[p] = entry;
}

// Does text hold "+", "-", "*" or "/" outside quotes and substring operators?
bool has_arithmetic(std::string_view text);

// text without the blanks that lie outside quotes.
Str without_blanks(std::string_view text);

}  // namespace condition
