// condition/numbers.cpp: real and 16-bit readers, real48 rounding, result text.
#include "condition/numbers.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafile/descriptor.h"

namespace condition {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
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
}  // namespace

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

RealReading read_real_number(std::string_view text, double& value) {
  if (!is_decimal_form(text)) return RealReading::not_a_number;
  // strtod in the C locale: "." whatever the user's locale says, and an overflow
  // told from an underflow (HUGE_VAL against a tiny or zero result).
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  std::string terminated(text);
  errno = 0;
  double parsed = strtod_l(terminated.c_str(), nullptr, c_locale);
  if (errno == ERANGE && std::fabs(parsed) < 1.0) parsed = 0;
  if (!round_to_real48(parsed, value)) return RealReading::out_of_range;
  return RealReading::number;
}

bool read_real(std::string_view text, double& value) {
  return read_real_number(text, value) == RealReading::number;
}

Str number_out_of_range_message(std::string_view text) {
  return Str(cat("Number out of range...(See ", text, ")"));
}

bool read_integer16(std::string_view text, int& value) {
  size_t i = 0;
  bool is_negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) is_negative = text[i++] == '-';
  long magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    if (++i == text.size()) return false;
    for (; i < text.size(); ++i) {
      int digit = hex_value(text[i]);
      if (digit < 0) return false;
      magnitude = magnitude * 16 + digit;
      if (magnitude > 0xFFFF) return false;
    }
    if (magnitude > 0x7FFF) magnitude -= 0x10000;  // the 16-bit pattern
  } else {
    size_t begin = i;
    if (!skip_digits(text, i) || i != text.size()) return false;
    for (size_t k = begin; k < i; ++k) {
      magnitude = magnitude * 10 + (text[k] - '0');
      if (magnitude > 32768) return false;
    }
    if (!is_negative && magnitude > 32767) return false;
  }
  value = static_cast<int>(is_negative ? -magnitude : magnitude);
  return true;
}

Str result_text_of(double value) {
  if (value == 0) value = 0;  // no "-0"
  char text[400];
  int decimals = value == std::trunc(value) ? 0 : 4;
  std::snprintf(text, sizeof text, "%11.*f", decimals, value);
  return Str(text);
}

}  // namespace condition
