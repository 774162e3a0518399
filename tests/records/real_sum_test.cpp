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
    records::RealTally tally;  // the same sum, as SUM adds many values
    for (double value : c.values) {
      uint8_t stored[6];
      ASSERT_TRUE(datafile::real48_encode(value, stored)) << value;
      records::add_real(sum, stored);
      records::add_real(tally, stored);
    }
    uint8_t expected[6];
    ASSERT_TRUE(datafile::real48_encode(c.expected, expected));
    EXPECT_EQ(records::real_sum_value(sum), datafile::real48_decode(expected)) << c.expected;
    EXPECT_EQ(records::real_sum_value(records::tally_sum(tally)), datafile::real48_decode(expected)) << c.expected;
  }
}

// More values of the largest mantissa than one exponent's 64-bit total can hold,
// of both signs and beside a tiny one: the tally folds in time and loses nothing.
TEST(RealSum, TallyOfMoreValuesThanOneTotalHolds) {
  const double top = 1099511627775;  // 2^40 - 1
  uint8_t big[6], minus_big[6], tiny[6];
  ASSERT_TRUE(datafile::real48_encode(top, big));
  ASSERT_TRUE(datafile::real48_encode(-top, minus_big));
  ASSERT_TRUE(datafile::real48_encode(0.5, tiny));
  const int64_t count = 2 * records::tally_room;
  records::RealTally tally;
  for (int64_t i = 0; i < count; ++i) records::add_real(tally, big);
  double all = records::real_sum_value(records::tally_sum(tally));
  EXPECT_EQ(all, static_cast<double>(count) * top);  // a power of 2 times top: exact
  for (int64_t i = 0; i < count; ++i) records::add_real(tally, minus_big);
  records::add_real(tally, tiny);
  EXPECT_EQ(records::real_sum_value(records::tally_sum(tally)), 0.5);
}

}  // namespace
