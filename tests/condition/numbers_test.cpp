// condition/numbers_test.cpp: the one reader of real numbers: the forms it takes,
// the texts it refuses, values beyond the 6-byte real and those too small for it.
#include <gtest/gtest.h>

#include "condition/numbers.h"

namespace {

using condition::RealReading;

TEST(ReadRealNumber, FormsRangeAndUnderflow) {
  struct Case {
    const char* text;
    RealReading reading;
    double value = 0;
  } cases[] = {
      {"5", RealReading::number, 5},
      {"-2.25", RealReading::number, -2.25},
      {"+.5", RealReading::number, 0.5},
      {".5", RealReading::number, 0.5},
      {"5.", RealReading::number, 5},
      {"5.E2", RealReading::number, 500},
      {"1e3", RealReading::number, 1000},
      {"1E-999", RealReading::number, 0},  // below the 6-byte real: 0
      {"1E-40", RealReading::number, 0},
      {"1.7E38", RealReading::number, 0},  // value checked below
      {"1E999", RealReading::out_of_range},
      {"-1E999", RealReading::out_of_range},
      {"1E39", RealReading::out_of_range},  // a double holds it, the 6-byte real does not
      {".", RealReading::not_a_number},
      {"", RealReading::not_a_number},
      {"-", RealReading::not_a_number},
      {"E5", RealReading::not_a_number},
      {"1E", RealReading::not_a_number},
      {"1.2.3", RealReading::not_a_number},
      {" 5", RealReading::not_a_number},
      {"0x10", RealReading::not_a_number},
      {"inf", RealReading::not_a_number},
      {"nan", RealReading::not_a_number},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(condition::read_real_number(c.text, value), c.reading) << c.text;
    if (c.reading == RealReading::number && std::string_view(c.text) != "1.7E38") {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  double big = 0;
  ASSERT_EQ(condition::read_real_number("1.7E38", big), RealReading::number);
  EXPECT_NEAR(big, 1.7e38, 1e27);
}

}  // namespace
