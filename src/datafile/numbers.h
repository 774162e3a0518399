// datafile/numbers.h: the one home of numbers: the codecs of the reals (the 6-byte
// real, the IEEE single and double, the x87 extended), the value of a field of any
// numeric type, numbers read from text, the texts numbers are written as, and the
// exact sums.
// Every path that takes a typed value (command arguments, conditions and terms,
// REPLACE, the record form and its editors, MODIFY STRUCTURE, CSV import) reads it
// here, so that one text gives one value, or one refusal, whichever way it comes;
// every path that shows a number writes it here, so that what is shown reads back.
// numbers.cpp: the 6-byte real's codec and the readers; number_values.cpp: the
// IEEE and x87 codecs, values, conversions and comparisons; real_text.cpp and
// number_text.cpp: the writers; real_sum.cpp and float_sum.cpp: the sums.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace datafile {

// A whole number of 128 bits: it holds every 64-bit value of either sign, their
// sums over any file (2^63 records of 2^64 - 1 stay below 2^127) and their products.
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;

// The x87 extended is computed with in long double, which holds it exactly where
// long double is that format (x86) or wider.
static_assert(std::numeric_limits<long double>::digits >= 64 &&
                  std::numeric_limits<long double>::max_exponent >= 16384 &&
                  std::numeric_limits<long double>::min_exponent <= -16381,
              "long double must hold every x87 extended value");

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

// {===== the IEEE single and double and the x87 extended
// Byte by byte, little-endian. The extended is a 64-bit significand whose top bit
// is the integer bit, a 15-bit exponent with bias 16383 and the sign on top of
// byte 9. An encoding the x87 refuses as an operand (a clear integer bit with an
// exponent other than 0, a NaN or infinity without its integer bit) decodes as a
// NaN; one with exponent 0 and the integer bit set (a pseudo-denormal) has the
// value the x87 gives it.
inline float single_decode(const uint8_t* bytes) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | bytes[i];
  return std::bit_cast<float>(bits);
}
inline double double_decode(const uint8_t* bytes) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  return std::bit_cast<double>(bits);
}
void single_encode(float value, uint8_t* bytes);
void double_encode(double value, uint8_t* bytes);
long double extended_decode(const uint8_t* bytes);
void extended_encode(long double value, uint8_t* bytes);
// The 6-byte real nearest to a long double (ties to even), as real48_encode does
// for a double: refused beyond the largest, 0 below the smallest.
bool real48_encode_wide(long double value, uint8_t* bytes);

// {===== the value of a field of any numeric type
// A value is held in the form its type computes in, and every operation and
// comparison knows which:
enum class NumberKind : uint8_t {
  real48,    // a 6-byte real (the old letters B I W L R, and numbers typed alone)
  whole,     // a whole number, exactly (T U J Q K)
  ticks,     // a count of 1/10000, exactly (Y)
  single,    // an IEEE single (F)
  double_,   // an IEEE double (D)
  extended,  // an x87 extended (E)
};

struct Number {
  NumberKind kind = NumberKind::real48;
  Int128 whole = 0;      // whole and ticks
  long double real = 0;  // the reals, exactly (every format above is a long double)
};

inline Number whole_number(Int128 value) { return Number{NumberKind::whole, value, 0}; }
inline Number real_number(long double value, NumberKind kind = NumberKind::extended) {
  return Number{kind, 0, value};
}
inline bool is_real_kind(NumberKind kind) { return kind != NumberKind::whole && kind != NumberKind::ticks; }

// The kind a field of this numeric type computes in.
NumberKind kind_of_type(char type);
// The value stored in a numeric field, exactly.
Number decode_value(char type, const uint8_t* bytes);
// The nearest double to a field's value (decode_number's answer for the letters
// beyond the old ones).
double nearest_double(char type, const uint8_t* bytes);

// Stores a value into a numeric field: a whole type takes it rounded to a whole
// number (halves away from 0), Y to a 1/10000 (the same way), a real type to its
// nearest value (ties to even; rounded once from a whole number of 64 bits, and
// from a wider one or a Y value as its exact text typed into the field would be).
// False, and nothing written, when the field cannot hold it: out
// of the type's range, or not finite where the type has no NaN or infinity (a NaN
// or infinity stays one in F, D and E).
bool store_value(char type, const Number& value, uint8_t* bytes);

// The least and greatest value of a whole type (B I W L T U J Q K).
void whole_range(char type, Int128& least, Int128& greatest);

// Is a field of type F, D or E a finite number? Not so: a NaN, an infinity, or an
// extended the x87 refuses as an operand (read as a NaN). Every other type: true.
// (The values no type can hold, of every type, are told by value_check.h.)
bool is_finite_real(char type, const uint8_t* bytes);

// Two values compared by what they are, exactly whatever their kinds (a whole
// number with an extended, a count of 1/10000 with a double); a NaN is unordered,
// also with itself.
enum class Order : uint8_t { less, equal, greater, unordered };
Order compare_values(const Number& a, const Number& b);
// Equal, or both NaN: a value put back where it came from.
inline bool is_same_value(const Number& a, const Number& b) {
  Order order = compare_values(a, b);
  return order == Order::equal ||
         (order == Order::unordered && is_real_kind(a.kind) && is_real_kind(b.kind) && a.real != a.real && b.real != b.real);
}

// The value rounded to a whole number, halves away from 0; to 1/10000, the same
// way. False when it is not finite or past 2^126.
bool whole_of(const Number& value, Int128& whole);
bool ticks_of(const Number& value, Int128& ticks);
// The value as a long double (a whole or a count of ticks rounded to nearest).
long double real_of(const Number& value);

// {===== numbers read from text

