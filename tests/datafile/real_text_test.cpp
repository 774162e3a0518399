// datafile/real_text_test.cpp: the shortest real text against its definition, on
// 6-byte reals of every magnitude: the text reads back to the stored bytes, its
// digits are the value's correctly rounded ones, and one digit fewer would not
// read back.
#include "datafile/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "datafile/descriptor.h"
#include "datafile/numbers_test_hooks.h"
#include "support/differential.h"

namespace {

bool reads_back(std::string_view text, const uint8_t* stored) {
  double back = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
  uint8_t bytes[6];
  return error == std::errc() && end == text.data() + text.size() && datafile::real48_encode(back, bytes) &&
         std::memcmp(bytes, stored, 6) == 0;
}

// The significant digits of a text: no sign, point, exponent or leading zeros.
std::string digits_of(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE"))) {
    if (c < '0' || c > '9' || (digits.empty() && c == '0')) continue;
    digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

std::string rounded(double value, int precision) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1).ptr;
  return std::string(buffer, end);
}

void check_shortest(const uint8_t* stored) {
  double value = datafile::real48_decode(stored);
  std::string text = datafile::real_text(value);
  ASSERT_TRUE(reads_back(text, stored)) << text;
  if (value == 0) return;
  std::string digits = digits_of(text);
  int precision = static_cast<int>(digits.size());
  EXPECT_EQ(digits, digits_of(rounded(value, precision))) << text;
  if (precision > 1) {
    EXPECT_FALSE(reads_back(rounded(value, precision - 1), stored)) << text;
  }
}

TEST(RealText, ShortestDigitsThatReadBack) {
  std::mt19937_64 random(20261220);
  uint8_t stored[6];
  for (int k = 0; k < 200000; ++k) {
    uint64_t bits = random();
    for (int i = 0; i < 6; ++i) stored[i] = static_cast<uint8_t>(bits >> (8 * i));
    if (stored[0] == 0) stored[0] = 1;
    check_shortest(stored);
  }
  // Values typed as decimals, and the halves where the digits cut off are 5.
  for (double typed : {0.1, 2.5, 172.9, 0.125, 999.995, 1e-5, 123456.789, 99999999999.5, -0.001, 1e30, 9.5, 0.95}) {
    ASSERT_TRUE(datafile::real48_encode(typed, stored));
    check_shortest(stored);
  }
}

// A stored real of one of the kinds the digit search treats apart: any bits, a
// value typed as a decimal (digits ending early: the search stops near an end of
// the range that reads back), a fraction of all zeros or all ones, the smallest
// and largest exponents.
void random_real(support::RoundRandom& random, uint8_t* stored) {
  const uint64_t bits = random();
  for (int i = 0; i < 6; ++i) stored[i] = static_cast<uint8_t>(bits >> (8 * i));
  switch (bits >> 61) {
    case 0:
    case 1: {
      char typed[48];
      const int digits = 1 + static_cast<int>(random() % 15);
      const uint64_t mantissa = 1 + random() % static_cast<uint64_t>(std::pow(10.0, digits));
      std::snprintf(typed, sizeof typed, "%s%llue%d", bits & 1 ? "-" : "", static_cast<unsigned long long>(mantissa),
                    static_cast<int>(random() % 70) - 45);
      if (!datafile::real48_encode(std::strtod(typed, nullptr), stored) || stored[0] == 0) stored[0] = 129;
      return;
    }
    case 2: std::memset(stored + 1, bits & 2 ? 0xFF : 0x00, 5); break;
    case 3: stored[0] = static_cast<uint8_t>(bits & 1 ? 255 - (bits >> 8) % 3 : 1 + (bits >> 8) % 3); break;
    default: break;
  }
  if (stored[0] == 0) stored[0] = 1;
}

TEST(RealText, FastDigitSearchAgreesWithTheExactOne) {
  support::for_each_round(20261221, 200000, [&](uint64_t seed, support::RoundRandom& random) {
    uint8_t stored[6];
    random_real(random, stored);
    const double value = datafile::real48_decode(stored);
    const std::string fast = datafile::real_text(value), exact = datafile::real_text_by_exact_search(value);
    if (fast == exact) return true;
    char bytes[20];
    std::snprintf(bytes, sizeof bytes, "%02X %02X %02X %02X %02X %02X", stored[0], stored[1], stored[2], stored[3],
                  stored[4], stored[5]);
    ADD_FAILURE() << support::replay_line(seed) << ": stored " << bytes << ", fast " << fast << ", exact " << exact;
    return false;
  });
}

