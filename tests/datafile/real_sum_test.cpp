// datafile/real_sum_test.cpp: the exact sum of 6-byte reals: no value lost beside a
// much larger one, and one rounding at the end (to nearest, ties to even).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "support/differential.h"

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
    datafile::RealSum sum;
    datafile::RealTally tally;  // the same sum, as SUM adds many values
    for (double value : c.values) {
      uint8_t stored[6];
      ASSERT_TRUE(datafile::real48_encode(value, stored)) << value;
      datafile::add_real(sum, stored);
      datafile::add_real(tally, stored);
    }
    uint8_t expected[6];
    ASSERT_TRUE(datafile::real48_encode(c.expected, expected));
    EXPECT_EQ(datafile::real_sum_value(sum), datafile::real48_decode(expected)) << c.expected;
    EXPECT_EQ(datafile::real_sum_value(datafile::tally_sum(tally)), datafile::real48_decode(expected)) << c.expected;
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
  const int64_t count = 2 * datafile::tally_room;
  datafile::RealTally tally;
  for (int64_t i = 0; i < count; ++i) datafile::add_real(tally, big);
  double all = datafile::real_sum_value(datafile::tally_sum(tally));
  EXPECT_EQ(all, static_cast<double>(count) * top);  // a power of 2 times top: exact
  for (int64_t i = 0; i < count; ++i) datafile::add_real(tally, minus_big);
  datafile::add_real(tally, tiny);
  EXPECT_EQ(datafile::real_sum_value(datafile::tally_sum(tally)), 0.5);
}

// A stored real of any exponent (0 too, with a noisy fraction: the value 0),
// often of a few exponents only, so that values cancel and carry into each other.
void random_stored(support::RoundRandom& random, int exponent_spread, uint8_t* stored) {
  const uint64_t bits = random();
  for (int i = 0; i < 6; ++i) stored[i] = static_cast<uint8_t>(bits >> (8 * i));
  if (exponent_spread < 256) stored[0] = static_cast<uint8_t>(128 + stored[0] % exponent_spread);
  if ((bits >> 56) % 8 == 0) std::memset(stored + 1, (bits >> 60) % 2 ? 0xFF : 0x00, 4);  // ends of the fraction
}

std::string shown(const std::vector<std::vector<uint8_t>>& values) {
  std::string text;
  for (const std::vector<uint8_t>& value : values) {
    char bytes[24];
    std::snprintf(bytes, sizeof bytes, " %02X%02X%02X%02X%02X%02X", value[0], value[1], value[2], value[3], value[4],
                  value[5]);
    text += bytes;
  }
  return text;
}

// SUM's tally, folding at any point, against the exact adder, on runs of random
// values; a disagreement is shown with as few of its values as still disagree.
TEST(RealSum, TallyAgreesWithTheExactAdder) {
  auto disagree = [](const std::vector<std::vector<uint8_t>>& values, int64_t first_fold) {
    datafile::RealSum sum;
    datafile::RealTally tally;
    tally.until_fold = first_fold;
    for (const std::vector<uint8_t>& value : values) {
      datafile::add_real(sum, value.data());
      datafile::add_real(tally, value.data());
    }
    return datafile::real_sum_value(sum) != datafile::real_sum_value(datafile::tally_sum(tally));
  };
  support::for_each_round(20261222, 20000, [&](uint64_t seed, support::RoundRandom& random) {
    const int spread = std::vector<int>{1, 2, 8, 40, 256}[random() % 5];
    std::vector<std::vector<uint8_t>> values(1 + random() % 400, std::vector<uint8_t>(6));
    for (std::vector<uint8_t>& value : values) random_stored(random, spread, value.data());
    const int64_t first_fold = 1 + static_cast<int64_t>(random() % (values.size() + 1));
    if (!disagree(values, first_fold)) return true;
    values = support::shrink_list(values, [&](const auto& fewer) { return disagree(fewer, first_fold); });
    ADD_FAILURE() << support::replay_line(seed) << ": first fold after " << first_fold << ", values" << shown(values);
    return false;
  });
}

}  // namespace
