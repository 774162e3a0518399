// condition/scan.cpp: quote and substring tracking, the operator scan, blank removal.
#include "condition/scan.h"

#include "cmdline/scanner.h"

namespace condition {

// Finds the operators that count as arithmetic, leaving out those in quotes or substring
// operators. operator_scan and has_arithmetic both go through find_operators, but only
// operator_scan writes to the shared position lists, so each of its calls overwrites entries of an
// earlier scan for the same character.
OperatorPositions operator_positions;

namespace {
constexpr uint8_t level_at = 1;
constexpr uint8_t level_bracket = 2;

uint8_t* position_list(char character) {
  switch (character) {
    case '+': return operator_positions.plus;
    case '-': return operator_positions.minus;
    case '*': return operator_positions.times;
    case '/': return operator_positions.divide;
    default: return nullptr;
  }
}
}  // namespace

// In "@((A),1,2)" the first "(" adds no level because it follows the "@", and the second adds a
// bracket. The ")" after A removes that bracket; the last one removes the "@" and returns depth to
// 0.
bool SubstringTracker::consumes(char c) {
  bool was_after_at = is_after_at;
  is_after_at = false;
  if (c == '@') {
    if (depth < 256) open[depth++] = level_at;
    ++substring_count;
    is_after_at = true;
    return true;
  }
  if (depth == 0) return false;
  if (c == '(' && !was_after_at && depth < 256) open[depth++] = level_bracket;
  if (c == ')' && open[--depth] == level_at) --substring_count;
  return true;
}

int find_operators(std::string_view text, char character, uint8_t* positions, int capacity) {
  auto at = [text](int j) { return text[j - 1]; };
  return scan_operators(at, 1, static_cast<int>(text.size()), character, positions, capacity);
}

bool operator_scan(std::string_view text, char character) {
  uint8_t found[256];
  int count = find_operators(text, character, found, 256);
  if (uint8_t* list = position_list(character))
    for (int k = 0; k < count && k < max_operator_positions; ++k) list[k] = found[k];
  return count > 0;
}

bool has_arithmetic(std::string_view text) {
  uint8_t unused[1];
  // Capacity 0 means the matches are counted and no position is written.
  for (char op : {'+', '-', '*', '/'})
    if (find_operators(text, op, unused, 0) > 0) return true;
  return false;
}

Str without_blanks(std::string_view text) {
  Str result = text;
  cmdline::remove_outside_quotes(result, ' ');
  return result;
}

}  // namespace condition
