// platform/cp437.h: code page 437 <-> Unicode, the one table of the system.
// Every text of kova is a CP437 byte string; only the terminal and the UTF-8
// outputs (stream mode, the checkers) translate, and they all use this table.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point shown for a CP437 byte (control bytes as their PC glyphs).
char32_t cp437_to_unicode(uint8_t byte);

// CP437 byte for a code point; 0 when the code point has no CP437 form.
uint8_t unicode_to_cp437(char32_t code_point);

// The UTF-8 bytes of a CP437 byte's glyph (from a table built once).
std::string_view cp437_glyph_utf8(uint8_t byte);

// The UTF-8 form of one code point into out (room for 4); returns its length.
constexpr int encode_utf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);
// Reads one UTF-8 character at `at`, moving past it; false on an invalid sequence
// (overlong, surrogate, past U+10FFFF or cut short; at then stays).
bool next_utf8(std::string_view text, size_t& at, char32_t& character);

// The UTF-8 text of a CP437 byte string.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace platform
