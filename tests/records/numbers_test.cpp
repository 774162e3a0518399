// records/numbers_test.cpp: the shortest real text against its definition, on
// 6-byte reals of every magnitude: the text reads back to the stored bytes, its
// digits are the value's correctly rounded ones, and one digit fewer would not
// read back.
#include "records/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "datafile/descriptor.h"

namespace {

// Parses the text as a double, encodes that as a 6-byte real and compares bytes, so two texts
// count as equal when they land on the same stored real, even if the doubles they parse to differ.
bool reads_back(std::string_view text, const uint8_t* stored) {
  double back = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
  uint8_t bytes[6];
  // from_chars stops at the first character it cannot use, so the end check is what rejects a text
  // with trailing characters. A value that cannot be encoded counts as not reading back.
  return error == std::errc() && end == text.data() + text.size() && datafile::real48_encode(back, bytes) &&
         std::memcmp(bytes, stored, 6) == 0;
}

// The significant digits of a text: no sign, point, exponent or leading zeros.
std::string digits_of(std::string_view text) {
  // For example "-0.0000012345" gives "12345", and "10000000000000" and "1E14" both give "1". A
  // text of zero gives an empty string.
  std::string digits;
  // Without an exponent the search returns npos, and substr then keeps the whole text.
  for (char c : text.substr(0, text.find_first_of("eE"))) {
    if (c < '0' || c > '9' || (digits.empty() && c == '0')) continue;
    digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// Scientific form has one digit before the point, so precision - 1 digits follow it: 172.9 at
// precision 3 gives "1.73e+02". Precision must be at least 1.
std::string rounded(double value, int precision) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision - 1).ptr;
  return std::string(buffer, end);
}

// For 172.9 the digits are "1729": rounding the value to 4 digits must give them again, and the
// 3-digit "1.73e+02" must encode to other bytes.
void check_shortest(const uint8_t* stored) {
  double value = datafile::real48_decode(stored);
  std::string text = records::real_text(value);
  // A failed ASSERT returns from this helper only; the calling loop goes on to its next value.
  ASSERT_TRUE(reads_back(text, stored)) << text;
  // Zero has no significant digits, so the precision below would be 0.
  if (value == 0) return;
  std::string digits = digits_of(text);
  int precision = static_cast<int>(digits.size());
  // Both sides pass through digits_of, so fixed point against exponent form makes no difference.
  EXPECT_EQ(digits, digits_of(rounded(value, precision))) << text;
  if (precision > 1) {
    EXPECT_FALSE(reads_back(rounded(value, precision - 1), stored)) << text;
  }
}

TEST(RealText, ShortestDigitsThatReadBack) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 random(20261220);
  uint8_t stored[6];
  for (int k = 0; k < 200000; ++k) {
    uint64_t bits = random();
    for (int i = 0; i < 6; ++i) stored[i] = static_cast<uint8_t>(bits >> (8 * i));
    // A first byte of 0 makes the value zero whatever the other five bytes hold, and those bytes
    // could not come back from the text "0".
    if (stored[0] == 0) stored[0] = 1;
    check_shortest(stored);
  }
  // Values typed as decimals, and the halves where the digits cut off are 5.
  for (double typed : {0.1, 2.5, 172.9, 0.125, 999.995, 1e-5, 123456.789, 99999999999.5, -0.001, 1e30, 9.5, 0.95}) {
    // Encoding may round the typed decimal, so the check starts from the stored bytes and not from
    // the literal.
    ASSERT_TRUE(datafile::real48_encode(typed, stored));
    check_shortest(stored);
  }
}

// 1e13 takes exactly 14 characters in fixed point, while 1e14 and 1.5e-12 would take 15 and so get
// an exponent.
TEST(RealText, FixedPointUpToFourteenCharacters) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0"},          {172.9, "172.9"},   {-2.5, "-2.5"},     {1e13, "10000000000000"},
               {1e14, "1E14"},    {0.001, "0.001"},   {1.5e-12, "1.5E-12"}, {-1234.5e-9, "-0.0000012345"},
               {3e-13, "3E-13"}};
  for (const Case& c : cases) EXPECT_EQ(records::real_text(c.value), c.text) << c.value;
}

}  // namespace
