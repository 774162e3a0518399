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
  char digits[24];  // without sign and point, no trailing zeros
  int count = 0;
  int exponent = 0;
  bool is_negative = false;
};

// The digits of a text to_chars wrote in scientific form.
Digits digits_of(std::string_view text) {
  Digits d;
  if (!text.empty() && text[0] == '-') {
    d.is_negative = true;
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') d.digits[d.count++] = c;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

Digits scientific_digits(double value, int precision) {
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1);
  return digits_of(std::string_view(buffer, written.ptr - buffer));
}

// value's digits rounded to precision from its 17 correctly rounded digits: the
// same as scientific_digits(value, precision) unless the digits cut off are
// exactly a half, where the 17 digits cannot tell which way the value lies: false.
bool rounded_digits(const Digits& all, int precision, Digits& d) {
  d = all;
  if (precision >= all.count) return true;
  const char* rest = all.digits + precision;
  int rest_count = all.count - precision;
  if (rest[0] == '5' && rest_count == 1) return false;  // trailing zeros are already cut
  d.count = precision;
  if (rest[0] >= '5') {
    int k = precision - 1;
    for (; k >= 0 && d.digits[k] == '9'; --k) d.digits[k] = '0';
    if (k >= 0) {
      ++d.digits[k];
    } else {  // 9.99 became 10.0
      d.digits[0] = '1';
      ++d.exponent;
    }
  }
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return true;
}

// The double nearest to the decimal d, as from_chars reads it. With at most 15
// digits and a power of ten below 10^23 both factors are exact doubles, and one
// multiplication or division rounds once, to the nearest.
double value_of(const Digits& d) {
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  int scale = d.exponent - (d.count - 1);
  if (d.count <= 15 && scale >= -22 && scale <= 22) {
    int64_t whole = 0;
    for (int k = 0; k < d.count; ++k) whole = whole * 10 + (d.digits[k] - '0');
    double magnitude = scale >= 0 ? static_cast<double>(whole) * powers[scale]
                                  : static_cast<double>(whole) / powers[-scale];
    return d.is_negative ? -magnitude : magnitude;
  }
  char text[48];
  int n = 0;
  if (d.is_negative) text[n++] = '-';
  std::memcpy(text + n, d.digits, d.count);
  n += d.count;
  text[n++] = 'e';
  n = static_cast<int>(std::to_chars(text + n, text + sizeof text, scale).ptr - text);
  double back = 0;
  std::from_chars(text, text + n, back);
  return back;
}

// Appends the digits in fixed point, or as d.dddE-n when that is longer than
// room characters.
void append_shown(std::string& out, const Digits& d, size_t room = fixed_point_room) {
  const size_t start = out.size();
  std::string_view digits(d.digits, d.count);
  if (d.is_negative) out += '-';
  if (d.exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.exponent - 1), '0');
    out += digits;
  } else if (d.exponent + 1 >= d.count) {
    out += digits;
    out.append(static_cast<size_t>(d.exponent + 1 - d.count), '0');
  } else {
    out += digits.substr(0, d.exponent + 1);
    out += '.';
    out += digits.substr(d.exponent + 1);
  }
  if (out.size() - start <= room) return;
  out.resize(start);
  if (d.is_negative) out += '-';
  out += digits[0];
  if (d.count > 1) out.append(".").append(digits.substr(1));
  char exponent[8];
  out.append("E").append(exponent, std::to_chars(exponent, exponent + sizeof exponent, d.exponent).ptr);
}

bool same_real48(double a, const uint8_t* stored) {
  uint8_t bytes[6];
  return datafile::real48_encode(a, bytes) && std::memcmp(bytes, stored, 6) == 0;
}

// The doubles that encode to stored: those within half a step of the 6-byte
// real's value (a quarter below a power of 2, where the step below is half as
// long), a double exactly halfway going to the even fraction, as the encoding
// rounds. Worked out once per value instead of encoding every candidate; the
// smallest and largest exponents, where the encoding underflows or overflows,
// ask the encoding itself.
struct StoredInterval {
  const uint8_t* stored;
  bool is_exact = false;  // low and high hold
  bool is_negative = false;
  double low = 0, high = 0;
  bool is_even = false;   // the halfway doubles belong (low too where a quarter)
  bool is_low_closed = false;
};

StoredInterval interval_of(const uint8_t* stored) {
  StoredInterval interval{stored};
  if (stored[0] < 2 || stored[0] > 254) return interval;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | stored[i];
  interval.is_negative = (fraction >> 39) & 1;
  fraction &= (uint64_t{1} << 39) - 1;
  double magnitude = std::fabs(datafile::real48_decode(stored));
  double step = std::ldexp(1.0, stored[0] - 129 - 39);
  interval.is_even = fraction % 2 == 0;
  interval.high = magnitude + step / 2;
  interval.low = fraction == 0 ? magnitude - step / 4 : magnitude - step / 2;
  interval.is_low_closed = interval.is_even;  // a fraction of 0 is even, and the quarter rounds up to it
  interval.is_exact = true;
  return interval;
}

bool encodes_to(double value, const StoredInterval& interval) {
  if (!interval.is_exact) return same_real48(value, interval.stored);
  if ((value < 0) != interval.is_negative || value == 0) return false;
  double magnitude = std::fabs(value);
  if (magnitude < interval.low || magnitude > interval.high) return false;
  if (magnitude == interval.low) return interval.is_low_closed;
  if (magnitude == interval.high) return interval.is_even;
  return true;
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

void append_real_text(std::string& out, double value) {
  if (value == 0) {
    out += '0';
    return;
  }
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
    return;
  }
  uint8_t stored[6];
  Digits d;
  if (datafile::real48_encode(value, stored)) {
    // The fewest digits that read back to the stored bytes: each precision's
    // digits are cut from the 17 correctly rounded ones. 40 significant bits
    // never need more than 13 decimal digits; 17 is the bound.
    Digits all = scientific_digits(value, 17);
    StoredInterval interval = interval_of(stored);
    int precision = 1;
    for (; precision < 17; ++precision) {
      if (!rounded_digits(all, precision, d)) d = scientific_digits(value, precision);
      if (encodes_to(value_of(d), interval)) break;
    }
    if (precision == 17) d = all;
  } else {
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view shortest(buffer, written.ptr - buffer);
    size_t e = shortest.find('e');
    size_t decimals = shortest.find('.') == std::string_view::npos ? 0 : e - shortest.find('.') - 1;
    d = scientific_digits(value, static_cast<int>(decimals) + 1);
  }
  append_shown(out, d);
}

std::string real_text(double value) {
  std::string text;
  append_real_text(text, value);
  return text;
}

void append_real_text_within(std::string& out, double value, size_t width) {
  const size_t start = out.size();
  append_real_text(out, value);
  if (!std::isfinite(value)) return;
  for (int precision = 16; out.size() - start > width && precision >= 1; --precision) {
    out.resize(start);
    append_shown(out, scientific_digits(value, precision), width);
  }
}

std::string total_text(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return real_text(value);
  std::string text;
  append_shown(text, scientific_digits(value, 12));
  return text;
}

}  // namespace records
