// datafile/pascal_values.h: the values of every type letter as text, read from and
// written to record bytes, for the tests that compare records with what a compiled
// Pascal program wrote or read. The new letters (T U J Q F D E K Y) have no codec in
// the data core yet, so these are the tests' own, written from the formats: little-
// endian integers, IEEE floats, the x87 80-bit Extended, Currency as a 64-bit count
// of 1/10000, Comp as a 64-bit integer; R, C and S use the data core's codecs.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "datafile/descriptor.h"

namespace pascal_values {

inline uint64_t little_endian(const uint8_t* bytes, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

inline void put_little_endian(uint64_t value, int size, uint8_t* bytes) {
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A signed value of size bytes, sign-extended.
inline int64_t signed_value(const uint8_t* bytes, int size) {
  uint64_t value = little_endian(bytes, size);
  if (size < 8 && (value >> (8 * size - 1)) != 0) value |= ~uint64_t{0} << (8 * size);
  return static_cast<int64_t>(value);
}

template <typename Number>
std::string shortest(Number value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The 80-bit Extended: 64-bit significand with its integer bit, 15-bit exponent
// (bias 16383), sign on top. The tests' values are doubles, so no bit is lost.
inline double extended_decode(const uint8_t* bytes) {
  uint64_t significand = little_endian(bytes, 8);
  int exponent = static_cast<int>(little_endian(bytes + 8, 2) & 0x7FFF);
  bool negative = (bytes[9] & 0x80) != 0;
  double value = significand == 0 ? 0.0 : std::ldexp(static_cast<double>(significand), exponent - 16383 - 63);
  return negative ? -value : value;
}

inline void extended_encode(double value, uint8_t* bytes) {
  std::memset(bytes, 0, 10);
  if (value == 0) return;
  int exponent = 0;
  double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  put_little_endian(static_cast<uint64_t>(std::ldexp(fraction, 64)), 8, bytes);
  put_little_endian(static_cast<uint64_t>(exponent - 1 + 16383) | (value < 0 ? 0x8000 : 0), 2, bytes + 8);
}

// Currency: a count of 1/10000, shown with four decimals.
inline std::string currency_text(int64_t ticks) {
  uint64_t magnitude = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
  std::string decimals = std::to_string(magnitude % 10000);
  decimals.insert(0, 4 - decimals.size(), '0');
  return (ticks < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + decimals;
}

// The value a field of this letter holds, as text: numbers in their shortest exact
// form, a C or S field its characters.
inline std::string decode(char type, int size, const uint8_t* bytes) {
  switch (type) {
    case 'B': case 'W': case 'U': case 'Q': return std::to_string(little_endian(bytes, size));
    case 'T': case 'I': case 'L': case 'J': case 'K': return std::to_string(signed_value(bytes, size));
    case 'Y': return currency_text(signed_value(bytes, 8));
    case 'F': { float value; std::memcpy(&value, bytes, 4); return shortest(value); }
    case 'D': { double value; std::memcpy(&value, bytes, 8); return shortest(value); }
    case 'E': return shortest(extended_decode(bytes));
    case 'R': return shortest(datafile::real48_decode(bytes));
    case 'C': case 'S': return std::string(datafile::stored_text(type, static_cast<uint8_t>(size), bytes));
    default: return "?";
  }
}

// Stores text (as decode gives it) into a field of this letter; false when the
// letter is unknown or the text is no value of it.
inline bool encode(char type, int size, std::string_view text, uint8_t* bytes) {
  std::string whole(text);
  switch (type) {
    case 'B': case 'W': case 'U': case 'Q': {
      uint64_t value = 0;
      auto result = std::from_chars(whole.data(), whole.data() + whole.size(), value);
      put_little_endian(value, size, bytes);
      return result.ec == std::errc();
    }
    case 'T': case 'I': case 'L': case 'J': case 'K': {
      int64_t value = 0;
      auto result = std::from_chars(whole.data(), whole.data() + whole.size(), value);
      put_little_endian(static_cast<uint64_t>(value), size, bytes);
      return result.ec == std::errc();
    }
    case 'Y': put_little_endian(static_cast<uint64_t>(std::llround(std::strtod(whole.c_str(), nullptr) * 10000)), 8, bytes); return true;
    case 'F': { float value = std::strtof(whole.c_str(), nullptr); std::memcpy(bytes, &value, 4); return true; }
    case 'D': { double value = std::strtod(whole.c_str(), nullptr); std::memcpy(bytes, &value, 8); return true; }
    case 'E': extended_encode(std::strtod(whole.c_str(), nullptr), bytes); return true;
    case 'R': return datafile::real48_encode(std::strtod(whole.c_str(), nullptr), bytes);
    case 'C': case 'S': datafile::encode_text(type, static_cast<uint8_t>(size), text, bytes); return true;
    default: return false;
  }
}

}  // namespace pascal_values
