// records/sort_keys_test.cpp: compare_keys against the encoded keys it stands in
// for. Records are drawn from small pools of awkward stored values (texts with
// zeros inside, length bytes beyond the field, both zeros of a real, the ends of
// every integer range), so that equal fields are common and every segment is
// compared on its edge cases; the sign must be memcmp's of the encoded keys.
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "datafile/data_fixture.h"
#include "records/records_fixture.h"
#include "records/engines/sort_keys.h"

namespace {

using datafile::FieldSpec;

// T S6 (five characters), I, W, L, R, B, C: 22 bytes a record.
const std::vector<FieldSpec> k_fields = {{"T", 'S', 6}, {"I", 'I', 2}, {"W", 'W', 2}, {"L", 'L', 4},
                                         {"R", 'R', 6}, {"B", 'B', 1}, {"C", 'C', 1}};
constexpr int record_length = 22;

class SortKeys : public fixture::DataTest {};

// A record of pool values, field by field.
std::vector<uint8_t> random_record(std::mt19937& random) {
  std::vector<uint8_t> record(record_length);
  auto pick = [&](auto const& pool) { return pool[random() % std::size(pool)]; };
  const uint8_t lengths[] = {0, 1, 2, 3, 5, 6, 7, 255};
  const uint8_t characters[] = {0, 'A', 'B', 'a'};
  record[0] = pick(lengths);
  for (int i = 1; i < 6; ++i) record[i] = pick(characters);
  const uint16_t words[] = {0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF};
  datafile::put_u16(&record[6], pick(words));
  datafile::put_u16(&record[8], pick(words));
  const int32_t longs[] = {0, 1, -1, INT32_MIN, INT32_MAX};
  datafile::put_i32(&record[10], pick(longs));
  const double reals[] = {0.0, -0.0, 1.5, -1.5, 1e-30, -3, 1e30};
  if (random() % 8 == 0) {
    std::memset(&record[14], 0xA5, 6);  // exponent 0: zero, whatever the rest holds
    record[14] = 0;
  } else {
    EXPECT_TRUE(datafile::encode_number('R', pick(reals), &record[14]));
  }
  const uint8_t bytes[] = {0, 1, 127, 128, 255};
  record[20] = pick(bytes);
  record[21] = pick(bytes);
  return record;
}

int sign(int value) { return (value > 0) - (value < 0); }

TEST_F(SortKeys, ComparingInPlaceAgreesWithTheEncodedKeys) {
  records_fixture::write_data_file(dir, "K", k_fields, {});
  ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("K.DAT"), dir.file("K.str")));
  ASSERT_EQ(support::file_in_use().table.record_length, record_length);
  std::mt19937 random(7);
  for (const char* text : {"T", "I", "W", "L", "R", "B", "C", "T/D", "R/D", "I/D,T", "L,R/D,W", "C,B/D,T,I"}) {
    records::KeyList keys;
    ASSERT_TRUE(records::parse_keys(support::file_in_use().table, text, true, keys)) << text;
    int orders[3] = {};
    for (int n = 0; n < 3000; ++n) {
      std::vector<uint8_t> a = random_record(random), b = random_record(random);
      if (n % 4 == 0) b = a;  // the same key on both sides, whatever is drawn
      if (n % 4 == 1) std::memcpy(b.data(), a.data(), 14);  // T, I, W, L alike
      uint8_t key_a[records::max_key_width], key_b[records::max_key_width];
      records::encode_key(keys, a.data(), key_a);
      records::encode_key(keys, b.data(), key_b);
      const int expected = sign(std::memcmp(key_a, key_b, keys.width));
      ASSERT_EQ(records::compare_keys(keys, a.data(), b.data()), expected) << text << " pair " << n;
      ++orders[expected + 1];
    }
    // Each outcome came up often: the pools are not too wide to make ties.
    for (int count : orders) EXPECT_GT(count, 100) << text;
  }
}

