// datafile/numbers.cpp: the 6-byte real's encoding, and the readers of real,
// whole, decimal and field numbers. The real readers go through strtod (strtof,
// strtold) in the C locale, so the user's locale never makes a "," the decimal
// point, and each rounds once, from the decimal text to its format.
#include "datafile/numbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "datafile/descriptor.h"
#include "platform/text.h"

namespace datafile {

// {===== the 6-byte real

namespace {
constexpr double fraction_scale = 549755813888.0;  // 2^39
}  // namespace

namespace {

// value = (1 + f / 2^39) * 2^(exponent2 - 1): f rounds to nearest, ties to even.
// The same steps in a double or a long double: every step but the rounding is exact.
template <typename Real>
bool encode_real48(Real value, uint8_t* bytes) {
  for (int i = 0; i < 6; ++i) bytes[i] = 0;
  if (std::isnan(value) || std::isinf(value)) return false;
  if (value == 0) return true;
  bool is_negative = value < 0;
  int exponent2 = 0;
  Real mantissa = std::frexp(std::fabs(value), &exponent2);  // [0.5, 1)
  Real fraction = std::nearbyint((mantissa * 2 - 1) * static_cast<Real>(fraction_scale));
  int biased = exponent2 - 1 + 129;
  if (fraction >= static_cast<Real>(fraction_scale)) {  // rounding carried into the next power of 2
    fraction = 0;
    ++biased;
  }
  if (biased > 255) return false;
  if (biased < 1) return true;  // below the smallest value: 0
  uint64_t bits = static_cast<uint64_t>(fraction) | (is_negative ? uint64_t{1} << 39 : 0);
  bytes[0] = static_cast<uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
  return true;
}

}  // namespace

bool real48_encode(double value, uint8_t* bytes) { return encode_real48(value, bytes); }
bool real48_encode_wide(long double value, uint8_t* bytes) { return encode_real48(value, bytes); }

// {===== real numbers

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Skips a run of digits from i; false when there is none.
bool skip_digits(std::string_view text, size_t& i) {
  size_t begin = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i > begin;
}

// The decimal form alone: "." may stand without digits on one of its sides.
bool is_decimal_form(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool has_digits = skip_digits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    has_digits = skip_digits(text, i) || has_digits;
  }
  if (!has_digits) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!skip_digits(text, i)) return false;
  }
  return i == text.size();
}

}  // namespace

namespace {

// strto* in the C locale: "." whatever the user's locale says, and an overflow
// told from an underflow (HUGE_VAL against a tiny or zero result).
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

float parse_real(const char* text, float) { return strtof_l(text, nullptr, c_locale()); }
double parse_real(const char* text, double) { return strtod_l(text, nullptr, c_locale()); }
long double parse_real(const char* text, long double) { return strtold_l(text, nullptr, c_locale()); }

// A text of the decimal form rounded once to the format of Real; false beyond its
// largest value. Below its smallest the library's correctly rounded result (a
// denormal, or 0) stands.
template <typename Real>
bool nearest_of_text(std::string_view text, Real& value) {
  std::string terminated(text);
  errno = 0;
  value = parse_real(terminated.c_str(), Real{});
  return !(errno == ERANGE && std::isinf(value));
}

}  // namespace

NumberReading read_real_number(std::string_view text, double& value) {
  if (!is_decimal_form(text)) return NumberReading::not_a_number;
  std::string terminated(text);
  errno = 0;
  double parsed = parse_real(terminated.c_str(), 0.0);
  if (errno == ERANGE && std::fabs(parsed) < 1.0) parsed = 0;
  if (!round_to_real48(parsed, value)) return NumberReading::out_of_range;
  return NumberReading::number;
}

