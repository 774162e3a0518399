// datafile/number_values_test.cpp: the values of the Pascal types of today: the
// x87 extended and the IEEE codecs byte by byte (held to the machine's own forms),
// storing with each type's rounding and range, exact comparisons across kinds,
// the texts (shortest, reading back, within their columns) and the exact sums of
// F, D and E.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "support/differential.h"

namespace {

using datafile::Int128;
using datafile::Number;
using datafile::NumberKind;
using datafile::Order;
using Bytes = std::array<uint8_t, 10>;

constexpr long double nan_value = std::numeric_limits<long double>::quiet_NaN();
constexpr long double infinity = std::numeric_limits<long double>::infinity();

// significand, then the exponent word with the sign on top.
Bytes extended_bytes(uint64_t significand, uint16_t top) {
  Bytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(significand >> (8 * i));
  bytes[8] = static_cast<uint8_t>(top & 0xFF);
  bytes[9] = static_cast<uint8_t>(top >> 8);
  return bytes;
}

bool same(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(ExtendedCodec, EveryKindOfEncoding) {
  struct Case {
    const char* label;
    uint64_t significand;
    uint16_t top;
    long double value;
    bool is_finite;
    bool encodes_back;  // the x87 writes this encoding itself
  } cases[] = {
      {"one", uint64_t{1} << 63, 0x3FFF, 1.0L, true, true},
      {"minus two and a half", 0xA000000000000000, 0xC000, -2.5L, true, true},
      {"minus zero", 0, 0x8000, -0.0L, true, true},
      {"largest", ~uint64_t{0}, 0x7FFE, std::numeric_limits<long double>::max(), true, true},
      {"smallest normal", uint64_t{1} << 63, 0x0001, std::numeric_limits<long double>::min(), true, true},
      {"smallest denormal", 1, 0x0000, std::numeric_limits<long double>::denorm_min(), true, true},
      {"pseudo-denormal: as the x87 reads it", uint64_t{1} << 63, 0x0000, std::numeric_limits<long double>::min(),
       true, false},
      {"unnormal: no operand", uint64_t{1} << 62, 0x3FFF, nan_value, false, false},
      {"infinity", uint64_t{1} << 63, 0x7FFF, infinity, false, true},
      {"minus infinity", uint64_t{1} << 63, 0xFFFF, -infinity, false, true},
      {"pseudo-infinity", 0, 0x7FFF, nan_value, false, false},
      {"quiet NaN", 0xC000000000000000, 0x7FFF, nan_value, false, true},
  };
  for (const Case& c : cases) {
    const Bytes bytes = extended_bytes(c.significand, c.top);
    EXPECT_TRUE(same(datafile::extended_decode(bytes.data()), c.value)) << c.label;
    EXPECT_EQ(datafile::is_finite_real('E', bytes.data()), c.is_finite) << c.label;
    if (!c.encodes_back) continue;
    Bytes encoded{};
    datafile::extended_encode(c.value, encoded.data());
    EXPECT_EQ(encoded, bytes) << c.label;
  }
}

// The codecs against the machine's own forms of the same values (an x86 long
// double is the x87 extended): random bit patterns of every exponent.
TEST(RealCodecs, AgreeWithTheMachineOnRandomValues) {
  static_assert(std::numeric_limits<long double>::digits == 64, "the x87 extended is the long double");
  support::for_each_round(0x7E57, 20000, [](uint64_t seed, support::RoundRandom& random) {
    const uint64_t bits = random();
    float single;
    uint32_t single_bits = static_cast<uint32_t>(bits);
    std::memcpy(&single, &single_bits, 4);
    double real = std::bit_cast<double>(bits);
    long double wide = 0;
    std::memset(&wide, 0, sizeof wide);
    // A normal extended (the integer bit set, an exponent of neither end) or a
    // denormal one (exponent 0, the integer bit clear).
    const bool is_denormal = random() % 8 == 0;
    uint16_t top = static_cast<uint16_t>(random());
    uint64_t significand = bits | uint64_t{1} << 63;
    if (is_denormal) {
      significand ^= uint64_t{1} << 63;
      top &= 0x8000;
    } else if ((top & 0x7FFF) == 0 || (top & 0x7FFF) == 0x7FFF) {
      top ^= 1;
    }
    const Bytes pattern = extended_bytes(significand, top);
    std::memcpy(&wide, pattern.data(), 10);
    uint8_t out[10];
    datafile::single_encode(single, out);
    EXPECT_EQ(std::memcmp(out, &single, 4), 0) << seed;
    datafile::double_encode(real, out);
    EXPECT_EQ(std::memcmp(out, &real, 8), 0) << seed;
    EXPECT_TRUE(same(datafile::extended_decode(pattern.data()), wide)) << seed;
    datafile::extended_encode(wide, out);
    EXPECT_EQ(std::memcmp(out, pattern.data(), 10), 0) << seed;
    return !testing::Test::HasFailure();
  });
}

Number ticks(Int128 count) { return Number{NumberKind::ticks, count, 0}; }
Number real48(double value) { return datafile::real_number(value, NumberKind::real48); }

std::string bytes_of(char type, const uint8_t* bytes) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(datafile::type_size(type)));
}