// not_whole: a real number where a whole one is wanted (only read_field_number
// tells it apart); out_of_range: the form is right, the value does not fit.
enum class NumberReading : uint8_t { number, not_a_number, not_whole, out_of_range };

// The one reader of a real number: optional sign, digits with an optional "." and
// fraction (".5" and "5." are numbers too), optional exponent ("E" or "e",
// optional sign, digits); nothing before or after it. The value is rounded to the
// 6-byte real; one too small for it is 0, one too large for it is out_of_range.
NumberReading read_real_number(std::string_view text, double& value);

// A text of the decimal form (as read_real_number takes it) times 10^scale,
// exactly: the whole part toward 0, the first digit cut off and whether anything
// cut off was not 0, so that a caller can round it (halves away from 0: up when
// first_dropped >= 5) or floor it. is_too_large: past 2^126 (truncated then 0).
// False when the text is no decimal form.
struct ScaledDecimal {
  Int128 truncated = 0;
  int first_dropped = 0;
  bool is_exact = true;
  bool is_negative = false;
  bool is_too_large = false;
};
bool scale_decimal(std::string_view text, int scale, ScaledDecimal& scaled);

// The one reader of a whole number: optional leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits (either case); nothing after
// them. Its entries differ only in the width the value must fit, signed: "$" and
// hexadecimal digits are the bit pattern of that width ("$FFFF" is -1 for the
// 16-bit entry, 65535 for the 32-bit one). A number that does not fit is
// out_of_range.
NumberReading read_whole16(std::string_view text, int16_t& value);
NumberReading read_whole32(std::string_view text, int32_t& value);
NumberReading read_whole64(std::string_view text, int64_t& value);

// The unsigned entry for QWord: decimal digits up to 18446744073709551615, "$"
// and up to 16 hexadecimal digits; a "-" only before 0.
NumberReading read_unsigned64(std::string_view text, uint64_t& value);

// The value a numeric field takes from a text, blanks around it dropped, stored
// into bytes (type_size(type) of them; nothing written unless number):
// - a whole-number field reads a whole number within its type's range (B I W L T
//   by the 32-bit entry, U J K by the 64-bit one, Q by the unsigned one), and a real
//   number there, fraction or not, is not_whole (never rounded);
// - R reads a real number rounded to the 6-byte real (read_real_number);
// - F, D and E read a real number rounded to their format, 0 below its smallest
//   value and out_of_range beyond its largest;
// - Y reads a real number, exactly, rounded to 1/10000 (halves away from 0).
// Anything else is not_a_number (a NaN or an infinity is never typed).
NumberReading read_field_number(char type, std::string_view text, uint8_t* bytes);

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

// The fewest digits that read back to value in the format of kind (a real kind;
// real48 as real_text finds them), written as real_text writes them with room for
// fixed point (at most real_text_room); the negative zero of the IEEE and x87
// formats as "-0". Returns the length.
size_t write_shortest_real(char* out, long double value, NumberKind kind, size_t room);

// The texts of a numeric field of any type, R as real_text and exact_real_text
// write it: whole numbers in decimal, Y exactly with at most 4 decimals (no
// trailing zeros), F D E in the fewest digits that read back to the stored value
// in its own format (fixed point, or "d.dddE-n" where fixed point takes more
// than the room), a NaN as "NaN", the infinities as "Inf" and "-Inf", and the
// negative zero of F D E as "-0". number_text's room for fixed point is real_text's,
// exact_number_text's exact_fixed_point_room.
std::string number_text(char type, const uint8_t* bytes);
std::string exact_number_text(char type, const uint8_t* bytes);
// A field's text within width characters (room for real_text_room): its
// number_text when that fits, in fixed point up to width; an R as
// write_real_text_within shortens it; any other type's text always fits the
// widest_number_text of its type.
size_t write_number_text_within(char* out, char type, const uint8_t* bytes, size_t width);
// The longest text write_number_text_within writes for a type at that width: a
// column as wide shows every value of the type exactly (R: 14, which shortens
// some).
int widest_number_text(char type);

// A value of any kind as exact_number_text writes a field of that kind (a real48
// as exact_real_text, a whole number of 128 bits in full), and in fixed point with
// decimals places as fixed_point_text writes a double (a value that is no number
// as 0).
std::string exact_value_text(const Number& value);
std::string fixed_point_value_text(const Number& value, int decimals);
// A whole number in decimal; a count of 1/10000 with at most 4 decimals.
std::string whole_text(Int128 value);
std::string ticks_text(Int128 ticks);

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

// {===== the exact sum of F, D and E values, which TOTAL and SUM keep
// Every finite value of these formats is a whole number of at most 64 bits times
// a power of 2 from the format's smallest step up, so whole numbers in units of
// that step (with 64 bits of room above the largest value) hold any sum of them
// without a rounding; the sum is rounded once, at the end, to the format (ties to
// even). NaNs and infinities are counted apart: the sum is a NaN when a NaN or
// infinities of both signs were added, else the infinity added.
struct FloatSum {
  char type = 'D';
  // Little-endian limbs of the positive and the negative values' magnitudes (the
  // extended's take 4 KiB each, so they live on the heap).
  std::vector<uint64_t> positive, negative;
  bool has_nan = false, has_plus_infinity = false, has_minus_infinity = false;
};

// An empty sum of a field of type F, D or E.
void start_float_sum(FloatSum& sum, char type);
void add_float(FloatSum& sum, long double value);
// The sum rounded to the format of its type; one beyond the format's largest
// value is rounded to the extended instead (an infinity past the extended's) and
// is_beyond set, for TOTAL to refuse and SUM to show.
long double float_sum_value(const FloatSum& sum, bool& is_beyond);

}  // namespace datafile
