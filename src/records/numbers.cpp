// records/numbers.cpp: the whole-number reader and the shortest real texts.
// Everything goes through to_chars/from_chars, so the locale never changes a "."
// into a ",".
#include "records/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "datafile/descriptor.h"

namespace records {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The width up to which a real is written in fixed point.
constexpr size_t fixed_point_room = 14;

// Significant digits and decimal exponent of value written with precision digits:
// value = d1.d2d3... x 10^exponent.
struct Digits {
  std::string digits;  // without sign and point, no trailing zeros
  int exponent = 0;
  bool is_negative = false;
};

Digits scientific_digits(double value, int precision) {
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                               std::chars_format::scientific, precision - 1);
  std::string_view text(buffer, written.ptr - buffer);
  Digits d;
  if (!text.empty() && text[0] == '-') {
    d.is_negative = true;
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.digits += c;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string fixed_form(const Digits& d) {
  std::string out = d.is_negative ? "-" : "";
  int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent - 1), '0');
    out += d.digits;
  } else if (d.exponent + 1 >= count) {
    out += d.digits;
    out.append(static_cast<size_t>(d.exponent + 1 - count), '0');
  } else {
    out += d.digits.substr(0, d.exponent + 1);
    out += '.';
    out += d.digits.substr(d.exponent + 1);
  }
  return out;
}

std::string scientific_form(const Digits& d) {
  std::string out = d.is_negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out.append(".").append(d.digits, 1);
  out.append("E").append(std::to_string(d.exponent));
  return out;
}

std::string shown_form(const Digits& d) {
  std::string fixed = fixed_form(d);
  return fixed.size() <= fixed_point_room ? fixed : scientific_form(d);
}

bool same_real48(double a, const uint8_t* stored) {
  uint8_t bytes[6];
  return datafile::real48_encode(a, bytes) && std::memcmp(bytes, stored, 6) == 0;
}

// The parts of a whole number: blanks, an optional sign, then decimal digits or "$"
// and hexadecimal digits, the magnitude at most decimal_limit or hex_limit.
struct WholeNumber {
  bool is_negative = false;
  bool is_hex = false;
  uint64_t magnitude = 0;
};

bool read_whole_parts(std::string_view text, uint64_t decimal_limit, uint64_t hex_limit, WholeNumber& number) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (text[i] == '+' || text[i] == '-') number.is_negative = text[i++] == '-';
  number.is_hex = i < text.size() && text[i] == '$';
  if (number.is_hex) ++i;
  if (i == text.size()) return false;
  const uint64_t base = number.is_hex ? 16 : 10, limit = number.is_hex ? hex_limit : decimal_limit;
  for (; i < text.size(); ++i) {
    int digit = number.is_hex ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0 || number.magnitude > (limit - digit) / base) return false;
    number.magnitude = number.magnitude * base + digit;
  }
  return true;
}

}  // namespace

bool read_record_number(std::string_view text, int64_t& value) {
  WholeNumber number;
  if (!read_whole_parts(text, INT64_MAX, INT64_MAX, number)) return false;
  value = number.is_negative ? -static_cast<int64_t>(number.magnitude) : static_cast<int64_t>(number.magnitude);
  return true;
}

bool read_whole_number(std::string_view text, int32_t& value) {
  WholeNumber number;
  if (!read_whole_parts(text, 2147483648LL, 0xFFFFFFFFLL, number)) return false;
  bool is_negative = number.is_negative;
  int64_t magnitude = static_cast<int64_t>(number.magnitude);
  if (number.is_hex && magnitude > 0x7FFFFFFF) magnitude -= 0x100000000LL;  // the 32-bit pattern
  int64_t signed_value = is_negative ? -magnitude : magnitude;
  if (signed_value > 2147483647LL || signed_value < -2147483648LL) return false;
  value = static_cast<int32_t>(signed_value);
  return true;
}

std::string real_text(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
  uint8_t stored[6];
  Digits d;
  if (datafile::real48_encode(value, stored)) {
    // 40 significant bits never need more than 13 decimal digits; 17 is the bound.
    int precision = 1;
    for (; precision < 17; ++precision) {
      char buffer[64];
      auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::scientific, precision - 1);
      double back = 0;
      std::from_chars(buffer, written.ptr, back);
      if (same_real48(back, stored)) break;
    }
    d = scientific_digits(value, precision);
  } else {
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view shortest(buffer, written.ptr - buffer);
    size_t e = shortest.find('e');
    size_t decimals = shortest.find('.') == std::string_view::npos ? 0 : e - shortest.find('.') - 1;
    d = scientific_digits(value, static_cast<int>(decimals) + 1);
  }
  return shown_form(d);
}

std::string total_text(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return real_text(value);
  return shown_form(scientific_digits(value, 12));
}

}  // namespace records
