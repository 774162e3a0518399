// datafile/numbers.h: the one home of numbers: the 6-byte real, numbers read from
// text, the texts numbers are written as, and the exact sum of reals.
// Every path that takes a typed value (command arguments, conditions and terms,
// REPLACE, the record form and its editors, MODIFY STRUCTURE, CSV import) reads it
// here, so that one text gives one value, or one refusal, whichever way it comes;
// every path that shows a real writes it here, so that what is shown reads back.
// numbers.cpp: the codec and the readers; real_text.cpp: the writers;
// real_sum.cpp: the sums.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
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

// {===== numbers written as text
// Written through to_chars, so the locale never changes a "." into a ",".

// The shortest text that reads back to value as a 6-byte real: fixed point when
// that takes at most 14 characters, else "d.dddE-n". A value beyond the 6-byte
// real's range is written with a double's shortest form.
std::string real_text(double value);

// The same digits as real_text, in fixed point while that takes at most
// exact_fixed_point_room characters: what DISPLAY and "?" show, which a FOR
// condition can take back as it stands (in "d.dddE-n" the minus would be read as a
// subtraction).
constexpr size_t exact_fixed_point_room = 20;
std::string exact_real_text(double value);

// Writes real_text into out (room for real_text_room characters) when it fits in
// width characters, in fixed point when that fits too; otherwise the same value in
// as many significant digits as fit (fixed point, or "d.dddE-n"), so that a listed
// value never leaves its column. Returns the length written.
constexpr size_t real_text_room = 32;
size_t write_real_text_within(char* out, double value, size_t width);

// A computed real (a total) in at most 12 significant digits, the precision of
// the 6-byte real, so that the rounding noise of the arithmetic does not show;
// written as real_text writes.
std::string total_text(double value);

// value in fixed point with decimals places (a value that is no number as 0): the
// one fixed-point writer of the forms, the editors and a term's result text.
std::string fixed_point_text(double value, int decimals);

// {===== the exact sum of 6-byte reals, which TOTAL and SUM keep
// Every 6-byte real is a 40-bit whole number times a power of 2 from 2^-167 to
// 2^87, so whole numbers of 384 bits in units of 2^-167 hold any sum of them
// without a rounding; the sum is rounded once, at the end, to the 6-byte real.

struct RealSum {
  // Positive and negative values apart, each a little-endian 384-bit magnitude.
  uint64_t positive[6] = {};
  uint64_t negative[6] = {};
};

// Adds a real field's 6 stored bytes.
void add_real(RealSum& sum, const uint8_t* stored);

// The sum rounded to the nearest 6-byte real (ties to even), as a double that holds
// it exactly; one too large for the format is returned as it is, for the caller's
// range check to refuse.
double real_sum_value(const RealSum& sum);

// The same exact sum for a long run of values, at one addition per value: per
// exponent byte, the signed total of the 40-bit mantissas. 64 bits hold 2^23 of
// them, so the totals are folded into the 384-bit sum before that many are added,
// and when the sum is asked for.
constexpr int64_t tally_room = int64_t{1} << 23;

struct RealTally {
  int64_t by_exponent[256] = {};  // byte 0 is the value 0: its total is never used
  int64_t until_fold = tally_room;
  RealSum folded;
};

void fold_tally(RealTally& tally);

// The 40-bit mantissa of a stored real's bits (real48_bits), with its leading 1.
inline uint64_t real_mantissa(uint64_t bits) { return (bits & ((uint64_t{1} << 39) - 1)) | uint64_t{1} << 39; }

inline void add_real(RealTally& tally, const uint8_t* stored) {
  if (--tally.until_fold == 0) fold_tally(tally);
  const uint64_t bits = real48_bits(stored);
  const int64_t mantissa = static_cast<int64_t>(real_mantissa(bits));
  const int64_t sign = -static_cast<int64_t>(bits >> 39);  // 0 or -1
  tally.by_exponent[stored[0]] += (mantissa ^ sign) - sign;
}

// The tally's sum, everything added so far folded in.
const RealSum& tally_sum(RealTally& tally);

}  // namespace datafile
