// datafile/numbers.cpp: the 6-byte real's encoding, and the readers of real,
// whole and field numbers. The real reader goes through strtod in the C locale, so
// the user's locale never makes a "," the decimal point.
#include "datafile/numbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "datafile/descriptor.h"
#include "platform/text.h"

namespace datafile {

// {===== the 6-byte real

namespace {
constexpr double fraction_scale = 549755813888.0;  // 2^39
}  // namespace

bool real48_encode(double value, uint8_t* bytes) {
  for (int i = 0; i < 6; ++i) bytes[i] = 0;
  if (std::isnan(value) || std::isinf(value)) return false;
  if (value == 0.0) return true;
  bool is_negative = value < 0;
  int exponent2 = 0;
  double mantissa = std::frexp(std::fabs(value), &exponent2);  // [0.5, 1)
  // value = (1 + f / 2^39) * 2^(exponent2 - 1): f rounds to nearest, ties to even.
  double fraction = std::nearbyint((mantissa * 2.0 - 1.0) * fraction_scale);
  int biased = exponent2 - 1 + 129;
  if (fraction >= fraction_scale) {  // rounding carried into the next power of 2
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

NumberReading read_real_number(std::string_view text, double& value) {
  if (!is_decimal_form(text)) return NumberReading::not_a_number;
  // strtod in the C locale: "." whatever the user's locale says, and an overflow
  // told from an underflow (HUGE_VAL against a tiny or zero result).
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::string terminated(text);
  errno = 0;
  double parsed = strtod_l(terminated.c_str(), nullptr, c_locale);
  if (errno == ERANGE && std::fabs(parsed) < 1.0) parsed = 0;
  if (!round_to_real48(parsed, value)) return NumberReading::out_of_range;
  return NumberReading::number;
}

// {===== whole numbers

namespace {

// Reads a whole number into the signed range of bits (16, 32 or 64).
NumberReading read_whole(std::string_view text, int bits, int64_t& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return NumberReading::not_a_number;
  bool is_negative = false;
  if (text[i] == '+' || text[i] == '-') is_negative = text[i++] == '-';
  const bool is_hex = i < text.size() && text[i] == '$';
  if (is_hex) ++i;
  if (i == text.size()) return NumberReading::not_a_number;
  // Decimal digits are a magnitude up to that of the lowest value; hexadecimal
  // ones the bit pattern, up to all bits set.
  const uint64_t top = uint64_t{1} << (bits - 1);
  const uint64_t limit = is_hex ? top - 1 + top : top;
  const uint64_t base = is_hex ? 16 : 10;
  uint64_t magnitude = 0;
  bool is_too_large = false;
  for (; i < text.size(); ++i) {
    int digit = is_hex ? hex_digit(text[i]) : (is_digit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return NumberReading::not_a_number;
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / base) is_too_large = true;
    else magnitude = magnitude * base + static_cast<uint64_t>(digit);
  }
  if (is_too_large) return NumberReading::out_of_range;
  const int64_t lowest = -static_cast<int64_t>(top - 1) - 1;
  int64_t read = 0;  // before the sign
  if (is_hex) {
    // A pattern with the top bit set is negative; top << 1 is 0 for 64 bits, where
    // the conversion alone wraps.
    read = static_cast<int64_t>(magnitude >= top ? magnitude - (top << 1) : magnitude);
  } else if (magnitude == top) {
    if (!is_negative) return NumberReading::out_of_range;
    value = lowest;
    return NumberReading::number;
  } else {
    read = static_cast<int64_t>(magnitude);
  }
  if (is_negative) {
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

// {===== field values

NumberReading read_field_number(char type, std::string_view text, double& value) {
  text = trimmed(text);
  if (type == 'R') return read_real_number(text, value);
  if (!is_numeric_type(type)) return NumberReading::not_a_number;
  int32_t whole = 0;
  NumberReading reading = read_whole32(text, whole);
  if (reading == NumberReading::number) {
    uint8_t stored[4];
    if (!encode_number(type, whole, stored)) return NumberReading::out_of_range;
    value = whole;
    return reading;
  }
  double real = 0;
  if (reading == NumberReading::not_a_number && read_real_number(text, real) != NumberReading::not_a_number)
    return NumberReading::not_whole;
  return reading;
}

}  // namespace datafile
