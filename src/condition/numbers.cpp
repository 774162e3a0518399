// condition/numbers.cpp: the number texts of conditions and terms.
#include "condition/numbers.h"

#include <cmath>

namespace condition {

Str number_out_of_range_message(std::string_view text) {
  return Str(cat("Number out of range...(See ", text, ")"));
}

Str result_text_of(double value) {
  if (value == 0) value = 0;  // no "-0"
  int decimals = value == std::trunc(value) ? 0 : 4;
  return Str(right_aligned(datafile::fixed_point_text(value, decimals), 11));
}

}  // namespace condition
