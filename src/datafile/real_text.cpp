// datafile/real_text.cpp: the texts reals are written as: the shortest exact one
// (of the 6-byte real, and of the IEEE and x87 formats), within a column, a
// total's, and fixed point.
// Everything goes through to_chars/from_chars, so the locale never changes a "."
// into a ",".
#include "datafile/numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "datafile/descriptor.h"
#include "datafile/numbers_test_hooks.h"

namespace datafile {
namespace {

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

// Writes the digits in fixed point, or as d.dddE-n when that is longer than room
// characters; at most real_text_room characters.
size_t write_shown(const Digits& d, char* out, size_t room = fixed_point_room) {
  char* start = out;
  room = std::min(room, real_text_room);
  if (d.is_negative) *out++ = '-';
  const size_t fixed = d.is_negative + (d.exponent < 0              ? static_cast<size_t>(1 - d.exponent + d.count)
                                        : d.exponent + 1 >= d.count ? static_cast<size_t>(d.exponent + 1)
                                                                    : static_cast<size_t>(d.count + 1));
  if (fixed <= room) {
    if (d.exponent < 0) {
      *out++ = '0';
      *out++ = '.';
      out = std::fill_n(out, -d.exponent - 1, '0');
      out = std::copy_n(d.digits, d.count, out);
    } else if (d.exponent + 1 >= d.count) {
      out = std::copy_n(d.digits, d.count, out);
      out = std::fill_n(out, d.exponent + 1 - d.count, '0');
    } else {
      out = std::copy_n(d.digits, d.exponent + 1, out);
      *out++ = '.';
      out = std::copy_n(d.digits + d.exponent + 1, d.count - d.exponent - 1, out);
    }
    return out - start;
  }
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    out = std::copy_n(d.digits + 1, d.count - 1, out);
  }
  *out++ = 'E';
  out = std::to_chars(out, start + real_text_room, d.exponent).ptr;
  return out - start;
}

bool same_real48(double a, const uint8_t* stored) {
  uint8_t bytes[6];
  return real48_encode(a, bytes) && std::memcmp(bytes, stored, 6) == 0;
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
  uint64_t fraction = real48_bits(stored);
  interval.is_negative = (fraction >> 39) & 1;
  fraction &= (uint64_t{1} << 39) - 1;
  double magnitude = std::fabs(real48_decode(stored));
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

// The fast search. A double that is exactly a 6-byte real is a 40-bit whole
// number times a power of 2, so its 17 correctly rounded digits come from one
// 128-bit product and shift (a division for the largest values) instead of
// to_chars, and how far a candidate lies from them, in units of the 17th digit,
// tells at once whether it is well inside or well outside the range of values
// that read back. Only a candidate near an end of that range (or a half, which
// to_chars rounds) is converted and checked as the general search checks it, so
// both searches give the same digits.
__extension__ using Wide = unsigned __int128;

constexpr uint64_t powers_of_ten[] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000,
                                      10000000000000000000u};

Wide wide_power_of_ten(int k) {
  return k <= 19 ? Wide{powers_of_ten[k]} : Wide{powers_of_ten[19]} * powers_of_ten[k - 19];
}

// value = fraction x 2^exponent, the fraction's leading 1 included (40 bits).
struct RealParts {
  uint64_t fraction = 0;
  int exponent = 0;
  bool is_power_of_2 = false;
  bool is_negative = false;
};

// False unless value is a 6-byte real of the exponents the interval works out
// (a double with the low 13 fraction bits clear, as decoding makes it).
bool real_parts(double value, RealParts& parts) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF) - real48_to_double_bias;
  if ((fraction & 0x1FFF) != 0 || biased < 2 || biased > 254) return false;
  parts.fraction = uint64_t{1} << 39 | fraction >> 13;
  parts.exponent = biased - 129 - 39;
  parts.is_power_of_2 = fraction == 0;
  parts.is_negative = bits >> 63;
  return true;
}

