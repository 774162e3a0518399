// records/engines/sort_keys.cpp: parsing the ON list and encoding keys for byte comparison.
// Every key field becomes a fixed-width big-endian segment: unsigned integers as
// they are, signed ones with the sign bit flipped, reals as the ordered bit pattern
// of their exact double value (F as a single's, E as its canonical 80 bits; both
// zeros one pattern, every NaN one pattern after the infinity), strings as their characters zero-padded to size - 1
// followed by the length (a shorter text that is a prefix of a longer one then
// comes first, as a character-code comparison wants), raw bytes as they are (the
// order of their hexadecimal digits). A descending segment is the
// ascending one with every bit inverted.
#include "records/engines/sort_keys.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "records/input/conventions.h"

namespace records {
namespace {

int segment_width(const datafile::FieldDescriptor& field) {
  switch (field.type) {
    case 'I': case 'W': return 2;
    case 'L': return 4;
    case 'R': return 8;
    case 'S': case 'X': return field.size;
    default: return datafile::type_size(field.type);  // B C, and the new letters their own size
  }
}

void put_big_endian(uint8_t* out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

// The ordered pattern of a double: positive values with the sign bit set, negative
// ones with every bit inverted, so that unsigned order is numeric order.
uint64_t ordered_bits(double value) {
  if (value == 0) value = 0;  // one pattern for both zeros
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The ordered pattern of a single, as of a double; every NaN one pattern, after
// the infinity.
uint32_t ordered_bits(float value) {
  if (value == 0) value = 0;
  if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
  uint32_t bits = std::bit_cast<uint32_t>(value);
  return (bits >> 31) ? ~bits : bits | (uint32_t{1} << 31);
}

// The extended as its canonical encoding, ordered the same way: 16 bits of sign
// and exponent, then the significand.
void put_ordered_extended(uint8_t* out, long double value) {
  if (value == 0) value = 0;
  uint8_t canonical[10];
  datafile::extended_encode(value, canonical);
  uint64_t significand = datafile::get_u64(canonical);
  uint16_t top = datafile::get_u16(canonical + 8);
  if (top >> 15) {
    significand = ~significand;
    top = static_cast<uint16_t>(~top);
  } else {
    top |= 0x8000;
  }
  put_big_endian(out, top, 2);
  put_big_endian(out + 2, significand, 8);
}

// A whole number of size bytes as its bytes compare: unsigned as it is, signed
// with the sign bit turned over.
void put_ordered_whole(uint8_t* out, const uint8_t* stored, int size, bool is_signed) {
  uint64_t bits = 0;
  for (int i = size - 1; i >= 0; --i) bits = bits << 8 | stored[i];
  if (is_signed) bits ^= uint64_t{1} << (8 * size - 1);
  put_big_endian(out, bits, size);
}

void encode_segment(const datafile::FieldDescriptor& field, const uint8_t* stored, uint8_t* out) {
  switch (field.type) {
    case 'T': case 'U': case 'J': case 'Q': case 'K': case 'Y':
      put_ordered_whole(out, stored, datafile::type_size(field.type), !datafile::is_unsigned_type(field.type));
      return;
    case 'F': put_big_endian(out, ordered_bits(datafile::single_decode(stored)), 4); return;
    case 'D': {
      double value = datafile::double_decode(stored);
      put_big_endian(out, ordered_bits(std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value), 8);
      return;
    }
    case 'E': put_ordered_extended(out, datafile::extended_decode(stored)); return;
    case 'W': put_big_endian(out, datafile::get_u16(stored), 2); return;
    case 'I': put_big_endian(out, datafile::get_u16(stored) ^ 0x8000u, 2); return;
    case 'L': put_big_endian(out, static_cast<uint32_t>(datafile::get_i32(stored)) ^ 0x80000000u, 4); return;
    case 'R': put_big_endian(out, ordered_bits(datafile::real48_decode(stored)), 8); return;
    case 'S': {
      // A length byte beyond the field counts as the whole field, as stored_text reads it.
      std::string_view text = datafile::stored_text('S', field.size, stored);
      std::memset(out, 0, field.size);
      std::memcpy(out, text.data(), text.size());
      out[field.size - 1] = static_cast<uint8_t>(text.size());
      return;
    }
    case 'X': std::memcpy(out, stored, field.size); return;  // as its digits compare
    default: out[0] = stored[0]; return;  // B C
  }
}

template <typename T>
int three_way(T a, T b) {
  return (a > b) - (a < b);
}

// Reals by value, both zeros equal, every NaN equal and after everything else.
template <typename T>
int three_way_real(T a, T b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
  return three_way(a, b);
}

// Two segments compared as their encoded bytes compare. Texts: of equal first
// characters the shorter comes first, as its zero padding or, when the longer one
// goes on with zeros, its length byte puts it; reals by value, both zeros equal.
int compare_segment(const datafile::FieldDescriptor& field, const uint8_t* a, const uint8_t* b) {
  switch (field.type) {
    case 'W': return three_way(datafile::get_u16(a), datafile::get_u16(b));
    case 'I': return three_way(static_cast<int16_t>(datafile::get_u16(a)), static_cast<int16_t>(datafile::get_u16(b)));
    case 'L': return three_way(datafile::get_i32(a), datafile::get_i32(b));
    case 'R': return three_way(datafile::real48_decode(a), datafile::real48_decode(b));
    case 'T': return three_way(static_cast<int8_t>(a[0]), static_cast<int8_t>(b[0]));
    case 'U': return three_way(datafile::get_u32(a), datafile::get_u32(b));
    case 'J': case 'K': case 'Y': return three_way(datafile::get_i64(a), datafile::get_i64(b));
    case 'Q': return three_way(datafile::get_u64(a), datafile::get_u64(b));
    case 'F': return three_way_real(datafile::single_decode(a), datafile::single_decode(b));
    case 'D': return three_way_real(datafile::double_decode(a), datafile::double_decode(b));
    case 'E': return three_way_real(datafile::extended_decode(a), datafile::extended_decode(b));
    case 'S': return datafile::stored_text('S', field.size, a).compare(datafile::stored_text('S', field.size, b));
    case 'X': return three_way(std::memcmp(a, b, field.size), 0);
    default: return three_way(a[0], b[0]);  // B C
  }
}

bool is_separator(char c) { return c == ',' || c == ';'; }

bool add_key(std::string_view item, bool allows_descending, KeyList& keys) {
  size_t slash = item.find('/');
  std::string_view name = item.substr(0, slash);
  int position = 0;
  if (name.empty()) {
    fail(cat("Sintax error..( see ", item, "..."));
    return false;
  }
  if (!keys.table->find(name, position)) {
    fail(cat("Invalid field name..( see ", name, "..."));
    return false;
  }
  bool is_descending = slash != std::string_view::npos;
  if (is_descending && (!allows_descending || item.substr(slash) != "/D")) {
    fail(cat("Sintax error..( see ", item, "..."));
    return false;
  }
  for (int k = 0; k < keys.count; ++k)
    if (keys.keys[k].field == position) return true;
  SortKey& key = keys.keys[keys.count++];
  key.field = position;
  key.is_descending = is_descending;
  key.width = segment_width(keys.table->field(position));
  keys.width += key.width;
  return true;
}

}  // namespace

bool parse_keys(const datafile::FieldTable& table, std::string_view text, bool allows_descending, KeyList& keys) {
  keys = KeyList{};
  keys.table = &table;
  if (text.empty()) {
    fail("Key field expected....");
    return false;
  }
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (!add_key(text.substr(at, end - at), allows_descending, keys)) return false;
    at = end + 1;
  }
  return true;
}

KeyList field_key(const datafile::FieldTable& table, int field) {
  KeyList keys;
  keys.table = &table;
  keys.count = 1;
  keys.keys[0].field = field;
  keys.keys[0].width = segment_width(table.field(field));
  keys.width = keys.keys[0].width;
  return keys;
}

void encode_key(const KeyList& keys, const uint8_t* record, uint8_t* key) {
  for (int k = 0; k < keys.count; ++k) {
    const SortKey& sort_key = keys.keys[k];
    const datafile::FieldDescriptor& field = keys.table->field(sort_key.field);
    encode_segment(field, record + field.offset, key);
    if (sort_key.is_descending)
      for (int i = 0; i < sort_key.width; ++i) key[i] = static_cast<uint8_t>(~key[i]);
    key += sort_key.width;
  }
}

int compare_keys(const KeyList& keys, const uint8_t* a, const uint8_t* b) {
  for (int k = 0; k < keys.count; ++k) {
    const SortKey& sort_key = keys.keys[k];
    const datafile::FieldDescriptor& field = keys.table->field(sort_key.field);
    int by_field = compare_segment(field, a + field.offset, b + field.offset);
    if (by_field != 0) return (by_field < 0) != sort_key.is_descending ? -1 : 1;
  }
  return 0;
}

}  // namespace records
