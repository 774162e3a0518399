// platform/terminal_keys.h: terminal keys, stdin bytes and colours as the PC knew them.
// Pure tables and decoders, kept apart from the ncurses backend so tests can run
// every case: terminal key codes -> DOS key codes, stream bytes -> key codes,
// DOS colour numbers -> terminal colour numbers.
#pragma once
#include <cstdint>
#include <deque>

namespace platform {

// Queues the DOS codes of an ncurses function key (KEY_F(1) -> 0,59 ...).
// Keys without a DOS form queue nothing.
void terminal_key_to_dos(int curses_key, std::deque<uint8_t>& codes);

// Queues the DOS code of a typed character: control characters as themselves
// (DEL as Backspace, line feed as Enter), Unicode as its CP437 byte, nothing when
// it has no CP437 form.
void character_to_dos(char32_t character, std::deque<uint8_t>& codes);

// DOS and ANSI colour numbers differ only in that the red and blue bits are
// swapped (DOS 1 is blue, ANSI 1 is red); brightness (bit 3) stays.
int dos_to_terminal_colour(int dos_colour);

// Turns stdin bytes into key codes: line feed is Enter (a CR LF pair is one
// Enter), UTF-8 sequences become their CP437 byte, other bytes pass as they are.
class StreamDecoder {
 public:
  void feed(uint8_t byte, std::deque<uint8_t>& codes);
  // End of input: bytes of an unfinished UTF-8 sequence pass as they are.
  void finish(std::deque<uint8_t>& codes);

 private:
  uint8_t pending_[4] = {};
  int pending_count_ = 0;
  int pending_needed_ = 0;
  bool after_cr_ = false;
};

}  // namespace platform