bool scale_decimal(std::string_view text, int scale, ScaledDecimal& scaled) {
  scaled = ScaledDecimal{};
  if (!is_decimal_form(text)) return false;
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') scaled.is_negative = text[i++] == '-';
  char digits[256];
  int count = 0, fraction_digits = 0, exponent = 0;
  bool is_fraction = false, is_cut = false;
  for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      is_fraction = true;
      continue;
    }
    if (count == 0 && text[i] == '0') {  // leading zeros count only for the point
      fraction_digits += is_fraction;
      continue;
    }
    if (count < static_cast<int>(sizeof digits)) {
      digits[count++] = text[i];
      fraction_digits += is_fraction;
    } else {  // a digit past 256 significant ones only matters as a rest
      if (!is_fraction) ++exponent;
      is_cut = is_cut || text[i] != '0';
    }
  }
  if (i < text.size()) {  // the exponent, held within a range no value needs more than
    bool is_negative_exponent = false;
    if (text[++i] == '+' || text[i] == '-') is_negative_exponent = text[i++] == '-';
    int read = 0;
    for (; i < text.size(); ++i) read = std::min(read * 10 + (text[i] - '0'), 100000);
    exponent += is_negative_exponent ? -read : read;
  }
  // value x 10^scale = digits x 10^shift
  const int shift = exponent - fraction_digits + scale;
  const int kept = shift >= 0 ? count : std::max(0, count + shift);
  if (count == 0) return true;
  if (kept + std::max(shift, 0) > 38) {
    scaled.is_too_large = true;
    return true;
  }
  Int128 whole = 0;
  for (int k = 0; k < kept; ++k) whole = whole * 10 + (digits[k] - '0');
  for (int k = 0; k < shift; ++k) whole *= 10;
  if (whole >= Int128{1} << 126) scaled.is_too_large = true;
  scaled.truncated = scaled.is_negative ? -whole : whole;
  const int first_cut = count + shift;  // the digit after the kept ones (below 0: a zero)
  scaled.first_dropped = first_cut >= 0 && first_cut < count ? digits[first_cut] - '0' : 0;
  scaled.is_exact = !is_cut;
  for (int k = std::max(first_cut, 0); k < count; ++k) scaled.is_exact = scaled.is_exact && digits[k] == '0';
  return true;
}

// {===== whole numbers

namespace {

struct WholeText {
  bool is_negative = false;
  bool is_hex = false;
  uint64_t magnitude = 0;
};

// Optional leading blanks, a sign, then decimal digits up to decimal_limit or "$"
// and hexadecimal digits up to hex_limit, and nothing else.
NumberReading scan_whole(std::string_view text, uint64_t decimal_limit, uint64_t hex_limit, WholeText& read) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return NumberReading::not_a_number;
  if (text[i] == '+' || text[i] == '-') read.is_negative = text[i++] == '-';
  read.is_hex = i < text.size() && text[i] == '$';
  if (read.is_hex) ++i;
  if (i == text.size()) return NumberReading::not_a_number;
  const uint64_t limit = read.is_hex ? hex_limit : decimal_limit;
  const uint64_t base = read.is_hex ? 16 : 10;
  bool is_too_large = false;
  for (; i < text.size(); ++i) {
    int digit = read.is_hex ? hex_digit(text[i]) : (is_digit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return NumberReading::not_a_number;
    if (read.magnitude > (limit - static_cast<uint64_t>(digit)) / base) is_too_large = true;
    else read.magnitude = read.magnitude * base + static_cast<uint64_t>(digit);
  }
  return is_too_large ? NumberReading::out_of_range : NumberReading::number;
}

// Reads a whole number into the signed range of bits (16, 32 or 64).
NumberReading read_whole(std::string_view text, int bits, int64_t& value) {
  // Decimal digits are a magnitude up to that of the lowest value; hexadecimal
  // ones the bit pattern, up to all bits set.
  const uint64_t top = uint64_t{1} << (bits - 1);
  WholeText scanned;
  NumberReading reading = scan_whole(text, top, top - 1 + top, scanned);
  if (reading != NumberReading::number) return reading;
  const uint64_t magnitude = scanned.magnitude;
  const int64_t lowest = -static_cast<int64_t>(top - 1) - 1;
  int64_t read = 0;  // before the sign
  if (scanned.is_hex) {
    // A pattern with the top bit set is negative; top << 1 is 0 for 64 bits, where
    // the conversion alone wraps.
    read = static_cast<int64_t>(magnitude >= top ? magnitude - (top << 1) : magnitude);
  } else if (magnitude == top) {
    if (!scanned.is_negative) return NumberReading::out_of_range;
    value = lowest;
    return NumberReading::number;
  } else {
    read = static_cast<int64_t>(magnitude);
  }
  if (scanned.is_negative) {
    if (read == lowest) return NumberReading::out_of_range;  // -$8000 in 16 bits: 32768
    read = -read;
  }
  value = read;
  return NumberReading::number;
}

}  // namespace