// The whole part of value x 10^scale, and how the rest compares with a half
// (-1 below, 0 equal, 1 above); false when that does not fit the arithmetic.
bool scaled_whole(const RealParts& parts, int scale, uint64_t& whole, int& rest) {
  Wide kept = 0;
  if (scale >= 0) {
    if (scale > 26) return false;  // 40 + 87 bits
    const Wide product = Wide{parts.fraction} * wide_power_of_ten(scale);
    if (parts.exponent >= 0) {
      kept = product << parts.exponent;
      rest = -1;
    } else {
      const int shift = -parts.exponent;
      if (shift >= 128) return false;
      kept = product >> shift;
      const Wide remainder = product - (kept << shift), half = Wide{1} << (shift - 1);
      rest = remainder < half ? -1 : remainder == half ? 0 : 1;
    }
  } else {
    if (scale < -38 || parts.exponent < 0) return false;
    const Wide number = Wide{parts.fraction} << parts.exponent, divisor = wide_power_of_ten(-scale);
    kept = number / divisor;
    const Wide twice_remainder = 2 * (number - kept * divisor);
    rest = twice_remainder < divisor ? -1 : twice_remainder == divisor ? 0 : 1;
  }
  if (kept >= powers_of_ten[19]) return false;
  whole = static_cast<uint64_t>(kept);
  return true;
}

// The 17 correctly rounded digits as one number in [10^16, 10^17): value is
// about digits x 10^(exponent - 16). False at an exact half.
struct Digits17 {
  uint64_t digits = 0;
  int exponent = 0;
};

bool digits17_of(const RealParts& parts, Digits17& all) {
  // floor(binary x log10 2) for value in [2^binary, 2^(binary + 1)): the decimal
  // exponent or one below it.
  const int binary = parts.exponent + 39;
  int exponent = (binary * 78913) >> 18;
  uint64_t whole = 0;
  int rest = 0;
  if (!scaled_whole(parts, 16 - exponent, whole, rest)) return false;
  if (whole >= powers_of_ten[17] && !scaled_whole(parts, 16 - ++exponent, whole, rest)) return false;
  if (rest == 0) return false;
  if (rest > 0 && ++whole == powers_of_ten[17]) {
    whole = powers_of_ten[16];
    ++exponent;
  }
  all = Digits17{whole, exponent};
  return true;
}

// How far past the range that reads back a candidate still needs a closer look,
// in units of the 17th digit: the 17 digits' rounding and a double's half step,
// with room.
constexpr double reach_slack = 64;