TEST(RealText, FixedPointUpToFourteenCharacters) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"},          {172.9, "172.9"},   {-2.5, "-2.5"},     {1e13, "10000000000000"},
               {1e14, "1E14"},    {0.001, "0.001"},   {1.5e-12, "1.5E-12"}, {-1234.5e-9, "-0.0000012345"},
               {3e-13, "3E-13"}};
  for (const Case& c : cases) EXPECT_EQ(datafile::real_text(c.value), c.text) << c.value;
}

// Edge values of every path (the smallest and largest exponents, halves, values
// below 10^-10 and above 10^17, doubles that are no 6-byte real, a column too
// narrow for the fewest digits), with the texts listings have always shown.
TEST(RealText, EdgeValuesKeepTheirTexts) {
  struct Case {
    uint8_t stored[6];
    const char* text;
    const char* within_14;
  } cases[] = {
      {{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, "0", "0"},
      {{0x88, 0x66, 0x66, 0x66, 0xE6, 0x2C}, "172.9", "172.9"},
      {{0x88, 0x66, 0x66, 0x66, 0xE6, 0xAC}, "-172.9", "-172.9"},
      {{0x82, 0x00, 0x00, 0x00, 0x00, 0x20}, "2.5", "2.5"},
      {{0x7E, 0x00, 0x00, 0x00, 0x00, 0x00}, "0.125", "0.125"},
      {{0x77, 0x8D, 0x97, 0x6E, 0x12, 0x83}, "-0.001", "-0.001"},
      {{0xA0, 0x01, 0x00, 0x5E, 0xD0, 0x32}, "3000000000.004", "3000000000.004"},
      {{0xA0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F}, "4294967295.5", "4294967295.5"},
      {{0xA0, 0x04, 0x75, 0xAB, 0xBD, 0xE5}, "-3.854412661016E9", "-3854412661.02"},
      {{0x5F, 0xBE, 0xCE, 0xFE, 0xE6, 0x5B}, "0.0000000001", "0.0000000001"},
      {{0x5C, 0x5A, 0xB1, 0xFE, 0x2F, 0x59}, "1.23456789E-11", "1.23456789E-11"},
      {{0x01, 0xFF, 0x27, 0x1E, 0xAB, 0x02}, "3E-39", "3E-39"},
      {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, "2.938735877056E-39", "2.93873588E-39"},
      {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-5.877471754106E-39", "-5.8774718E-39"},
      {{0x02, 0x01, 0x00, 0x00, 0x00, 0x00}, "5.87747175412E-39", "5.87747175E-39"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "1.701411834603E38", "1.701411835E38"},
      {{0xFF, 0x00, 0x00, 0x00, 0x00, 0x80}, "-8.50705917302E37", "-8.50705917E37"},
      {{0xE4, 0x04, 0xCD, 0xC9, 0xF2, 0x49}, "1E30", "1E30"},
      {{0xAF, 0x80, 0xF4, 0x20, 0xE6, 0xB5}, "-1E14", "-1E14"},
      {{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}, "3.333333333335E-1", "0.333333333333"},
      {{0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "0.999999999999", "0.999999999999"},
      {{0x81, 0x01, 0x00, 0x00, 0x00, 0x00}, "1.000000000002", "1.000000000002"},
      {{0x7C, 0x3C, 0x0C, 0x41, 0xC8, 0x82}, "-3.19292584352E-2", "-0.03192925844"},
      {{0x94, 0x56, 0x1F, 0x8A, 0xD3, 0x48}, "822584.63265", "822584.63265"},
  };
  auto check = [](double value, const char* shown, const char* within_14) {
    EXPECT_EQ(datafile::real_text(value), shown) << value;
    char text[datafile::real_text_room];
    EXPECT_EQ(std::string(text, datafile::write_real_text_within(text, value, 14)), within_14) << value;
  };
  for (const Case& c : cases) check(datafile::real48_decode(c.stored), c.text, c.within_14);
  struct Double {
    double value;
    const char* text;
    const char* within_14;
  } doubles[] = {{1e300, "1E300", "1E300"},
                 {-1.2345678901234567e300, "-1.2345678901234567E300", "-1.2345679E300"},
                 {1e-320, "1E-320", "1E-320"},
                 {0.1 + 0.2, "0.3", "0.3"}};
  for (const Double& c : doubles) check(c.value, c.text, c.within_14);
}

}  // namespace
