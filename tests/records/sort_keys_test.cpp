// records/sort_keys_test.cpp: compare_keys against the encoded keys it stands in
// for. Records are drawn from small pools of awkward stored values (texts with
// zeros inside, length bytes beyond the field, both zeros of a real, the ends of
// every integer range), so that equal fields are common and every segment is
// compared on its edge cases; the sign must be memcmp's of the encoded keys.
#include <cstring>
#include <iterator>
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

}  // namespace
