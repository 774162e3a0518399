// platform/code_page.h: the code page of the texts stored in data files.
// kova's own screen is code page 437; the bytes of field texts are in the data
// code page that KOVA_CODEPAGE names (437 when it is not set). The tables come
// from the C library's iconv (437 from kova's own table of that page, the same
// characters), built once when the page is chosen. A byte the page leaves
// undefined is exchanged (CSV) as the C1 control of its number, so every byte has
// a text and reads back, and shown (screen, stream output) as U+FFFD, so that no
// stored byte reaches a terminal as a control.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code pages kova knows, and the same as a text for messages ("437, 850, ...").
inline constexpr int known_code_pages[] = {437, 850, 852, 866, 1250, 1251, 1252};
std::string known_code_page_list();

// The page KOVA_CODEPAGE names (437 without it); false when it names no page
// kova knows, problem saying why.
bool data_code_page_from_environment(std::string& problem);

// Chooses the data code page (KOVA_CODEPAGE at the start, SET CODEPAGE later).
// False when kova does not know the page or the C library cannot convert it; the
// page in force then stays.
bool select_data_code_page(int number);
int data_code_page();

// What a stored byte shows as in a known page other than the one in force (one
// text in every page, for the user to pick the page whose letters look right).
char32_t glyph_in_code_page(int number, uint8_t byte);
std::string_view glyph_utf8_in_code_page(int number, uint8_t byte);

// The character a stored byte shows as: U+FFFD for an undefined byte.
char32_t data_glyph(uint8_t byte);
// The byte of a character in the data code page; false when the page has none.
bool unicode_to_data(char32_t character, uint8_t& byte);
// Does the data code page hold a character that is typed as text (not a control)?
bool is_data_character(char32_t character);

// The UTF-8 form of what a stored byte shows as.
std::string_view data_glyph_utf8(uint8_t byte);

// May a key code be typed into a text? Codes 31-126, and the bytes above 127 that
// stand for a character of the data code page (not a C1 control).
bool is_typed_byte(uint8_t code);

// Stored bytes as UTF-8 for exchange (CSV), every byte given back by
// utf8_to_data_text.
std::string data_text_to_utf8(std::string_view bytes);

enum class TextFault { none, invalid_utf8, not_in_code_page };
// UTF-8 as stored bytes. On a fault, refused is the character the page lacks
// (or the first byte of the invalid sequence) and bytes holds what came before.
TextFault utf8_to_data_text(std::string_view utf8, std::string& bytes, char32_t& refused);

// A typed character the page lacks is refused, never stored as another. The key
// decoders queue it (with the key::refused mark in the keys), read_key notes it
// when it passes the mark, and the line or field it was typed into is refused
// with refusal_text.
void queue_refused_character(char32_t character);
void note_refused_character();
bool take_refused_character(char32_t& character);
void forget_refused_character();
// "Character U+011B is not in code page 437", or "Character U+266A cannot be typed"
// for a glyph the page shows for a control code.
std::string refusal_text(char32_t character);

}  // namespace platform