NumberReading read_whole16(std::string_view text, int16_t& value) {
  int64_t read = 0;
  NumberReading reading = read_whole(text, 16, read);
  if (reading == NumberReading::number) value = static_cast<int16_t>(read);
  return reading;
}

NumberReading read_whole32(std::string_view text, int32_t& value) {
  int64_t read = 0;
  NumberReading reading = read_whole(text, 32, read);
  if (reading == NumberReading::number) value = static_cast<int32_t>(read);
  return reading;
}

NumberReading read_whole64(std::string_view text, int64_t& value) { return read_whole(text, 64, value); }

NumberReading read_unsigned64(std::string_view text, uint64_t& value) {
  constexpr uint64_t all = std::numeric_limits<uint64_t>::max();
  WholeText scanned;
  NumberReading reading = scan_whole(text, all, all, scanned);
  if (reading != NumberReading::number) return reading;
  if (scanned.is_negative && scanned.magnitude != 0) return NumberReading::out_of_range;
  value = scanned.magnitude;
  return NumberReading::number;
}

// {===== field values

namespace {

// A whole number by the entry the type's width needs, within the type's range.
NumberReading read_whole_field(char type, std::string_view text, Int128& whole) {
  NumberReading reading = NumberReading::number;
  if (type == 'Q') {
    uint64_t read = 0;
    reading = read_unsigned64(text, read);
    whole = read;
  } else if (type_size(type) >= 4 && type != 'L') {  // U J K
    int64_t read = 0;
    reading = read_whole64(text, read);
    whole = read;
  } else {
    int32_t read = 0;
    reading = read_whole32(text, read);
    whole = read;
  }
  if (reading != NumberReading::number) return reading;
  Int128 least = 0, greatest = 0;
  whole_range(type, least, greatest);
  return whole < least || whole > greatest ? NumberReading::out_of_range : NumberReading::number;
}

// A Y value: the decimal text to the nearest 1/10000, halves away from 0.
NumberReading read_ticks(std::string_view text, uint8_t* bytes) {
  ScaledDecimal scaled;
  if (!scale_decimal(text, 4, scaled)) return NumberReading::not_a_number;
  Int128 ticks = scaled.truncated;
  if (scaled.first_dropped >= 5) ticks += scaled.is_negative ? -1 : 1;
  if (scaled.is_too_large || ticks < std::numeric_limits<int64_t>::min() ||
      ticks > std::numeric_limits<int64_t>::max())
    return NumberReading::out_of_range;
  put_u64(bytes, static_cast<uint64_t>(ticks));
  return NumberReading::number;
}

template <typename Real, typename Encode>
NumberReading read_ieee(std::string_view text, Encode encode, uint8_t* bytes) {
  if (!is_decimal_form(text)) return NumberReading::not_a_number;
  Real value = 0;
  if (!nearest_of_text(text, value)) return NumberReading::out_of_range;
  encode(value, bytes);
  return NumberReading::number;
}

}  // namespace

NumberReading read_field_number(char type, std::string_view text, uint8_t* bytes) {
  text = trimmed(text);
  switch (type) {
    case 'R': {
      double value = 0;
      NumberReading reading = read_real_number(text, value);
      if (reading == NumberReading::number) real48_encode(value, bytes);
      return reading;
    }
    case 'Y': return read_ticks(text, bytes);
    case 'F': return read_ieee<float>(text, single_encode, bytes);
    case 'D': return read_ieee<double>(text, double_encode, bytes);
    case 'E': return read_ieee<long double>(text, extended_encode, bytes);
    default: break;
  }
  if (!is_whole_type(type)) return NumberReading::not_a_number;
  Int128 whole = 0;
  NumberReading reading = read_whole_field(type, text, whole);
  if (reading == NumberReading::number) {
    store_value(type, whole_number(whole), bytes);
    return reading;
  }
  double real = 0;
  if (reading == NumberReading::not_a_number && read_real_number(text, real) != NumberReading::not_a_number)
    return NumberReading::not_whole;
  return reading;
}

}  // namespace datafile