// The p leading digits kept (rounded up already) as the general search holds them.
Digits digits_kept(uint64_t kept, int precision, int exponent, bool is_negative) {
  Digits d;
  d.is_negative = is_negative;
  d.exponent = exponent;
  if (kept == powers_of_ten[precision]) {  // 9.99 became 10.0
    kept /= 10;
    ++d.exponent;
  }
  for (int k = precision - 1; k >= 0; --k, kept /= 10) d.digits[k] = static_cast<char>('0' + kept % 10);
  d.count = precision;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

// Of a number other than 0, by halves (constant divisors, no loop per digit).
int trailing_zeros(uint64_t number) {
  int zeros = 0;
  while (number % 100000000 == 0) {
    number /= 100000000;
    zeros += 8;
  }
  for (int digits : {4, 2, 1}) {
    const uint64_t unit = powers_of_ten[digits];
    if (number % unit == 0) {
      number /= unit;
      zeros += digits;
    }
  }
  return zeros;
}

// The first precision whose candidate can lie within reach of the value (the
// precisions before it are all skipped by the search). A unit of 10^k beyond
// the reach splits the digits into high and low; below precision 17 - k a
// candidate is that near only when the high digits it cuts off are all 0
// (rounding down to them, by the low digits) or all 9 (rounding up, by what the
// low digits lack of 10^k), from the same precision on.
int first_precision_in_reach(const Digits17& all, double above, double below) {
  int k = 1;
  while (k < 16 && static_cast<double>(powers_of_ten[k]) <= above + reach_slack) ++k;
  const uint64_t high = all.digits / powers_of_ten[k], low = all.digits - high * powers_of_ten[k];
  int first = 17 - k;
  if (static_cast<double>(low) <= below + reach_slack) first = std::min(first, 17 - k - trailing_zeros(high));
  if (static_cast<double>(powers_of_ten[k] - low) <= above + reach_slack)
    first = std::min(first, 17 - k - trailing_zeros(high + 1));
  return std::max(1, first);
}

bool fewest_digits_fast(double value, Digits& d) {
  RealParts parts;
  Digits17 all;
  if (!real_parts(value, parts) || !digits17_of(parts, all)) return false;
  // The range that reads back, from the value to either end, in units of the 17th
  // digit: a unit is value / digits, a step of the real value / fraction.
  const double step = static_cast<double>(all.digits) / static_cast<double>(parts.fraction);
  const double above = step / 2, below = parts.is_power_of_2 ? step / 4 : step / 2;
  constexpr double slack = reach_slack;
  uint8_t stored[6];
  StoredInterval interval{stored};
  bool is_interval_known = false;
  for (int precision = first_precision_in_reach(all, above, below); precision <= 17; ++precision) {
    const uint64_t cut = powers_of_ten[17 - precision];
    const uint64_t kept = all.digits / cut, rest = all.digits - kept * cut;
    const bool is_up = 2 * rest > cut;
    const double distance = static_cast<double>(is_up ? cut - rest : rest);
    const double room = is_up ? above : below;
    if (distance > room + slack) continue;  // reads back to another real
    const bool is_half = 2 * rest == cut;
    d = is_half ? scientific_digits(value, precision)
                : digits_kept(kept + is_up, precision, all.exponent, parts.is_negative);
    if (!is_half && distance + slack < room) return true;
    if (!is_interval_known) {
      real48_encode(value, stored);
      interval = interval_of(stored);
      is_interval_known = true;
    }
    if (encodes_to(value_of(d), interval)) return true;
  }
  return false;  // not reached: the 17 digits lie within half a unit
}

// The fewest digits that read back to value's stored bytes, by the exact search:
// each precision tried in turn and read back.
Digits fewest_digits_exactly(double value) {
  Digits d;
  uint8_t stored[6];
  if (real48_encode(value, stored)) {
    // Each precision's digits are cut from the 17 correctly rounded ones. 40
    // significant bits never need more than 13 decimal digits; 17 is the bound.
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
  return d;
}

Digits fewest_digits(double value) {
  Digits d;
  return fewest_digits_fast(value, d) ? d : fewest_digits_exactly(value);
}

// Zero, NaN and the infinities, which have no digits to search; 0 when value has.
size_t write_special(double value, char* out) {
  std::string_view text = value == 0 ? "0" : std::isnan(value) ? "NaN" : value < 0 ? "-Inf" : "Inf";
  if (value != 0 && std::isfinite(value)) return 0;
  std::copy(text.begin(), text.end(), out);
  return text.size();
}

}  // namespace

size_t write_real_text_within(char* out, double value, size_t width) {
  if (size_t special = write_special(value, out)) return special;
  size_t length = write_shown(fewest_digits(value), out, std::max(fixed_point_room, width));
  for (int precision = 16; length > width && precision >= 1; --precision)
    length = write_shown(scientific_digits(value, precision), out, width);
  return length;
}

std::string exact_real_text(double value) {
  char text[real_text_room];
  size_t length = write_special(value, text);
  if (length == 0) length = write_shown(fewest_digits(value), text, exact_fixed_point_room);
  return std::string(text, length);
}

std::string real_text(double value) {
  char text[real_text_room];
  size_t length = write_special(value, text);
  if (length == 0) length = write_shown(fewest_digits(value), text);
  return std::string(text, length);
}

namespace {

// The shortest digits of a value of an IEEE or x87 format, as to_chars finds
// them for that format.
template <typename Real>
Digits shortest_digits(Real value) {
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return digits_of(std::string_view(buffer, written.ptr - buffer));
}

}  // namespace

size_t write_shortest_real(char* out, long double value, NumberKind kind, size_t room) {
  if (value == 0 || !std::isfinite(value)) {
    // The stored sign of a zero of F D E, which "0" would not give back, is shown.
    std::string_view text = std::isnan(value)                                ? "NaN"
                            : std::isinf(value)                              ? (value < 0 ? "-Inf" : "Inf")
                            : std::signbit(value) && kind != NumberKind::real48 ? "-0"
                                                                               : "0";
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  switch (kind) {
    case NumberKind::single: return write_shown(shortest_digits(static_cast<float>(value)), out, room);
    case NumberKind::double_: return write_shown(shortest_digits(static_cast<double>(value)), out, room);
    case NumberKind::extended: return write_shown(shortest_digits(value), out, room);
    default: return write_shown(fewest_digits(static_cast<double>(value)), out, room);
  }
}

std::string real_text_by_exact_search(double value) {
  char text[real_text_room];
  size_t length = write_special(value, text);
  if (length == 0) length = write_shown(fewest_digits_exactly(value), text);
  return std::string(text, length);
}

std::string total_text(double value) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return real_text(value);
  char text[real_text_room];
  return std::string(text, write_shown(scientific_digits(value, 12), text));
}

std::string fixed_point_text(double value, int decimals) {
  char digits[700];  // the largest double with 255 decimals fits
  if (!std::isfinite(value)) value = 0;
  auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  return std::string(digits, written.ptr - digits);
}

}  // namespace datafile
