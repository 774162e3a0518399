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

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);

// The UTF-8 text of a CP437 byte string.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace platform
