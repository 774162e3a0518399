// datafile/descriptor.cpp: the 22-byte field descriptor, the type letters and the
// stored forms of the values: little-endian integers, numbers and strings.
// Every byte order decision of the system is made here (and for the 6-byte real in
// datafile/numbers.cpp), explicitly, byte by byte.
#include "datafile/descriptor.h"

#include <cmath>

namespace datafile {

void decode_descriptor(const uint8_t* bytes, FieldDescriptor& descriptor) {
  int name_length = bytes[0] > 15 ? 15 : bytes[0];
  descriptor.name.assign(std::string_view(reinterpret_cast<const char*>(bytes + 1), name_length));
  // An empty type text holds no letter, whatever byte 17 says.
  descriptor.type = bytes[16] >= 1 ? static_cast<char>(bytes[17]) : ' ';
  descriptor.size = bytes[18];
  descriptor.offset = bytes[19];
  descriptor.reserved[0] = bytes[20];
  descriptor.reserved[1] = bytes[21];
}

void encode_descriptor(const FieldDescriptor& descriptor, uint8_t* bytes) {
  for (int i = 0; i < descriptor_size; ++i) bytes[i] = 0;
  bytes[0] = static_cast<uint8_t>(descriptor.name.length());
  for (int i = 1; i <= descriptor.name.length(); ++i)
    bytes[i] = static_cast<uint8_t>(descriptor.name[i]);
  bytes[16] = 1;
  bytes[17] = static_cast<uint8_t>(descriptor.type);
  bytes[18] = descriptor.size;
  bytes[19] = descriptor.offset;
  bytes[20] = descriptor.reserved[0];
  bytes[21] = descriptor.reserved[1];
}

int type_size(char type) {
  switch (type) {
    case 'B': case 'C': case 'T': return 1;
    case 'I': case 'W': return 2;
    case 'L': case 'U': case 'F': return 4;
    case 'R': return 6;
    case 'J': case 'Q': case 'K': case 'Y': case 'D': return 8;
    case 'E': return 10;
    case 'S': case 'X': return 0;
    default: return -1;
  }
}

bool is_size_allowed(char type, int size) {
  int fixed = type_size(type);
  if (fixed != 0) return fixed > 0 && size == fixed;
  return size >= (type == 'S' ? 2 : 1) && size <= 255;
}

bool is_numeric_type(char type) { return type_size(type) > 0 && type != 'C'; }

bool is_text_type(char type) { return type == 'C' || type == 'S'; }

bool is_whole_type(char type) {
  return is_numeric_type(type) && type != 'R' && type != 'Y' && type != 'F' && type != 'D' && type != 'E';
}

bool is_unsigned_type(char type) { return type == 'B' || type == 'W' || type == 'U' || type == 'Q'; }

bool is_raw_type(char type) { return type == 'X'; }

bool reads_as_text(char type) { return is_text_type(type) || is_raw_type(type); }

void write_hex_digits(const uint8_t* bytes, int size, char* out) {
  constexpr char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < size; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
}

std::string hex_digits(const uint8_t* bytes, int size) {
  std::string digits(2 * static_cast<size_t>(size), '0');
  write_hex_digits(bytes, size, digits.data());
  return digits;
}

bool read_hex_digits(std::string_view text, uint8_t* bytes, int size) {
  if (text.size() != 2 * static_cast<size_t>(size)) return false;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (char c : text)
    if (digit(c) < 0) return false;
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
  return true;
}

void put_u16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

void put_i32(uint8_t* bytes, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void put_u64(uint8_t* bytes, uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

Str decode_text(char type, uint8_t size, const uint8_t* bytes) {
  if (!is_raw_type(type)) return Str(stored_text(type, size, bytes));
  return Str(hex_digits(bytes, size));
}

bool encode_number(char type, double value, uint8_t* bytes) {
  if (type == 'R') {
    uint8_t stored[6];
    if (!real48_encode(value, stored)) return false;
    for (int i = 0; i < 6; ++i) bytes[i] = stored[i];
    return true;
  }
  if (std::isnan(value)) return false;
  double whole = std::round(value);
  switch (type) {
    case 'B':
      if (whole < 0 || whole > 255) return false;
      bytes[0] = static_cast<uint8_t>(whole);
      return true;
    case 'I':
      if (whole < -32768 || whole > 32767) return false;
      put_u16(bytes, static_cast<uint16_t>(static_cast<int16_t>(whole)));
      return true;
    case 'W':
      if (whole < 0 || whole > 65535) return false;
      put_u16(bytes, static_cast<uint16_t>(whole));
      return true;
    case 'L':
      if (whole < -2147483648.0 || whole > 2147483647.0) return false;
      put_i32(bytes, static_cast<int32_t>(whole));
      return true;
    default:
      return is_numeric_type(type) && store_value(type, real_number(value), bytes);
  }
}

void encode_text(char type, uint8_t size, std::string_view text, uint8_t* bytes) {
  if (size == 0) return;
  if (type == 'C') {
    bytes[0] = text.empty() ? ' ' : static_cast<uint8_t>(text[0]);
    return;
  }
  size_t length = text.size() < size_t{size} - 1 ? text.size() : size_t{size} - 1;
  bytes[0] = static_cast<uint8_t>(length);
  for (int i = 1; i < size; ++i)
    bytes[i] = static_cast<size_t>(i) <= length ? static_cast<uint8_t>(text[i - 1]) : ' ';
}

std::string structure_file_bytes(std::span<const FieldSpec> fields) {
  std::string bytes;
  int offset = 0;
  for (const FieldSpec& field : fields) {
    FieldDescriptor descriptor;
    descriptor.name = field.name;
    descriptor.type = field.type;
    descriptor.size = static_cast<uint8_t>(field.size);
    descriptor.offset = static_cast<uint8_t>(offset);
    uint8_t encoded[descriptor_size];
    encode_descriptor(descriptor, encoded);
    bytes.append(reinterpret_cast<const char*>(encoded), sizeof encoded);
    offset += field.size;
  }
  return bytes;
}

}  // namespace datafile