// A field's bytes after the value read from text (the one reader of each type).
std::string typed(char type, const char* text) {
  uint8_t bytes[16] = {};
  EXPECT_EQ(datafile::read_field_number(type, text, bytes), datafile::NumberReading::number) << type << text;
  return bytes_of(type, bytes);
}

TEST(StoreValue, EachTypesRoundingAndRange) {
  const Int128 top64 = (Int128{1} << 64) - 1;
  struct Case {
    const char* label;
    char type;
    Number value;
    const char* stored;  // as this text typed into the field stores it; nullptr: refused
  } cases[] = {
      {"ShortInt's top", 'T', datafile::whole_number(127), "127"},
      {"past it", 'T', datafile::whole_number(128), nullptr},
      {"a half away from 0", 'T', real48(-1.5), "-2"},
      {"a half of Y", 'T', ticks(5000), "1"},
      {"below a half of Y", 'T', ticks(-4999), "0"},
      {"QWord's top", 'Q', datafile::whole_number(top64), "18446744073709551615"},
      {"QWord's top as an extended", 'Q', datafile::real_number(18446744073709551615.0L), "18446744073709551615"},
      {"below QWord", 'Q', datafile::whole_number(-1), nullptr},
      {"past Int64", 'J', datafile::real_number(9223372036854775808.0L), nullptr},
      {"Int64's top as an extended", 'J', datafile::real_number(9223372036854775807.0L), "9223372036854775807"},
      {"a NaN in a whole type", 'L', datafile::real_number(nan_value), nullptr},
      {"2^-14 to 1/10000", 'Y', datafile::real_number(0x1p-14L), "0.0001"},
      {"-2^-14", 'Y', datafile::real_number(-0x1p-14L), "-0.0001"},
      {"2^-15 rounds to 0", 'Y', datafile::real_number(0x1p-15L), "0"},
      {"the double 0.1 is a little above", 'Y', datafile::real_number(0.1, NumberKind::double_), "0.1"},
      {"a whole number in Y", 'Y', datafile::whole_number(-7), "-7"},
      {"past Y", 'Y', datafile::whole_number(922337203685478), nullptr},
      {"2^53 + 1 to the 6-byte real", 'R', datafile::whole_number((Int128{1} << 53) + 1), "9007199254740993"},
      {"1/10000 to the 6-byte real", 'R', ticks(1), "0.0001"},
      {"an extended past the 6-byte real", 'R', datafile::real_number(1e39L), nullptr},
      {"16777217 to the single: to even", 'F', datafile::whole_number(16777217), "16777216"},
      {"1/10000 to the single", 'F', ticks(1), "0.0001"},
      {"past the single", 'F', datafile::real_number(3.5e38L), nullptr},
      {"an extended to the double", 'D', datafile::real_number(0.1L), "0.1"},
      {"past the double", 'D', datafile::real_number(1e309L), nullptr},
      {"Y to the extended", 'E', ticks(-123456), "-12.3456"},
  };
  for (const Case& c : cases) {
    uint8_t bytes[16];
    std::memset(bytes, 0x5A, sizeof bytes);
    bool is_stored = datafile::store_value(c.type, c.value, bytes);
    EXPECT_EQ(is_stored, c.stored != nullptr) << c.label;
    const std::string untouched(static_cast<size_t>(datafile::type_size(c.type)), '\x5A');
    EXPECT_EQ(bytes_of(c.type, bytes), is_stored && c.stored ? typed(c.type, c.stored) : untouched) << c.label;
  }
}

