// platform/terminal_keys.cpp: the key and colour tables of the terminal backend.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/terminal_keys.h"

#include <ncurses.h>

#include <string_view>

#include "platform/cp437.h"

namespace platform {
namespace {

struct KeyMapping {
  int curses_key;
  uint8_t dos_code;  // second code after the 0 prefix; 0 = a plain code below
  uint8_t plain_code;
};

// ncurses key -> DOS key. Backspace and Enter come as plain codes.
constexpr KeyMapping key_table[] = {
    {KEY_F(1), 59, 0},   {KEY_F(2), 60, 0},   {KEY_F(3), 61, 0},  {KEY_F(4), 62, 0},
    {KEY_F(5), 63, 0},   {KEY_F(6), 64, 0},   {KEY_F(7), 65, 0},  {KEY_F(8), 66, 0},
    {KEY_F(9), 67, 0},   {KEY_F(10), 68, 0},  {KEY_HOME, 71, 0},  {KEY_UP, 72, 0},
    {KEY_PPAGE, 73, 0},  {KEY_LEFT, 75, 0},   {KEY_RIGHT, 77, 0}, {KEY_END, 79, 0},
    {KEY_DOWN, 80, 0},   {KEY_NPAGE, 81, 0},  {KEY_IC, 82, 0},    {KEY_DC, 83, 0},
    {KEY_BACKSPACE, 0, 8}, {KEY_ENTER, 0, 13},
};

}  // namespace

void terminal_key_to_dos(int curses_key, std::deque<uint8_t>& codes) {
  for (const KeyMapping& mapping : key_table) {
    if (mapping.curses_key != curses_key) continue;
    if (mapping.dos_code != 0) {
      codes.push_back(0);
      codes.push_back(mapping.dos_code);
    } else {
      codes.push_back(mapping.plain_code);
    }
    return;
  }
}

uint8_t typed_glyph_code(char32_t character) {
  uint8_t byte = unicode_to_cp437(character);
  return byte < 32 ? 0 : byte;
}

void character_to_dos(char32_t character, std::deque<uint8_t>& codes) {
  if (character == 0) return;  // Ctrl-Space: a 0 would swallow the next key as a scan code
  if (character == 127) {
    codes.push_back(8);
  } else if (character == '\n') {
    codes.push_back(13);
  } else if (character < 128) {
    codes.push_back(static_cast<uint8_t>(character));
  } else if (uint8_t byte = typed_glyph_code(character); byte != 0) {
    codes.push_back(byte);
  }
}

// {================ escape sequences ncurses left undecoded ================}

namespace {

void push_extended(std::deque<uint8_t>& codes, uint8_t second) {
  codes.push_back(0);
  codes.push_back(second);
}

// The scan code of a final letter shared by CSI and SS3 (cursor keys, Home, End).
uint8_t cursor_letter_code(char32_t letter) {
  switch (letter) {
    case 'A': return 72;
    case 'B': return 80;
    case 'C': return 77;
    case 'D': return 75;
    case 'H': return 71;
    case 'F': return 79;
    default: return 0;
  }
}

// The scan code of CSI n ~ (VT220 editing keys and function keys).
uint8_t tilde_code(int number) {
  switch (number) {
    case 1: case 7: return 71;   // Home
    case 2: return 82;           // Ins
    case 3: return 83;           // Del
    case 4: case 8: return 79;   // End
    case 5: return 73;           // PgUp
    case 6: return 81;           // PgDn
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(59 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(64 + number - 17);
    default: return 0;
  }
}

}  // namespace

void TerminalDecoder::feed(char32_t character, std::deque<uint8_t>& codes) {
  if (state_ == State::idle) {
    if (character != 27) {
      character_to_dos(character, codes);
      return;
    }
    state_ = State::escape;
    is_alt_ = false;
    parameter_count_ = 0;
    parameters_cut_ = false;
  } else if (state_ == State::escape || state_ == State::alt_escape) {
    feed_after_escape(character, codes);
  } else if (character < 0x20) {  // a control character cuts a sequence: it is dropped
    state_ = State::idle;
    feed(character, codes);
  } else {
    feed_sequence(character, codes);
  }
}

// The character right after Esc (or after Esc Esc).
void TerminalDecoder::feed_after_escape(char32_t character, std::deque<uint8_t>& codes) {
  if (character == '[') {
    state_ = State::csi;
  } else if (character == 'O') {
    state_ = State::ss3;
  } else if (state_ == State::escape && character == 27) {
    state_ = State::alt_escape;  // Alt with a key that is itself a sequence
    is_alt_ = true;
  } else if (state_ == State::alt_escape) {
    state_ = State::idle;  // Alt+Esc is dropped; what follows is a key of its own
    feed(character, codes);
  } else {
    state_ = State::idle;  // Alt+character: no DOS code here
  }
}

// A character inside a CSI or SS3 sequence.
void TerminalDecoder::feed_sequence(char32_t character, std::deque<uint8_t>& codes) {
  if (state_ == State::linux_function) {
    state_ = State::idle;
    if (!is_alt_ && character >= 'A' && character <= 'E')
      push_extended(codes, static_cast<uint8_t>(59 + character - 'A'));
    return;
  }
  if (state_ == State::ss3) {
    if (character >= '0' && character <= '9') {  // a modifier: Esc O 5 P
      parameters_cut_ = true;
      return;
    }
    state_ = State::idle;
    decode_ss3(character, codes);
    return;
  }
  if (parameter_count_ == 0 && character == '[') {
    state_ = State::linux_function;  // the Linux console's F1-F5: Esc [ [ A..E
    return;
  }
  if (character <= 0x3F) {  // parameter and intermediate characters
    if (parameter_count_ < static_cast<int>(sizeof parameters_))
      parameters_[parameter_count_++] = static_cast<char>(character);
    else
      parameters_cut_ = true;
    return;
  }
  state_ = State::idle;
  if (character <= 0x7E) decode_csi(character, codes);
}

void TerminalDecoder::feed_key(int curses_key, std::deque<uint8_t>& codes) {
  if (in_sequence()) {
    state_ = State::idle;
    return;
  }
  terminal_key_to_dos(curses_key, codes);
}

void TerminalDecoder::finish(std::deque<uint8_t>& codes) {
  if (state_ == State::escape) codes.push_back(27);
  state_ = State::idle;
}

// A CSI sequence is a plain key only with no modifier: no parameters, or "1"
// before a letter, or one number before "~".
void TerminalDecoder::decode_csi(char32_t final_character, std::deque<uint8_t>& codes) {
  if (is_alt_ || parameters_cut_) return;
  std::string_view parameters(parameters_, static_cast<size_t>(parameter_count_));
  if (parameters.find_first_not_of("0123456789") != std::string_view::npos) return;
  if (final_character == '~') {
    int number = 0;
    for (char digit : parameters) number = number * 10 + (digit - '0');
    if (uint8_t code = tilde_code(number); code != 0) push_extended(codes, code);
    return;
  }
  if (!parameters.empty() && parameters != "1") return;
  if (uint8_t code = cursor_letter_code(final_character); code != 0) push_extended(codes, code);
}

void TerminalDecoder::decode_ss3(char32_t final_character, std::deque<uint8_t>& codes) {
  if (is_alt_ || parameters_cut_) return;
  if (final_character >= 'P' && final_character <= 'S') {
    push_extended(codes, static_cast<uint8_t>(59 + final_character - 'P'));
  } else if (final_character == 'M') {
    codes.push_back(13);  // keypad Enter
  } else if (uint8_t code = cursor_letter_code(final_character); code != 0) {
    push_extended(codes, code);
  }
}

int dos_to_terminal_colour(int dos_colour) {
  int red = (dos_colour >> 2) & 1, blue = dos_colour & 1;
  return (dos_colour & 0x0A) | blue << 2 | red;
}

void StreamDecoder::feed(uint8_t byte, std::deque<uint8_t>& codes) {
  if (pending_count_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      pending_[pending_count_++] = byte;
      if (pending_count_ < pending_needed_) return;
      char32_t cp = pending_[0] & (0x7F >> pending_needed_);
      for (int i = 1; i < pending_count_; ++i) cp = cp << 6 | (pending_[i] & 0x3F);
      pending_count_ = 0;
      if (uint8_t mapped = typed_glyph_code(cp); mapped != 0) codes.push_back(mapped);
      return;
    }
    finish(codes);  // not UTF-8 after all: the bytes pass as they are
  }
  bool was_cr = after_cr_;
  after_cr_ = false;
  if (byte == '\n') {
    if (!was_cr) codes.push_back(13);
  } else if (byte == '\r') {
    codes.push_back(13);
    after_cr_ = true;
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    pending_[0] = byte;
    pending_count_ = 1;
    pending_needed_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  } else {
    codes.push_back(byte);
  }
}

void StreamDecoder::finish(std::deque<uint8_t>& codes) {
  for (int i = 0; i < pending_count_; ++i) codes.push_back(pending_[i]);
  pending_count_ = 0;
}

}  // namespace platform