// The new letters: values in ascending order (a group of equal ones between
// "|"), each field a structure of its own; both the encoded key and the
// comparison in place give that order, descending its reverse.
TEST_F(SortKeys, TheNewLettersInTheirOrder) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double infinity = std::numeric_limits<long double>::infinity();
  struct Case {
    char type;
    std::vector<std::vector<std::string>> ascending;  // groups of equal values
  } cases[] = {
      {'T', {{"-128"}, {"-1"}, {"0"}, {"1"}, {"127"}}},
      {'U', {{"0"}, {"1"}, {"2147483648"}, {"4294967295"}}},
      {'J', {{"-9223372036854775808"}, {"-1"}, {"0"}, {"9007199254740992"}, {"9007199254740993"}, {"9223372036854775807"}}},
      {'K', {{"-9223372036854775808"}, {"-2"}, {"0"}, {"9223372036854775807"}}},
      {'Q', {{"0"}, {"9223372036854775807"}, {"9223372036854775808"}, {"18446744073709551615"}}},
      {'Y', {{"-922337203685477.5808"}, {"-0.0001"}, {"0"}, {"0.0001"}, {"922337203685477.5807"}}},
      {'F', {{"-Inf"}, {"-3.4028235E38"}, {"-1"}, {"-1.4E-45"}, {"0", "-0"}, {"1.4E-45"}, {"0.1"}, {"1"}, {"Inf"}, {"NaN"}}},
      {'D', {{"-Inf"}, {"-1E308"}, {"-4.9E-324"}, {"-0", "0"}, {"4.9E-324"}, {"0.1"}, {"1E308"}, {"Inf"}, {"NaN"}}},
      {'E', {{"-Inf"}, {"-1E4000"}, {"-1"}, {"0", "-0"}, {"3.6E-4951"}, {"0.1"}, {"1"}, {"1E4000"}, {"Inf"}, {"NaN"}}},
  };
  for (const Case& c : cases) {
    records_fixture::write_data_file(dir, "N", {{"N", c.type, datafile::type_size(c.type)}}, {});
    ASSERT_TRUE(datafile::open_data_file(support::file_in_use(), dir.file("N.DAT"), dir.file("N.str")));
    // The stored values, with the rank of their group.
    std::vector<std::pair<std::vector<uint8_t>, int>> values;
    for (size_t rank = 0; rank < c.ascending.size(); ++rank) {
      for (const std::string& text : c.ascending[rank]) {
        std::vector<uint8_t> bytes(16);
        if (text == "NaN" || text == "Inf" || text == "-Inf") {
          long double special = text == "NaN" ? nan : text == "Inf" ? infinity : -infinity;
          ASSERT_TRUE(datafile::store_value(c.type, datafile::real_number(special), bytes.data())) << text;
        } else {
          ASSERT_EQ(datafile::read_field_number(c.type, text, bytes.data()), datafile::NumberReading::number) << text;
        }
        values.emplace_back(bytes, static_cast<int>(rank));
      }
    }
    for (const char* order : {"N", "N/D"}) {
      records::KeyList keys;
      ASSERT_TRUE(records::parse_keys(support::file_in_use().table, order, true, keys));
      const int direction = order[1] == '/' ? -1 : 1;
      for (const auto& [a, rank_a] : values) {
        for (const auto& [b, rank_b] : values) {
          uint8_t key_a[records::max_key_width], key_b[records::max_key_width];
          records::encode_key(keys, a.data(), key_a);
          records::encode_key(keys, b.data(), key_b);
          const int expected = sign(rank_a - rank_b) * direction;
          EXPECT_EQ(sign(std::memcmp(key_a, key_b, keys.width)), expected) << c.type << " " << order << " ranks " << rank_a << " " << rank_b;
          EXPECT_EQ(records::compare_keys(keys, a.data(), b.data()), expected) << c.type << " " << order;
        }
      }
    }
    datafile::close_quietly(support::file_in_use());
  }
}

}  // namespace