TEST(StoreValue, NaNsAndInfinitiesStayInTheRealsAlone) {
  for (long double special : {nan_value, infinity, -infinity}) {
    for (char type : {'F', 'D', 'E'}) {
      uint8_t bytes[16] = {};
      ASSERT_TRUE(datafile::store_value(type, datafile::real_number(special), bytes)) << type;
      EXPECT_FALSE(datafile::is_finite_real(type, bytes)) << type;
      EXPECT_TRUE(same(datafile::real_of(datafile::decode_value(type, bytes)), special)) << type;
    }
    for (char type : {'R', 'Y', 'J', 'Q', 'B'}) {
      uint8_t bytes[16] = {};
      EXPECT_FALSE(datafile::store_value(type, datafile::real_number(special), bytes)) << type;
    }
  }
}

TEST(CompareValues, ExactlyWhateverTheKinds) {
  const Number two_63 = datafile::whole_number(Int128{1} << 63);
  struct Case {
    const char* label;
    Number a, b;
    Order order;
  } cases[] = {
      {"2^63 with the extended 2^63", two_63, datafile::real_number(0x1p63L), Order::equal},
      {"2^63 + 1 with the extended 2^63", datafile::whole_number((Int128{1} << 63) + 1), datafile::real_number(0x1p63L),
       Order::greater},
      {"2^53 + 1 with the double 2^53", datafile::whole_number((Int128{1} << 53) + 1),
       datafile::real_number(0x1p53, NumberKind::double_), Order::greater},
      {"0.1 in Y with the double 0.1, a little more", ticks(1000), datafile::real_number(0.1, NumberKind::double_),
       Order::less},
      {"0.1 in Y with the single 0.1", ticks(1000), datafile::real_number(0.1f, NumberKind::single), Order::less},
      {"0.5 in Y with 0.5", ticks(5000), datafile::real_number(0.5L), Order::equal},
      {"-0.5 in Y with -0.5", ticks(-5000), datafile::real_number(-0.5L), Order::equal},
      {"-1 with -1 in Y", datafile::whole_number(-1), ticks(-10000), Order::equal},
      {"0 with -0.0001", datafile::whole_number(0), ticks(-1), Order::greater},
      {"1/10000 with a tiny extended", ticks(1), datafile::real_number(1e-4000L), Order::greater},
      {"0 in Y with a tiny extended", ticks(0), datafile::real_number(1e-4000L), Order::less},
      {"-0.0001 with a tiny negative", ticks(-1), datafile::real_number(-1e-4000L), Order::less},
      {"the largest whole with a huge extended", datafile::whole_number((Int128{1} << 126)),
       datafile::real_number(1e4000L), Order::less},
      {"the 6-byte real's 1/3 with the double's", real48(1.0 / 3 + 1e-13), datafile::real_number(1.0 / 3), Order::greater},
      {"-0 with 0", datafile::real_number(-0.0L), datafile::whole_number(0), Order::equal},
      {"a whole number with infinity", two_63, datafile::real_number(infinity), Order::less},
      {"Y with minus infinity", ticks(-5), datafile::real_number(-infinity), Order::greater},
      {"a NaN with itself", datafile::real_number(nan_value), datafile::real_number(nan_value), Order::unordered},
      {"a whole number with a NaN", datafile::whole_number(1), datafile::real_number(nan_value), Order::unordered},
      {"a NaN with Y", datafile::real_number(nan_value), ticks(1), Order::unordered},
  };
  auto flipped = [](Order order) {
    return order == Order::less ? Order::greater : order == Order::greater ? Order::less : order;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(datafile::compare_values(c.a, c.b), c.order) << c.label;
    EXPECT_EQ(datafile::compare_values(c.b, c.a), flipped(c.order)) << c.label << " (sides exchanged)";
  }
}

