// records/real_sum_test.cpp: the exact sum of 6-byte reals: no value lost beside a
// much larger one, and one rounding at the end (to nearest, ties to even).
#include <gtest/gtest.h>

#include <vector>

#include "datafile/descriptor.h"
#include "records/real_sum.h"

namespace {

TEST(RealSum, ExactUntilOneRoundingAtTheEnd) {
  const double top = 1099511627775;  // 2^40 - 1: every bit of the 6-byte real in use
  struct Case {
    std::vector<double> values;
    double expected;
  } cases[] = {
      {{}, 0},
      {{1e30, 1, -1e30}, 1},  // in double the 1 would be lost
      {{-0.5, -0.25}, -0.75},
      {{top, 0.25}, top},         // below half: down
      {{top, 0.5}, top + 1},      // a tie: to the even neighbour
      {{top - 1, 0.5}, top - 1},  // a tie: the even one is below
      {{top, 0.5, 1e-30}, top + 1},
      {{1.5e-38, -1.5e-38}, 0},
  };
  for (const Case& c : cases) {
    records::RealSum sum;
    for (double value : c.values) {
      uint8_t stored[6];
      ASSERT_TRUE(datafile::real48_encode(value, stored)) << value;
      records::add_real(sum, stored);
    }
    uint8_t expected[6];
    ASSERT_TRUE(datafile::real48_encode(c.expected, expected));
    EXPECT_EQ(records::real_sum_value(sum), datafile::real48_decode(expected)) << c.expected;
  }
}

}  // namespace
