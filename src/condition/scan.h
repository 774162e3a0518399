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

// Counts the occurrences operator_scan would find, writing their positions (1-based)
// to positions (capacity entries at most); no list is touched.
int find_operators(std::string_view text, char character, uint8_t* positions, int capacity);

// Does text hold "+", "-", "*" or "/" outside quotes and substring operators?
bool has_arithmetic(std::string_view text);

// text without the blanks that lie outside quotes.
Str without_blanks(std::string_view text);

}  // namespace condition
