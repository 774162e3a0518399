// condition/numbers.h: the number texts of conditions and terms. Numbers are read
// by datafile/numbers.h and kept as the 6-byte reals of the data files hold them,
// so a constant typed as 0.1 equals a stored 0.1.
#pragma once
#include <string_view>

#include "datafile/numbers.h"
#include "platform/text.h"

namespace condition {

// The refusal of a number typed beyond the 6-byte real, as terms and conditions give it.
Str number_out_of_range_message(std::string_view text);

// A term's number as its result text: right-aligned in 11 characters, with no
// decimals when it is whole and with 4 otherwise.
Str result_text_of(double value);
// The same for a number of any kind (number_kinds.h).
Str result_text_of(const datafile::Number& value);

}  // namespace condition
