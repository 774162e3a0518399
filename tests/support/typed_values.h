// support/typed_values.h: the one table of values typed as text, for every path
// that reads one (CSV import, REPLACE's constants, the record form and its field
// editors, MODIFY STRUCTURE): a text, the field type it is typed for (every
// numeric type), and the value it must give or the refusal it must get, whichever
// way it comes in.
#pragma once
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace typed_values {

using datafile::NumberReading;

struct TypedValue {
  const char* text;
  char type;               // every numeric type letter
  NumberReading reading;   // number: the field stores value; otherwise refused
  // The value stored: a long double holds every value of every type exactly but
  // Y's, whose rows give the count of 1/10000 instead.
  long double value = 0;
};

constexpr long double max_int64 = 9223372036854775807.0L;
constexpr long double max_uint64 = 18446744073709551615.0L;

constexpr NumberReading number = NumberReading::number;
constexpr NumberReading not_a_number = NumberReading::not_a_number;
constexpr NumberReading not_whole = NumberReading::not_whole;
constexpr NumberReading out_of_range = NumberReading::out_of_range;

inline constexpr TypedValue table[] = {
    // Whole numbers: decimal or "$" and hexadecimal digits, blanks around them.
    {"12", 'B', number, 12},
    {"+7", 'B', number, 7},
    {"-5", 'I', number, -5},
    {" 12", 'I', number, 12},
    {"7 ", 'W', number, 7},
    {"$10", 'I', number, 16},
    {"$ff", 'B', number, 255},
    {"$FFFF", 'W', number, 65535},
    {"$FFFFFFFF", 'L', number, -1},  // the 32-bit pattern
    {"-32768", 'I', number, -32768},
    {"-2147483648", 'L', number, -2147483648.0},
    {"40000", 'W', number, 40000},
    // Each type's range.
    {"40000", 'I', out_of_range},
    {"$FFFF", 'I', out_of_range},
    {"-1", 'W', out_of_range},
    {"-1", 'B', out_of_range},
    {"256", 'B', out_of_range},
    {"2147483648", 'L', out_of_range},
    {"99999999999", 'L', out_of_range},
    // A real number for a whole-number field is refused, never rounded.
    {"1.5", 'I', not_whole},
    {"-1.5", 'I', not_whole},
    {"+1.5", 'B', not_whole},
    {"2.0", 'L', not_whole},
    {"1E3", 'W', not_whole},
    {"12a", 'I', not_a_number},
    {"abc", 'L', not_a_number},
    {"$", 'W', not_a_number},
    // Reals: the decimal form only, rounded to the 6-byte real.
    {"1.5", 'R', number, 1.5},
    {" 1.5", 'R', number, 1.5},
    {".5", 'R', number, 0.5},
    {"12", 'R', number, 12},
    {"-2.25E2", 'R', number, -225},
    {"0.1", 'R', number, 0.1},
    {"1E-40", 'R', number, 0},  // below the smallest value
    {"1E39", 'R', out_of_range},
    {"$10", 'R', not_a_number},
    {"1.2.3", 'R', not_a_number},
    {"1E", 'R', not_a_number},
    // ShortInt, LongWord, Int64, QWord and Comp: whole numbers by the entry their
    // width needs, each within its range.
    {"-128", 'T', number, -128},
    {"$7F", 'T', number, 127},
    {"128", 'T', out_of_range},
    {"$FF", 'T', out_of_range},  // the 32-bit pattern: 255
    {"1.5", 'T', not_whole},
    {"4294967295", 'U', number, 4294967295.0L},
    {"$FFFFFFFF", 'U', number, 4294967295.0L},  // the 64-bit pattern
    {"4294967296", 'U', out_of_range},
    {"-1", 'U', out_of_range},
    {"-9223372036854775808", 'J', number, -max_int64 - 1},
    {"9223372036854775807", 'J', number, max_int64},
    {"9223372036854775808", 'J', out_of_range},
    {"$FFFFFFFFFFFFFFFF", 'J', number, -1},
    {"2.5", 'J', not_whole},
    {"18446744073709551615", 'Q', number, max_uint64},
    {"$FFFFFFFFFFFFFFFF", 'Q', number, max_uint64},
    {"18446744073709551616", 'Q', out_of_range},
    {"-1", 'Q', out_of_range},
    {"12345678901234567", 'K', number, 12345678901234567.0L},  // no double holds it
    {"-9223372036854775808", 'K', number, -max_int64 - 1},
    {"1E3", 'K', not_whole},
    // Currency: exactly, to the nearest 1/10000 (halves away from 0).
    {"12.3456", 'Y', number, 123456},
    {"12", 'Y', number, 120000},
    {"-0.00005", 'Y', number, -1},
    {"0.00004", 'Y', number, 0},
    {"1.5E3", 'Y', number, 15000000},
    {"922337203685477.5807", 'Y', number, max_int64},
    {"922337203685477.5808", 'Y', out_of_range},
    {"$10", 'Y', not_a_number},
    // Single, Double, Extended: rounded once from the text to their format.
    {"0.1", 'F', number, 0.1f},
    {"3.4028235E38", 'F', number, std::numeric_limits<float>::max()},
    {"3.5E38", 'F', out_of_range},
    {"1.4E-45", 'F', number, std::numeric_limits<float>::denorm_min()},
    {"1E-46", 'F', number, 0},
    {"16777217", 'F', number, 16777216},  // ties to even
    {"1.5.", 'F', not_a_number},
    {"0.1", 'D', number, 0.1},
    {"1E39", 'D', number, 1e39},  // beyond the 6-byte real
    {"1.7976931348623157E308", 'D', number, std::numeric_limits<double>::max()},
    {"1.8E308", 'D', out_of_range},
    {"4.9E-324", 'D', number, std::numeric_limits<double>::denorm_min()},
    {"123456789012345678", 'D', number, 123456789012345680.0},
    {"0.1", 'E', number, 0.1L},
    {"12345678901234567890", 'E', number, 12345678901234567890.0L},
    {"1E4000", 'E', number, 1e4000L},
    {"1E5000", 'E', out_of_range},
    {"Inf", 'E', not_a_number},
};

// The bytes a field of the row's type holds after the row's value was stored,
// each type's stored form made here on its own: little-endian whole numbers, the
// machine's float and double, and its long double for the x87 extended.
inline std::string stored_bytes(const TypedValue& row) {
  static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended is the long double");
  uint8_t bytes[16] = {};
  const char type = row.type;
  if (type == 'R' || type == 'B' || type == 'I' || type == 'W' || type == 'L') {
    datafile::encode_number(type, static_cast<double>(row.value), bytes);
  } else if (type == 'F') {
    float value = static_cast<float>(row.value);
    std::memcpy(bytes, &value, 4);
  } else if (type == 'D') {
    double value = static_cast<double>(row.value);
    std::memcpy(bytes, &value, 8);
  } else if (type == 'E') {
    long double value = row.value;
    std::memcpy(bytes, &value, 10);
  } else {
    uint64_t bits = row.value < 0 ? static_cast<uint64_t>(static_cast<int64_t>(row.value))
                                  : static_cast<uint64_t>(row.value);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(datafile::type_size(row.type)));
}

inline std::string describe(const TypedValue& row) { return std::string(1, row.type) + " '" + row.text + "'"; }

// Can the keys of the numeric field editors type the text? Digits and signs, and
// for a real (or Y) one point (the editors take no blank, "$" or exponent), with a
// cell to spare in the editor's cells (20 whole, 12 real).
inline bool is_typable(const TypedValue& row) {
  int points = 0;
  for (const char* c = row.text; *c != '\0'; ++c) {
    if (*c == '.') ++points;
    else if (!(*c == '+' || *c == '-' || (*c >= '0' && *c <= '9'))) return false;
  }
  const bool is_whole = datafile::is_whole_type(row.type);
  if (std::strlen(row.text) >= (is_whole ? 20u : 12u)) return false;
  return points == 0 || (!is_whole && points == 1);
}

}  // namespace typed_values
