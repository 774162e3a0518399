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

namespace condition {

Str result_text_of(const datafile::Number& value) {
  if (value.kind == datafile::NumberKind::real48) return result_text_of(static_cast<double>(value.real));
  bool is_whole = value.kind == datafile::NumberKind::whole ||
                  (value.kind == datafile::NumberKind::ticks ? value.whole % 10000 == 0 : value.real == std::trunc(value.real));
  datafile::Number shown = value;
  if (shown.kind != datafile::NumberKind::whole && shown.kind != datafile::NumberKind::ticks && shown.real == 0) shown.real = 0;
  return Str(right_aligned(datafile::fixed_point_value_text(shown, is_whole ? 0 : 4), 11));
}

}  // namespace condition
