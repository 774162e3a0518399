// condition/numbers.h: the number readers and writers of conditions and terms.
// Numbers are kept as the 6-byte reals of the data files hold them, so a constant
// typed as 0.1 equals a stored 0.1.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace condition {

// Reads a real in decimal notation: optional sign, digits, optional "." and digits,
// optional exponent ("E" or "e", optional sign, digits). The value is rounded to the
// 6-byte real; false for any other text or a value beyond that format's range.
bool read_real(std::string_view text, double& value);

// Reads a 16-bit whole number: optional sign, then decimal digits or "$" and
// hexadecimal digits ("$FFFF" is -1, as the 16-bit pattern says).
bool read_integer16(std::string_view text, int& value);

// value rounded to the 6-byte real; false when the format cannot hold it.
bool round_to_real48(double value, double& rounded);

// A term's number as its result text: right-aligned in 11 characters, with no
// decimals when it is whole and with 4 otherwise.
Str result_text_of(double value);

}  // namespace condition
