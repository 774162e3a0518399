// platform/terminal_keys_test_hooks.h: the decoders' single steps, which only the
// decoders call, for the tests that run every case of their tables.
#pragma once
#include <cstdint>
#include <deque>

namespace platform {

// Queues the DOS codes of an ncurses function key (KEY_F(1) -> 0,59 ...).
// Keys without a DOS form queue nothing.
void terminal_key_to_dos(int curses_key, std::deque<uint8_t>& codes);

// The data code page byte of a typed or pasted non-ASCII character, or 0 when it
// has none usable: no form in the page, or a control code (the CP437 glyphs of the
// control codes: a pasted ♪ must not be Enter, nor ← Esc).
uint8_t typed_glyph_code(char32_t character);

// Queues the DOS code of a typed character: control characters as themselves
// (DEL as Backspace, line feed as Enter, NUL nothing), Unicode as its data code
// page byte; when typed_glyph_code has none, the refusal mark (0, key::refused).
void character_to_dos(char32_t character, std::deque<uint8_t>& codes);

}  // namespace platform
