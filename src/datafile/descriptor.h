// datafile/descriptor.h: the 22-byte field descriptor and the stored forms of the
// seven field types, each encoded and decoded here and nowhere else.
// Multi-byte numbers are little-endian; the real is the 6-byte Pascal real.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace datafile {

constexpr int descriptor_size = 22;

// Type letters: B byte, C character, I integer, W word, L long integer,
// R 6-byte real, S string (length byte + characters).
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

// The size the type letter fixes (S: 0, the descriptor decides; unknown: -1).
int type_size(char type);
bool is_numeric_type(char type);  // B I W L R
bool is_text_type(char type);     // C S

// Little-endian integers.
uint16_t get_u16(const uint8_t* bytes);
int16_t get_i16(const uint8_t* bytes);
int32_t get_i32(const uint8_t* bytes);
void put_u16(uint8_t* bytes, uint16_t value);
void put_i32(uint8_t* bytes, int32_t value);

// The 6-byte real: exact decoding; encoding rounds to nearest and gives 0 below
// the smallest value. A value beyond the format's range is refused (false).
double real48_decode(const uint8_t* bytes);
bool real48_encode(double value, uint8_t* bytes);

// The number stored in a numeric field (B I W L R) starting at bytes.
double decode_number(char type, const uint8_t* bytes);
// The text stored in a C (one character) or S (length byte, then size-1 bytes) field.
Str decode_text(char type, uint8_t size, const uint8_t* bytes);

// Stores a number into a numeric field of that type. Integer types take the value
// rounded to the nearest whole number (halves away from 0). False, and nothing
// written, when it is outside the type's range (B 0..255, I -32768..32767,
// W 0..65535, L 32-bit signed, R the 6-byte real's range).
bool encode_number(char type, double value, uint8_t* bytes);
// Stores a text into a C or S field of size bytes, cut to fit (S: size-1 characters;
// the bytes after the text are blanks).
void encode_text(char type, uint8_t size, std::string_view text, uint8_t* bytes);

}  // namespace datafile