TEST(NumberText, EachTypesEdgeValues) {
  struct Case {
    char type;
    const char* typed;  // stored through the type's reader
    const char* shown;  // number_text
    const char* exact;  // exact_number_text (DISPLAY, "?"), when it differs
  } cases[] = {
      {'T', "-128", "-128", nullptr},
      {'U', "4294967295", "4294967295", nullptr},
      {'J', "-9223372036854775808", "-9223372036854775808", nullptr},
      {'Q', "18446744073709551615", "18446744073709551615", nullptr},
      {'K', "12345678901234567", "12345678901234567", nullptr},
      {'Y', "-922337203685477.5808", "-922337203685477.5808", nullptr},
      {'Y', "12.30", "12.3", nullptr},
      {'Y', "-0.0001", "-0.0001", nullptr},
      {'Y', "7", "7", nullptr},
      {'F', "0.1", "0.1", nullptr},
      {'F', "3.4028235E38", "3.4028235E38", nullptr},
      {'F', "1.4E-45", "1E-45", nullptr},
      {'F', "-0", "-0", nullptr},
      {'D', "0.1", "0.1", nullptr},
      {'D', "1E15", "1E15", "1000000000000000"},
      {'D', "123456789012345678", "1.2345678901234568E17", "123456789012345680"},
      {'D', "-2.2250738585072014E-308", "-2.2250738585072014E-308", nullptr},
      {'E', "0.1", "0.1", nullptr},
      {'E', "1E4000", "1E4000", nullptr},
      {'E', "12345678901234567890", "1.234567890123456789E19", "12345678901234567890"},
  };
  for (const Case& c : cases) {
    const std::string bytes = typed(c.type, c.typed);
    const uint8_t* stored = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(datafile::number_text(c.type, stored), c.shown) << c.type << c.typed;
    EXPECT_EQ(datafile::exact_number_text(c.type, stored), c.exact ? c.exact : c.shown) << c.type << c.typed;
  }
  uint8_t bytes[10];
  datafile::extended_encode(-infinity, bytes);
  EXPECT_EQ(datafile::number_text('E', bytes), "-Inf");
  datafile::double_encode(std::numeric_limits<double>::quiet_NaN(), bytes);
  EXPECT_EQ(datafile::number_text('D', bytes), "NaN");
}

// Random finite values of F, D and E: the text reads back to the same bytes, and
// fits the column of the type.
TEST(NumberText, ReadsBackAndFitsItsColumn) {
  support::for_each_round(0x5407, 20000, [](uint64_t seed, support::RoundRandom& random) {
    for (char type : {'F', 'D', 'E'}) {
      uint8_t bytes[16] = {};
      const uint64_t bits = random();
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
      bytes[8] = static_cast<uint8_t>(random());
      bytes[9] = static_cast<uint8_t>(random());
      // An extended as the x87 writes one: the integer bit set but for exponent 0.
      if (type == 'E' && (bytes[8] | (bytes[9] & 0x7F)) != 0) bytes[7] |= 0x80;
      if (type == 'E' && (bytes[8] | (bytes[9] & 0x7F)) == 0) bytes[7] &= 0x7F;
      if (!datafile::is_finite_real(type, bytes)) continue;
      for (const std::string& text : {datafile::number_text(type, bytes), datafile::exact_number_text(type, bytes)})
        EXPECT_EQ(typed(type, text.c_str()), bytes_of(type, bytes)) << seed << " " << type << " " << text;
      // DISPLAY widens the column for exact_number_text; LIST's is the type's.
      EXPECT_LE(static_cast<int>(datafile::number_text(type, bytes).size()), datafile::widest_number_text(type));
    }
    return !testing::Test::HasFailure();
  });
}

