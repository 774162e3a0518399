// condition/numbers.cpp: the number texts of conditions and terms.
#include "condition/numbers.h"

#include <cmath>
#include <cstdio>

namespace condition {

Str number_out_of_range_message(std::string_view text) {
  return Str(cat("Number out of range...(See ", text, ")"));
}

Str result_text_of(double value) {
  if (value == 0) value = 0;  // no "-0"
  char text[400];
  int decimals = value == std::trunc(value) ? 0 : 4;
  std::snprintf(text, sizeof text, "%11.*f", decimals, value);
  return Str(text);
}

}  // namespace condition
