// datafile/descriptor_test.cpp: the stored forms: little-endian integers, the 6-byte
// real both ways (exact decoding, rounding, range), S and C texts, and the 22-byte
// descriptor with its carried bytes.
#include "datafile/descriptor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using datafile::real48_decode;
using datafile::real48_encode;
using Bytes6 = std::array<uint8_t, 6>;

std::string show(const Bytes6& b) {
  std::string out;
  for (uint8_t x : b) out += std::to_string(x) + " ";
  return out;
}

struct RealCase {
  const char* label;
  Bytes6 bytes;
  double value;
};

// Each row both ways: the bytes decode to the value and the value encodes to the bytes.
const RealCase exact_reals[] = {
    {"zero", {0, 0, 0, 0, 0, 0}, 0.0},
    {"one", {129, 0, 0, 0, 0, 0}, 1.0},
    {"minus two and a half", {130, 0, 0, 0, 0, 0xA0}, -2.5},
    {"ten to the tenth", {162, 0, 0, 0xF9, 0x02, 0x15}, 1e10},
    {"smallest fraction bit", {129, 1, 0, 0, 0, 0}, 1.0 + std::ldexp(1.0, -39)},
    {"largest", {255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
    {"smallest", {1, 0, 0, 0, 0, 0}, std::ldexp(1.0, -128)},
    {"negative smallest", {1, 0, 0, 0, 0, 0x80}, -std::ldexp(1.0, -128)},
    // As a Pascal program stores 3.14.
    {"3.14", {130, 92, 143, 194, 245, 72}, 3.13999999999941790},
};

TEST(Real48, DecodesAndEncodesExactly) {
  for (const RealCase& c : exact_reals) {
    EXPECT_EQ(real48_decode(c.bytes.data()), c.value) << c.label;
    Bytes6 encoded{};
    ASSERT_TRUE(real48_encode(c.value, encoded.data())) << c.label;
    EXPECT_EQ(encoded, c.bytes) << c.label << ": got " << show(encoded);
  }
}

TEST(Real48, ExponentZeroIsZeroWhateverTheOtherBytes) {
  Bytes6 bytes{0, 0xFF, 0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(real48_decode(bytes.data()), 0.0);
}

TEST(Real48, EncodingRoundsToNearest) {
  const double ulp = std::ldexp(1.0, -39);  // one fraction step at 1.0
  struct Case {
    const char* label;
    double value;
    double stored;
  } cases[] = {
      {"half a step rounds to even (down)", 1.0 + ulp / 2, 1.0},
      {"half a step rounds to even (up)", 1.0 + 3 * ulp / 2, 1.0 + 2 * ulp},
      {"three quarters of a step rounds up", 1.0 + 3 * ulp / 4, 1.0 + ulp},
      {"a quarter step rounds down", 1.0 + ulp / 4, 1.0},
      {"carry into the exponent", 2.0 - ulp / 4, 2.0},
      {"negative values round by magnitude", -(1.0 + 3 * ulp / 4), -(1.0 + ulp)},
      {"just under the smallest rounds up to it", std::ldexp(2.0 - ulp / 4, -129),
       std::ldexp(1.0, -128)},
  };
  for (const Case& c : cases) {
    Bytes6 bytes{};
    ASSERT_TRUE(real48_encode(c.value, bytes.data())) << c.label;
    EXPECT_EQ(real48_decode(bytes.data()), c.stored) << c.label;
  }
}

TEST(Real48, BelowTheSmallestGivesZeroAndBeyondTheLargestIsRefused) {
  const double ulp = std::ldexp(1.0, -39);
  for (double tiny : {std::ldexp(1.0, -129), 1e-40, -1e-300, std::ldexp(1.5, -129)}) {
    Bytes6 bytes{9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(real48_encode(tiny, bytes.data())) << tiny;
    EXPECT_EQ(bytes, (Bytes6{0, 0, 0, 0, 0, 0})) << tiny;
  }
  const double too_large[] = {1.8e38, -1.8e38, std::ldexp(2.0 - ulp / 4, 126),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
  for (double huge : too_large) {
    Bytes6 bytes{};
    EXPECT_FALSE(real48_encode(huge, bytes.data())) << huge;
  }
}

TEST(LittleEndian, IntegersByteByByte) {
  uint8_t b[4];
  datafile::put_u16(b, 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  datafile::put_i32(b, 0x12345678);
  EXPECT_EQ((std::array<uint8_t, 4>{b[0], b[1], b[2], b[3]}),
            (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));

  struct Case {
    char type;
    std::array<uint8_t, 4> bytes;
    double value;
  } cases[] = {
      {'B', {255, 0, 0, 0}, 255},         {'I', {0xFF, 0xFF}, -1},
      {'I', {0x00, 0x80}, -32768},        {'I', {0xFF, 0x7F}, 32767},
      {'W', {0xFF, 0xFF}, 65535},         {'L', {0, 0, 0, 0x80}, -2147483648.0},
      {'L', {0xFF, 0xFF, 0xFF, 0x7F}, 2147483647.0}, {'L', {0xFE, 0xFF, 0xFF, 0xFF}, -2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(datafile::decode_number(c.type, c.bytes.data()), c.value) << c.type;
}

TEST(FieldTexts, LengthByteThenCharacters) {
  // S of size 11 holding ABC: 3, A, B, C and 7 bytes that do not count.
  const uint8_t stored[11] = {3, 'A', 'B', 'C', 'x', 'y', 'z', 1, 2, 3, 4};
  EXPECT_EQ(datafile::decode_text('S', 11, stored), "ABC");
  const uint8_t full[4] = {3, 'X', 'Y', 'Z'};
  EXPECT_EQ(datafile::decode_text('S', 4, full), "XYZ");
  // A length byte past the field is cut to the field, never read beyond it.
  const uint8_t too_long[4] = {200, 'X', 'Y', 'Z'};
  EXPECT_EQ(datafile::decode_text('S', 4, too_long), "XYZ");
  const uint8_t character[1] = {0x82};
  EXPECT_EQ(datafile::decode_text('C', 1, character), "\x82");
}

TEST(FieldValues, NumbersAreStoredOnlyWithinTheirTypesRange) {
  struct Case {
    char type;
    double value;
    bool fits;
    double stored;
  } cases[] = {
      {'B', 255, true, 255},       {'B', 256, false, 0},          {'B', -1, false, 0},
      {'B', 2.5, true, 3},         {'I', -32768, true, -32768},   {'I', -32769, false, 0},
      {'I', 32767.4, true, 32767}, {'I', -2.5, true, -3},         {'W', 65535, true, 65535},
      {'W', 65536, false, 0},      {'W', -0.4, true, 0},          {'L', -2147483648.0, true, -2147483648.0},
      {'L', 2147483648.0, false, 0}, {'R', -2.5, true, -2.5},     {'R', 1e39, false, 0},
      {'C', 1, false, 0},          {'S', 1, false, 0},
  };
  for (const Case& c : cases) {
    uint8_t bytes[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(datafile::encode_number(c.type, c.value, bytes), c.fits) << c.type << " " << c.value;
    if (c.fits)
      EXPECT_EQ(datafile::decode_number(c.type, bytes), c.stored) << c.type << " " << c.value;
    else
      EXPECT_EQ(bytes[0], 0xAA) << c.type << " " << c.value << ": written although refused";
  }
}

TEST(FieldValues, TextsAreCutToTheirField) {
  uint8_t s[5];
  datafile::encode_text('S', 5, "ABCDEF", s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s), 5), "\x04" "ABCD");
  datafile::encode_text('S', 5, "AB", s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s), 5), "\x02" "AB  ");
  EXPECT_EQ(datafile::decode_text('S', 5, s), "AB");
  uint8_t c[1];
  datafile::encode_text('C', 1, "xyz", c);
  EXPECT_EQ(c[0], 'x');
}

TEST(Descriptor, RoundTripCarriesTheLastTwoBytes) {
  uint8_t bytes[datafile::descriptor_size] = {5, 'P', 'R', 'I', 'C', 'E', '?', '?', '?', '?',
                                              '?', '?', '?', '?', '?', '?', 1, 'R', 6, 11, 0xBE, 0xEF};
  datafile::FieldDescriptor d;
  datafile::decode_descriptor(bytes, d);
  EXPECT_EQ(d.name, "PRICE");
  EXPECT_EQ(d.type, 'R');
  EXPECT_EQ(d.size, 6);
  EXPECT_EQ(d.offset, 11);
  uint8_t again[datafile::descriptor_size];
  datafile::encode_descriptor(d, again);
  EXPECT_EQ(again[20], 0xBE);
  EXPECT_EQ(again[21], 0xEF);
  for (int i : {0, 1, 5, 16, 17, 18, 19}) EXPECT_EQ(again[i], bytes[i]) << "byte " << i;
}

TEST(TypeLetters, SizesAndKinds) {
  const char* letters = "BCIWLRS";
  const int sizes[] = {1, 1, 2, 2, 4, 6, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(datafile::type_size(letters[i]), sizes[i]) << letters[i];
  EXPECT_EQ(datafile::type_size('X'), 0);  // raw bytes: the descriptor decides
  EXPECT_EQ(datafile::type_size('Z'), -1);
  EXPECT_EQ(datafile::type_size('s'), -1);
  EXPECT_TRUE(datafile::is_raw_type('X') && !datafile::is_numeric_type('X') && !datafile::is_text_type('X'));
  for (char t : std::string("CSX")) EXPECT_TRUE(datafile::reads_as_text(t)) << t;
  struct Size {
    char type;
    int size;
    bool is_allowed;
  } allowed[] = {{'X', 1, true}, {'X', 255, true}, {'X', 0, false}, {'S', 1, false}, {'S', 2, true},
               {'S', 255, true}, {'I', 2, true}, {'I', 1, false}, {'Z', 1, false}};
  for (const Size& c : allowed) EXPECT_EQ(datafile::is_size_allowed(c.type, c.size), c.is_allowed) << c.type << c.size;
  for (char t : std::string("BIWLR")) EXPECT_TRUE(datafile::is_numeric_type(t)) << t;
  for (char t : std::string("CS")) EXPECT_TRUE(datafile::is_text_type(t) && !datafile::is_numeric_type(t)) << t;
}

// Raw bytes as their digits: two upper-case ones a byte, and back from either case.
TEST(RawBytes, HexadecimalDigitsBothWays) {
  const uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x5C};
  EXPECT_EQ(datafile::hex_digits(bytes, 4), "000AFF5C");
  EXPECT_EQ(datafile::decode_text('X', 4, bytes).view(), "000AFF5C");
  struct Case {
    const char* text;
    bool is_read;
  } cases[] = {{"000AFF5C", true}, {"000aff5c", true}, {"000AFF5", false}, {"000AFF5C0", false},
               {"000AFG5C", false}, {" 00AFF5C", false}, {"", false}};
  for (const Case& c : cases) {
    uint8_t read[4] = {1, 2, 3, 4};
    EXPECT_EQ(datafile::read_hex_digits(c.text, read, 4), c.is_read) << c.text;
    if (c.is_read)
      EXPECT_EQ(std::memcmp(read, bytes, 4), 0) << c.text;
    else
      EXPECT_EQ(read[0], 1) << c.text;  // nothing written
  }
  // A Str holds 255 characters: the digits of a long field are cut there.
  uint8_t long_field[200] = {};
  EXPECT_EQ(datafile::decode_text('X', 200, long_field).length(), 255);
}

}  // namespace
