// datafile/descriptor.h: the 22-byte field descriptor, the type letters and the
// stored forms of the values, each encoded and decoded here and nowhere else.
// Multi-byte numbers are little-endian; the reals (the 6-byte Pascal real, the IEEE
// single and double, the x87 extended) have their codecs in datafile/numbers.h.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "datafile/numbers.h"
#include "platform/text.h"

namespace datafile {

constexpr int descriptor_size = 22;

// Type letters: B byte, C character, I integer, W word, L long integer,
// R 6-byte real, S string (length byte + characters); and the types of today's
// Pascal: T ShortInt, U LongWord, J Int64, Q QWord, K Comp (whole numbers), Y
// Currency (a count of 1/10000), F Single, D Double, E Extended.
struct FieldDescriptor {
  Text<15> name;            // bytes 0-15: length and name characters
  char type = ' ';          // byte 17 (byte 16 is the type text's length, 1)
  uint8_t size = 0;         // byte 18: size in the record
  uint8_t offset = 0;       // byte 19: 0-based offset in the record
  uint8_t reserved[2] = {}; // bytes 20-21: carried along unchanged
};

void decode_descriptor(const uint8_t* bytes, FieldDescriptor& descriptor);
// A field as a new structure lists it.
struct FieldSpec {
  std::string_view name;
  char type;
  int size;
};
// The bytes of a structure file holding these fields, offsets back to back (for
// the programs that write example, benchmark and test data).
std::string structure_file_bytes(std::span<const FieldSpec> fields);
void encode_descriptor(const FieldDescriptor& descriptor, uint8_t* bytes);

// The size the type letter fixes (S, X: 0, the descriptor decides; unknown: -1).
int type_size(char type);
// Does the type allow a field of size bytes? Its fixed size; S 2-255, X 1-255.
bool is_size_allowed(char type, int size);
bool is_numeric_type(char type);  // B I W L R, T U J Q K Y F D E
bool is_text_type(char type);     // C S
// Whole numbers (B I W L T U J Q K); every other numeric type holds fractions.
bool is_whole_type(char type);
bool is_unsigned_type(char type);  // B W U Q: no value below 0
// X: raw bytes that no other type interprets, the padding an aligned Pascal record
// leaves between its fields (GAP1, GAP2 ...). Such a field is shown, compared and
// exchanged as its hexadecimal digits, two upper-case ones a byte in stored order,
// and copied byte for byte.
bool is_raw_type(char type);
// Do terms and FOR conditions read a field of the type as a text (C, S, and X as
// its digits)?
bool reads_as_text(char type);
// The 2 * size hexadecimal digits of bytes, written to out, or as a text.
void write_hex_digits(const uint8_t* bytes, int size, char* out);
std::string hex_digits(const uint8_t* bytes, int size);
// The bytes text holds as exactly 2 * size hexadecimal digits (either case);
// false, and nothing written, for any other text.
bool read_hex_digits(std::string_view text, uint8_t* bytes, int size);
// The letters as the structure form and the help list them.
inline constexpr std::string_view type_letters = "B C I L R S W T U J Q K Y F D E X";

// Little-endian integers. The readers are inline: a condition reads a field of
// every record of the file.
inline uint16_t get_u16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
inline int16_t get_i16(const uint8_t* bytes) { return static_cast<int16_t>(get_u16(bytes)); }
inline int32_t get_i32(const uint8_t* bytes) {
  uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                   (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}
inline uint32_t get_u32(const uint8_t* bytes) { return static_cast<uint32_t>(get_i32(bytes)); }
inline uint64_t get_u64(const uint8_t* bytes) {
  return uint64_t{get_u32(bytes)} | uint64_t{get_u32(bytes + 4)} << 32;
}
inline int64_t get_i64(const uint8_t* bytes) { return static_cast<int64_t>(get_u64(bytes)); }
void put_u16(uint8_t* bytes, uint16_t value);
void put_i32(uint8_t* bytes, int32_t value);
void put_u64(uint8_t* bytes, uint64_t value);

// The number stored in a numeric field of the old letters (B I W L R) starting at
// bytes, exactly; the other letters' values as the nearest double, for the paths
// that show or compare old fields only (an exact value of every letter:
// decode_value in datafile/numbers.h).
inline double decode_number(char type, const uint8_t* bytes) {
  switch (type) {
    case 'B': return bytes[0];
    case 'I': return get_i16(bytes);
    case 'W': return get_u16(bytes);
    case 'L': return get_i32(bytes);
    case 'R': return real48_decode(bytes);
    default: return nearest_double(type, bytes);
  }
}
// The text stored in a C (one character) or S (length byte, then size-1 bytes)
// field, read where it lies; decode_text copies it.
inline std::string_view stored_text(char type, uint8_t size, const uint8_t* bytes) {
  const char* characters = reinterpret_cast<const char*>(bytes);
  if (type == 'C') return std::string_view(characters, size >= 1 ? 1 : 0);
  if (type != 'S' || size == 0) return {};
  // A length byte beyond the field would read the next field's bytes: cut it.
  int length = bytes[0] < size ? bytes[0] : size - 1;
  return std::string_view(characters + 1, length);
}
// A C or S field's text, or an X field's digits (as many as a Str holds).
Str decode_text(char type, uint8_t size, const uint8_t* bytes);

// Stores a number into a numeric field of that type. Integer types take the value
// rounded to the nearest whole number (halves away from 0). False, and nothing
// written, when it is outside the type's range (B 0..255, I -32768..32767,
// W 0..65535, L 32-bit signed, R the 6-byte real's range; the other letters as
// store_value in datafile/numbers.h keeps them).
bool encode_number(char type, double value, uint8_t* bytes);
// Stores a text into a C or S field of size bytes, cut to fit (S: size-1 characters;
// the bytes after the text are blanks).
void encode_text(char type, uint8_t size, std::string_view text, uint8_t* bytes);

}  // namespace datafile
