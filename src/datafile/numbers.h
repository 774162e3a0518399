// datafile/numbers.h: the one home of numbers read from text, and the 6-byte real.
// Every path that takes a typed value (command arguments, conditions and terms,
// REPLACE, the record form and its editors, MODIFY STRUCTURE, CSV import) reads it
// here, so that one text gives one value, or one refusal, whichever way it comes.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace datafile {

// {===== the 6-byte real
// Exact decoding; encoding rounds to nearest and gives 0 below the smallest value.
// A value beyond the format's range is refused (false).
//
// Byte 0 is the exponent with bias 129 (0: the value is 0); bytes 1-5 hold the
// 39-bit fraction, least significant byte first, with the sign in the top bit of
// byte 5. Every such value is a normal double with the same fraction bits, so
// decoding only moves bits: exponent + real48_to_double_bias, fraction shifted
// by 13.
constexpr int real48_to_double_bias = 1023 - 129;
// Bytes 1-5 as one number: fraction bits 0..38 and the sign bit 39. Read as 4
// bytes and 1: a 5-byte copy compiles to a store and a wider reload, which stalls
// on every value of a long sum.
inline uint64_t real48_bits(const uint8_t* bytes) {
  uint32_t low = 0;
  std::memcpy(&low, bytes + 1, 4);
  return low | uint64_t{bytes[5]} << 32;
}
inline double real48_decode(const uint8_t* bytes) {
  if (bytes[0] == 0) return 0.0;
  uint64_t fraction = real48_bits(bytes);
  uint64_t sign = (fraction >> 39) & 1;
  fraction &= (uint64_t{1} << 39) - 1;
  uint64_t exponent = uint64_t{bytes[0]} + real48_to_double_bias;
  return std::bit_cast<double>(sign << 63 | exponent << 52 | fraction << 13);
}
bool real48_encode(double value, uint8_t* bytes);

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

// {===== numbers read from text

// not_whole: a real number where a whole one is wanted (only read_field_number
// tells it apart); out_of_range: the form is right, the value does not fit.
enum class NumberReading : uint8_t { number, not_a_number, not_whole, out_of_range };

// The one reader of a real number: optional sign, digits with an optional "." and
// fraction (".5" and "5." are numbers too), optional exponent ("E" or "e",
// optional sign, digits); nothing before or after it. The value is rounded to the
// 6-byte real; one too small for it is 0, one too large for it is out_of_range.
NumberReading read_real_number(std::string_view text, double& value);

// The one reader of a whole number: optional leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits (either case); nothing after
// them. Its entries differ only in the width the value must fit, signed: "$" and
// hexadecimal digits are the bit pattern of that width ("$FFFF" is -1 for the
// 16-bit entry, 65535 for the 32-bit one). A number that does not fit is
// out_of_range.
NumberReading read_whole16(std::string_view text, int16_t& value);
NumberReading read_whole32(std::string_view text, int32_t& value);
NumberReading read_whole64(std::string_view text, int64_t& value);

// The value a numeric field (type B I W L R) takes from a text, blanks around it
// dropped: a whole-number field reads a whole number (the 32-bit entry) within its
// type's range, and a real number there, fraction or not, is not_whole (never
// rounded); an R field reads a real number. Anything else is not_a_number.
NumberReading read_field_number(char type, std::string_view text, double& value);

}  // namespace datafile
