// condition/numbers.h: the number readers and writers of conditions and terms.
// Numbers are kept as the 6-byte reals of the data files hold them, so a constant
// typed as 0.1 equals a stored 0.1.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace condition {

enum class RealReading { number, not_a_number, out_of_range };

// The one reader of every real number kova takes from text (commands, conditions,
// terms, the record form, MODIFY STRUCTURE): optional sign, digits with an
// optional "." and fraction (".5" and "5." are numbers too), optional exponent
// ("E" or "e", optional sign, digits). The value is rounded to the 6-byte real; one
// too small for it is 0, one too large for it is out_of_range.
RealReading read_real_number(std::string_view text, double& value);

// read_real_number's answer as a yes/no: true for a number that fits.
bool read_real(std::string_view text, double& value);

// The refusal of a number typed beyond the 6-byte real, as terms and conditions give it.
Str number_out_of_range_message(std::string_view text);

// Reads a 16-bit whole number: optional sign, then decimal digits or "$" and
// hexadecimal digits ("$FFFF" is -1, as the 16-bit pattern says).
bool read_integer16(std::string_view text, int& value);

// value rounded to the 6-byte real; false when the format cannot hold it.
bool round_to_real48(double value, double& rounded);

// A term's number as its result text: right-aligned in 11 characters, with no
// decimals when it is whole and with 4 otherwise.
Str result_text_of(double value);

}  // namespace condition
