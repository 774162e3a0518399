// support/typed_values.h: the one table of values typed as text, for every path
// that reads one (CSV import, REPLACE's constants, the record form and its field
// editors, MODIFY STRUCTURE): a text, the field type it is typed for, and the value
// it must give or the refusal it must get, whichever way it comes in.
#pragma once
#include <string>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"

namespace typed_values {

using datafile::NumberReading;

struct TypedValue {
  const char* text;
  char type;               // B I W L R
  NumberReading reading;   // number: the field stores value; otherwise refused
  double value = 0;
};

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
};

// The bytes a field of the row's type holds after the row's value was stored.
inline std::string stored_bytes(const TypedValue& row) {
  uint8_t bytes[8] = {};
  datafile::encode_number(row.type, row.value, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(datafile::type_size(row.type)));
}

inline std::string describe(const TypedValue& row) { return std::string(1, row.type) + " '" + row.text + "'"; }

// Can the keys of the numeric field editors type the text? Digits and signs, and
// for a real one point (the editors take no blank, "$" or exponent).
inline bool is_typable(const TypedValue& row) {
  int points = 0;
  for (const char* c = row.text; *c != '\0'; ++c) {
    if (*c == '.') ++points;
    else if (!(*c == '+' || *c == '-' || (*c >= '0' && *c <= '9'))) return false;
  }
  return points == 0 || (row.type == 'R' && points == 1);
}

}  // namespace typed_values
