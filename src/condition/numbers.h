// condition/numbers.h: the number readers and writers of conditions and terms.
// Numbers are kept as the 6-byte reals of the data files hold them, so a constant
// typed as 0.1 equals a stored 0.1.
#pragma once
#include <bit>
#include <cstdint>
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

// As real48_encode then real48_decode would give it, on the double's bits: the
// 52-bit fraction rounded to 39 bits (to nearest, ties to even), the exponent
// within the 6-byte real's range. A term rounds after every operation.
inline bool round_to_real48(double value, double& rounded) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint64_t sign = bits & (uint64_t{1} << 63);
  int64_t exponent = static_cast<int64_t>((bits >> 52) & 0x7FF);
  if (exponent == 0x7FF) return false;  // infinity or not a number
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t kept = fraction >> 13, dropped = fraction & 0x1FFF;
  if (dropped > 0x1000 || (dropped == 0x1000 && (kept & 1))) ++kept;
  if (kept >> 39) {  // rounding carried into the next power of 2
    kept = 0;
    ++exponent;
  }
  int64_t biased = exponent - 1023 + 129;
  if (exponent == 0 || biased < 1) {  // 0, or below the smallest value
    rounded = 0;
    return true;
  }
  if (biased > 255) return false;
  rounded = std::bit_cast<double>(sign | static_cast<uint64_t>(exponent) << 52 | kept << 13);
  return true;
}

// A term's number as its result text: right-aligned in 11 characters, with no
// decimals when it is whole and with 4 otherwise.
Str result_text_of(double value);

}  // namespace condition
