// platform/terminal_keys.h: terminal keys, stdin bytes and colours as the PC knew them.
// Pure tables and decoders, kept apart from the ncurses backend so tests can run
// every case: terminal key codes -> DOS key codes, stream bytes -> key codes,
// DOS colour numbers -> terminal colour numbers.
#pragma once
#include <cstdint>
#include <deque>

namespace platform {

// Turns what the terminal hands over (characters, and keys ncurses decoded) into
// DOS codes, taking an escape sequence ncurses did not know as one key: decoded
// when it is a plain cursor, editing or function key, dropped whole otherwise
// (Alt+key, modified keys, anything unknown). A lone Esc is only known when
// nothing follows it at once: the caller then calls finish().
class TerminalDecoder {
 public:
  void feed(char32_t character, std::deque<uint8_t>& codes);
  // A key ncurses decoded; inside a sequence (Esc then a known key: Alt+key) the
  // whole is dropped.
  void feed_key(int curses_key, std::deque<uint8_t>& codes);
  // Nothing more came at once: a lone Esc is Esc, a cut sequence is dropped.
  void finish(std::deque<uint8_t>& codes);
  // True while a sequence has begun and more of it may follow.
  bool in_sequence() const { return state_ != State::idle; }

 private:
  enum class State { idle, escape, alt_escape, csi, linux_function, ss3 };
  void feed_after_escape(char32_t character, std::deque<uint8_t>& codes);
  void feed_sequence(char32_t character, std::deque<uint8_t>& codes);
  void keep(char32_t character);
  void decode(std::deque<uint8_t>& codes) const;
  State state_ = State::idle;
  bool is_alt_ = false;  // Esc Esc: whatever follows is dropped
  char sequence_[8] = {};  // what followed the Esc; longer ones are no key
  int length_ = 0;
};

// DOS and ANSI colour numbers differ only in that the red and blue bits are
// swapped (DOS 1 is blue, ANSI 1 is red); brightness (bit 3) stays.
int dos_to_terminal_colour(int dos_colour);

// Turns stdin bytes into key codes: line feed is Enter (a CR LF pair is one
// Enter), UTF-8 sequences become their data code page byte (the refusal mark
// when typed_glyph_code has none), other bytes pass as they are: raw control
// bytes stay keys.
class StreamDecoder {
 public:
  void feed(uint8_t byte, std::deque<uint8_t>& codes);
  // End of input: bytes of an unfinished UTF-8 sequence pass as they are, and a
  // last line without its line end gets an Enter (editors and `echo -n` write
  // such files; the line is meant to run).
  void finish(std::deque<uint8_t>& codes);

 private:
  void pass_pending(std::deque<uint8_t>& codes);
  uint8_t pending_[4] = {};
  int pending_count_ = 0;
  int pending_needed_ = 0;
  bool after_cr_ = false;
  bool is_line_open_ = false;  // bytes came since the last line end
};

}  // namespace platform
