// condition/numbers.cpp: real and 16-bit readers, real48 rounding, result text.
#include "condition/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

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

bool round_to_real48(double value, double& rounded) {
  uint8_t bytes[6];
  if (!datafile::real48_encode(value, bytes)) return false;
  rounded = datafile::real48_decode(bytes);
  return true;
}

bool read_real(std::string_view text, double& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!skip_digits(text, i)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!skip_digits(text, i)) return false;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!skip_digits(text, i)) return false;
  }
  if (i != text.size()) return false;
  // from_chars takes no leading "+".
  std::string_view number = text[0] == '+' ? text.substr(1) : text;
  double parsed = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double is 0 for the 6-byte real as well; too large is refused.
    if (std::fabs(parsed) > 1.0) return false;
    parsed = 0;
  } else if (error != std::errc() || end != number.data() + number.size()) {
    return false;
  }
  return round_to_real48(parsed, value);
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