// The widest texts of each type are as wide as its column, and none is wider.
TEST(NumberText, TheWidestOfEachType) {
  struct Case {
    char type;
    std::vector<const char*> values;  // the widest first
  } cases[] = {
      {'T', {"-128", "127"}},
      {'U', {"4294967295"}},
      {'J', {"-9223372036854775808", "9223372036854775807"}},
      {'Q', {"18446744073709551615"}},
      {'K', {"-9223372036854775808"}},
      {'Y', {"-922337203685477.5808", "922337203685477.5807"}},
      {'F', {"-1.00000075E-36", "-3.4028235E38", "-1.4E-45"}},
      {'D', {"-2.2250738585072014E-308", "-1.7976931348623157E308", "-4.9E-324"}},
      {'E', {"-1.39445750492450867696E-1477", "-1.189731495357231765E4932", "-3.6E-4951"}},
  };
  for (const Case& c : cases) {
    for (size_t k = 0; k < c.values.size(); ++k) {
      const std::string bytes = typed(c.type, c.values[k]);
      const std::string text = datafile::number_text(c.type, reinterpret_cast<const uint8_t*>(bytes.data()));
      if (k == 0) {
        EXPECT_EQ(static_cast<int>(text.size()), datafile::widest_number_text(c.type)) << text;
      }
      EXPECT_LE(static_cast<int>(text.size()), datafile::widest_number_text(c.type)) << text;
    }
  }
}

