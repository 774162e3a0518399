// datafile/number_text.cpp: the texts of numeric fields of every type and of
// values of every kind: whole numbers of up to 128 bits in decimal, counts of
// 1/10000 with the decimals they need, the reals through the shortest writers of
// real_text.cpp. Written digit by digit or through to_chars, so the locale never
// changes a "." into a ",".
#include <algorithm>
#include <charconv>
#include <cmath>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace datafile {

namespace {

Uint128 magnitude_of(Int128 value) { return value < 0 ? Uint128{0} - static_cast<Uint128>(value) : value; }

// The decimal digits of a magnitude, most significant first.
std::string digits_of(Uint128 magnitude) {
  char digits[40];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::reverse(digits, digits + count);
  return std::string(digits, count);
}

// A count of 1/10000 with exactly decimals places: cut digits rounded halves
// away from 0.
std::string ticks_with_decimals(Int128 ticks, int decimals) {
  Uint128 magnitude = magnitude_of(ticks);
  if (decimals < 4) {
    Uint128 unit = 1;
    for (int k = decimals; k < 4; ++k) unit *= 10;
    magnitude = (magnitude + unit / 2) / unit;
    for (int k = decimals; k < 4; ++k) magnitude *= 10;
  }
  std::string whole = digits_of(magnitude / 10000);
  std::string fraction = digits_of(magnitude % 10000);
  fraction.insert(0, 4 - fraction.size(), '0');
  fraction.resize(static_cast<size_t>(std::max(decimals, 0)), '0');
  std::string text = ticks < 0 && magnitude != 0 ? "-" + whole : whole;
  return decimals > 0 ? text + "." + fraction : text;
}

std::string shortest_real_text(long double value, NumberKind kind, size_t room) {
  char text[real_text_room];
  return std::string(text, write_shortest_real(text, value, kind, room));
}

std::string value_text(const Number& value, size_t room) {
  switch (value.kind) {
    case NumberKind::whole: return whole_text(value.whole);
    case NumberKind::ticks: return ticks_text(value.whole);
    default: return shortest_real_text(value.real, value.kind, room);
  }
}

// A field's exact text, with room for fixed point in the reals.
std::string field_text(char type, const uint8_t* bytes, size_t room) {
  if (type == 'R') {
    double value = real48_decode(bytes);
    return room == exact_fixed_point_room ? exact_real_text(value) : real_text(value);
  }
  return value_text(decode_value(type, bytes), room);
}

}  // namespace

std::string whole_text(Int128 value) { return value < 0 ? "-" + digits_of(magnitude_of(value)) : digits_of(value); }

std::string ticks_text(Int128 ticks) {
  std::string text = ticks_with_decimals(ticks, 4);
  while (text.back() == '0' && text.find('.') != std::string::npos) text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string number_text(char type, const uint8_t* bytes) { return field_text(type, bytes, 14); }

std::string exact_number_text(char type, const uint8_t* bytes) {
  return field_text(type, bytes, exact_fixed_point_room);
}

std::string exact_value_text(const Number& value) {
  if (value.kind == NumberKind::real48) return exact_real_text(static_cast<double>(value.real));
  return value_text(value, exact_fixed_point_room);
}

size_t write_number_text_within(char* out, char type, const uint8_t* bytes, size_t width) {
  if (type == 'R') return write_real_text_within(out, real48_decode(bytes), width);
  std::string text = value_text(decode_value(type, bytes), std::clamp<size_t>(width, 14, real_text_room));
  std::copy(text.begin(), text.end(), out);
  return text.size();
}

int widest_number_text(char type) {
  switch (type) {
    case 'B': return 3;                      // 255
    case 'I': return 6;                      // -32768
    case 'W': return 5;                      // 65535
    case 'L': return 11;                     // -2147483648
    case 'R': return 14;                     // shortened beyond
    case 'T': return 4;                      // -128
    case 'U': return 10;                     // 4294967295
    case 'J': case 'K': case 'Q': return 20; // -9223372036854775808, 18446744073709551615
    case 'Y': return 21;                     // -922337203685477.5808
    case 'F': return 15;                     // -1.00000075E-36
    case 'D': return 24;                     // -2.2250738585072014E-308
    case 'E': return 29;                     // -1.39445750492450867696E-1477
    default: return 0;
  }
}

std::string fixed_point_value_text(const Number& value, int decimals) {
  switch (value.kind) {
    case NumberKind::real48: return fixed_point_text(static_cast<double>(value.real), decimals);
    case NumberKind::whole: {
      std::string text = whole_text(value.whole);
      return decimals > 0 ? text + "." + std::string(static_cast<size_t>(decimals), '0') : text;
    }
    case NumberKind::ticks: return ticks_with_decimals(value.whole, decimals);
    default: {
      char digits[5300];  // the largest extended in fixed point with 255 decimals fits
      long double real = std::isfinite(value.real) ? value.real : 0;
      auto written = std::to_chars(digits, digits + sizeof digits, real, std::chars_format::fixed, decimals);
      return std::string(digits, written.ptr - digits);
    }
  }
}

}  // namespace datafile
