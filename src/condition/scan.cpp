// condition/scan.cpp: whether a text holds arithmetic, and blank removal.
#include "condition/scan.h"

#include "cmdline/scanner.h"

namespace condition {

bool has_arithmetic(std::string_view text) { return cmdline::holds_operator(text, "+-*/"); }

Str without_blanks(std::string_view text) {
  Str result = text;
  cmdline::remove_outside_quotes(result, ' ');
  return result;
}

}  // namespace condition