TEST(ScaleDecimal, ExactlyAtEveryScale) {
  struct Case {
    const char* text;
    int scale;
    long long truncated;
    int first_dropped;
    bool is_exact;
  } cases[] = {
      {"12.3456", 4, 123456, 0, true},
      {"12.34567", 4, 123456, 7, false},
      {"-0.00005", 4, 0, 5, false},
      {"1.5E3", 4, 15000000, 0, true},
      {"2.5", 0, 2, 5, false},
      {"-2.5", 0, -2, 5, false},
      {"0.000000000000000000000001", 0, 0, 0, false},
      {"1E-1", 0, 0, 1, false},
      {"100E-2", 0, 1, 0, true},
      {".5", 0, 0, 5, false},
      {"5.", 0, 5, 0, true},
      {"0E99999", 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    datafile::ScaledDecimal scaled;
    ASSERT_TRUE(datafile::scale_decimal(c.text, c.scale, scaled)) << c.text;
    EXPECT_EQ(static_cast<long long>(scaled.truncated), c.truncated) << c.text;
    EXPECT_EQ(scaled.first_dropped, c.first_dropped) << c.text;
    EXPECT_EQ(scaled.is_exact, c.is_exact) << c.text;
    EXPECT_FALSE(scaled.is_too_large) << c.text;
  }
  datafile::ScaledDecimal scaled;
  ASSERT_TRUE(datafile::scale_decimal("-1E40", 0, scaled));
  EXPECT_TRUE(scaled.is_too_large && scaled.is_negative);
  EXPECT_FALSE(datafile::scale_decimal("1E", 0, scaled));
  EXPECT_FALSE(datafile::scale_decimal("$10", 0, scaled));
}

// Sums whose exact value is known: whole numbers of 53 bits times powers of 2
// within a window, summed as 128-bit whole numbers.
TEST(FloatSum, ExactThenOneRounding) {
  support::for_each_round(0xF1, 300, [](uint64_t seed, support::RoundRandom& random) {
    // Every value and every sum but 0 a normal double.
    const int lowest = static_cast<int>(random() % 1800) - 1000;
    datafile::FloatSum sum;
    datafile::start_float_sum(sum, 'D');
    Int128 exact = 0;
    const int count = 1 + static_cast<int>(random() % 60);
    for (int k = 0; k < count; ++k) {
      const int64_t mantissa = static_cast<int64_t>(random() >> 11) * (random() % 2 ? 1 : -1);
      const int shift = static_cast<int>(random() % 60);
      exact += static_cast<Int128>(mantissa) << shift;
      datafile::add_float(sum, std::ldexp(static_cast<double>(mantissa), lowest + shift));
    }
    bool is_beyond = true;
    const double expected = std::ldexp(static_cast<double>(exact), lowest);  // one rounding
    EXPECT_EQ(static_cast<double>(datafile::float_sum_value(sum, is_beyond)), expected) << seed;
    EXPECT_FALSE(is_beyond) << seed;
    return !testing::Test::HasFailure();
  });
}

TEST(FloatSum, CancellingSpecialAndBeyond) {
  struct Case {
    const char* label;
    char type;
    std::vector<long double> values;
    long double expected;
    bool is_beyond;
  } cases[] = {
      {"nothing", 'D', {}, 0, false},
      {"a small value beside two huge ones", 'D', {1e308, 1, -1e308}, 1, false},
      {"past the double and back", 'D', {1.7e308, 1.7e308, -1.7e308}, 1.7e308, false},
      {"the smallest steps", 'F', {0x1p-149L, 0x1p-149L}, 0x1p-148L, false},
      // Their exact sum in a long double, rounded once to the single.
      {"0.1 and 0.2 as singles", 'F', {0.1f, 0.2f}, static_cast<float>(static_cast<long double>(0.1f) + 0.2f), false},
      {"past the single", 'F', {3e38f, 3e38f}, 2.0L * 3e38f, true},
      {"the extended's smallest step", 'E', {0x1p-16445L, -0x1p-16445L, 0x1p-16445L}, 0x1p-16445L, false},
      {"past the extended", 'E', {std::numeric_limits<long double>::max(), std::numeric_limits<long double>::max()},
       infinity, true},
      {"a NaN", 'D', {1, nan_value}, nan_value, false},
      {"an infinity", 'E', {1, -infinity}, -infinity, false},
      {"infinities of both signs", 'F', {infinity, -infinity}, nan_value, false},
  };
  for (const Case& c : cases) {
    datafile::FloatSum sum;
    datafile::start_float_sum(sum, c.type);
    for (long double value : c.values) datafile::add_float(sum, value);
    bool is_beyond = false;
    long double value = datafile::float_sum_value(sum, is_beyond);
    EXPECT_TRUE(same(value, c.expected)) << c.label << ": " << static_cast<double>(value);
    EXPECT_EQ(is_beyond, c.is_beyond) << c.label;
  }
}

TEST(ReadUnsigned64, FormsAndLimits) {
  struct Case {
    const char* text;
    datafile::NumberReading reading;
    uint64_t value;
  } cases[] = {
      {"18446744073709551615", datafile::NumberReading::number, ~uint64_t{0}},
      {"$FFFFFFFFFFFFFFFF", datafile::NumberReading::number, ~uint64_t{0}},
      {" +7", datafile::NumberReading::number, 7},
      {"-0", datafile::NumberReading::number, 0},
      {"18446744073709551616", datafile::NumberReading::out_of_range, 0},
      {"$10000000000000000", datafile::NumberReading::out_of_range, 0},
      {"-1", datafile::NumberReading::out_of_range, 0},
      {"1.5", datafile::NumberReading::not_a_number, 0},
  };
  for (const Case& c : cases) {
    uint64_t value = 99;
    EXPECT_EQ(datafile::read_unsigned64(c.text, value), c.reading) << c.text;
    EXPECT_EQ(value, c.reading == datafile::NumberReading::number ? c.value : 99) << c.text;
  }
}

}  // namespace
