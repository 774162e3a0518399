// datafile/numbers_test.cpp: the readers of numbers from text: the real reader's
// forms, range and underflow; the whole-number reader's forms and the limits of
// each of its widths; and the field reader on the table of typed values that every
// path reading one is held to.
#include "datafile/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "support/typed_values.h"

namespace {

using datafile::NumberReading;

TEST(ReadRealNumber, FormsRangeAndUnderflow) {
  struct Case {
    const char* text;
    NumberReading reading;
    double value = 0;
  } cases[] = {
      {"5", NumberReading::number, 5},
      {"-2.25", NumberReading::number, -2.25},
      {"+.5", NumberReading::number, 0.5},
      {".5", NumberReading::number, 0.5},
      {"5.", NumberReading::number, 5},
      {"5.E2", NumberReading::number, 500},
      {"1e3", NumberReading::number, 1000},
      {"1E-999", NumberReading::number, 0},  // below the 6-byte real: 0
      {"1E-40", NumberReading::number, 0},
      {"1.7E38", NumberReading::number, 0},  // value checked below
      {"1E999", NumberReading::out_of_range},
      {"-1E999", NumberReading::out_of_range},
      {"1E39", NumberReading::out_of_range},  // a double holds it, the 6-byte real does not
      {".", NumberReading::not_a_number},
      {"", NumberReading::not_a_number},
      {"-", NumberReading::not_a_number},
      {"E5", NumberReading::not_a_number},
      {"1E", NumberReading::not_a_number},
      {"1.2.3", NumberReading::not_a_number},
      {" 5", NumberReading::not_a_number},
      {"0x10", NumberReading::not_a_number},
      {"inf", NumberReading::not_a_number},
      {"nan", NumberReading::not_a_number},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(datafile::read_real_number(c.text, value), c.reading) << c.text;
    if (c.reading == NumberReading::number && std::string_view(c.text) != "1.7E38") {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  double big = 0;
  ASSERT_EQ(datafile::read_real_number("1.7E38", big), NumberReading::number);
  EXPECT_NEAR(big, 1.7e38, 1e27);
}

// The limits of each width, signs, blanks, and hexadecimal digits as the width's
// bit pattern.
TEST(ReadWholeNumber, FormsAndTheLimitsOfEachWidth) {
  struct Case {
    const char* text;
    int bits;
    NumberReading reading;
    int64_t value = 0;
  } cases[] = {
      {"0", 16, NumberReading::number, 0},
      {"  +42", 32, NumberReading::number, 42},
      {"-7", 64, NumberReading::number, -7},
      {"32767", 16, NumberReading::number, 32767},
      {"32768", 16, NumberReading::out_of_range},
      {"-32768", 16, NumberReading::number, -32768},
      {"-32769", 16, NumberReading::out_of_range},
      {"$7FFF", 16, NumberReading::number, 32767},
      {"$FFFF", 16, NumberReading::number, -1},
      {"$8000", 16, NumberReading::number, -32768},
      {"-$8000", 16, NumberReading::out_of_range},  // 32768 once negated
      {"-$10", 16, NumberReading::number, -16},
      {"$10000", 16, NumberReading::out_of_range},
      {"$FFFF", 32, NumberReading::number, 65535},
      {"$ffffffff", 32, NumberReading::number, -1},
      {"$100000000", 32, NumberReading::out_of_range},
      {"2147483647", 32, NumberReading::number, 2147483647},
      {"2147483648", 32, NumberReading::out_of_range},
      {"-2147483648", 32, NumberReading::number, -2147483648LL},
      {"-2147483649", 32, NumberReading::out_of_range},
      {"9223372036854775807", 64, NumberReading::number, INT64_MAX},
      {"9223372036854775808", 64, NumberReading::out_of_range},
      {"-9223372036854775808", 64, NumberReading::number, INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", 64, NumberReading::number, -1},
      {"$10000000000000000", 64, NumberReading::out_of_range},
      {"99999999999999999999x", 64, NumberReading::not_a_number},  // the form first
      {"", 16, NumberReading::not_a_number},
      {"   ", 32, NumberReading::not_a_number},
      {"+", 32, NumberReading::not_a_number},
      {"$", 32, NumberReading::not_a_number},
      {"$G", 32, NumberReading::not_a_number},
      {"- 5", 32, NumberReading::not_a_number},
      {"5 ", 32, NumberReading::not_a_number},
      {"1.0", 32, NumberReading::not_a_number},
      {"1E3", 64, NumberReading::not_a_number},
      {"0x10", 32, NumberReading::not_a_number},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.text) + " in " + std::to_string(c.bits) + " bits";
    int64_t value = -99;
    NumberReading reading = NumberReading::not_a_number;
    if (c.bits == 16) {
      int16_t read = -99;
      reading = datafile::read_whole16(c.text, read);
      value = read;
    } else if (c.bits == 32) {
      int32_t read = -99;
      reading = datafile::read_whole32(c.text, read);
      value = read;
    } else {
      reading = datafile::read_whole64(c.text, value);
    }
    EXPECT_EQ(reading, c.reading) << label;
    EXPECT_EQ(value, c.reading == NumberReading::number ? c.value : -99) << label;
  }
}

TEST(ReadFieldNumber, EveryTypedValue) {
  for (const typed_values::TypedValue& row : typed_values::table) {
    uint8_t bytes[16];
    std::memset(bytes, 0x5A, sizeof bytes);
    EXPECT_EQ(datafile::read_field_number(row.type, row.text, bytes), row.reading) << typed_values::describe(row);
    const std::string stored(reinterpret_cast<const char*>(bytes), static_cast<size_t>(datafile::type_size(row.type)));
    if (row.reading == NumberReading::number)
      EXPECT_EQ(stored, typed_values::stored_bytes(row)) << typed_values::describe(row);
    else  // a refusal writes nothing
      EXPECT_EQ(stored, std::string(stored.size(), '\x5A')) << typed_values::describe(row);
  }
  uint8_t bytes[16];
  EXPECT_EQ(datafile::read_field_number('S', "12", bytes), NumberReading::not_a_number);
  EXPECT_EQ(datafile::read_field_number('C', "1", bytes), NumberReading::not_a_number);
}

}  // namespace
