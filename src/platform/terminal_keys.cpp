// platform/terminal_keys.cpp: the key and colour tables of the terminal backend.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/terminal_keys.h"

#include <ncurses.h>

#include <string_view>

#include "platform/code_page.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/terminal_keys_test_hooks.h"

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
    {KEY_BACKSPACE, 0, 8}, {KEY_ENTER, 0, 13}, {KEY_BTAB, 15, 0},
};

// An extended key is 0 and its second code; a plain key its own code.
void push_key(uint8_t dos_code, uint8_t plain_code, std::deque<uint8_t>& codes) {
  if (dos_code != 0) {
    codes.push_back(0);
    codes.push_back(dos_code);
  } else {
    codes.push_back(plain_code);
  }
}

}  // namespace

void terminal_key_to_dos(int curses_key, std::deque<uint8_t>& codes) {
  for (const KeyMapping& mapping : key_table) {
    if (mapping.curses_key != curses_key) continue;
    push_key(mapping.dos_code, mapping.plain_code, codes);
    return;
  }
}

uint8_t typed_glyph_code(char32_t character) {
  uint8_t byte = 0;
  return is_data_character(character) && unicode_to_data(character, byte) ? byte : 0;
}

namespace {

// A typed character: its data code page byte, or the refusal mark.
void push_typed_glyph(char32_t character, std::deque<uint8_t>& codes) {
  if (uint8_t byte = typed_glyph_code(character); byte != 0) {
    codes.push_back(byte);
    return;
  }
  queue_refused_character(character);
  codes.push_back(key::extended);
  codes.push_back(key::refused);
}

}  // namespace

void character_to_dos(char32_t character, std::deque<uint8_t>& codes) {
  if (character == 0) return;  // Ctrl-Space: a 0 would swallow the next key as a scan code
  if (character == 127) {
    codes.push_back(8);
  } else if (character == '\n') {
    codes.push_back(13);
  } else if (character < 128) {
    codes.push_back(static_cast<uint8_t>(character));
  } else {
    push_typed_glyph(character, codes);
  }
}

// {================ escape sequences ncurses left undecoded ================}

namespace {

struct SequenceMapping {
  std::string_view sequence;  // what follows the Esc
  uint8_t dos_code;           // second code after the 0 prefix; 0 = plain_code
  uint8_t plain_code;
};

// The plain (unmodified) keys as VT100/VT220, xterm and the Linux console send
// them, and the few modified ones that have a DOS code. A sequence not in the
// table (other modifiers, Alt, F11 and above, mouse reports, paste marks) has no
// DOS code and is dropped.
constexpr SequenceMapping sequence_table[] = {
    {"[A", 72, 0},   {"[B", 80, 0},   {"[C", 77, 0},   {"[D", 75, 0},   {"[H", 71, 0},
    {"[F", 79, 0},   {"OA", 72, 0},   {"OB", 80, 0},   {"OC", 77, 0},   {"OD", 75, 0},
    {"OH", 71, 0},   {"OF", 79, 0},   {"OP", 59, 0},   {"OQ", 60, 0},   {"OR", 61, 0},
    {"OS", 62, 0},   {"OM", 0, 13},   {"[1~", 71, 0},  {"[2~", 82, 0},  {"[3~", 83, 0},
    {"[4~", 79, 0},  {"[5~", 73, 0},  {"[6~", 81, 0},  {"[7~", 71, 0},  {"[8~", 79, 0},
    {"[11~", 59, 0}, {"[12~", 60, 0}, {"[13~", 61, 0}, {"[14~", 62, 0}, {"[15~", 63, 0},
    {"[17~", 64, 0}, {"[18~", 65, 0}, {"[19~", 66, 0}, {"[20~", 67, 0}, {"[21~", 68, 0},
    {"[[A", 59, 0},  {"[[B", 60, 0},  {"[[C", 61, 0},  {"[[D", 62, 0},  {"[[E", 63, 0},
    // The modified keys that have a DOS code: Shift-Tab, Ctrl-Home, Ctrl-End.
    {"[Z", 15, 0},   {"[1;5H", 119, 0}, {"[1;5F", 117, 0},
};

}  // namespace

void TerminalDecoder::feed(char32_t character, std::deque<uint8_t>& codes) {
  if (state_ == State::idle) {
    if (character != 27) {
      character_to_dos(character, codes);
      return;
    }
    state_ = State::escape;
    is_alt_ = false;
    length_ = 0;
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
  if (character == '[' || character == 'O') {
    state_ = character == '[' ? State::csi : State::ss3;
    keep(character);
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

// A character inside a CSI or SS3 sequence: parameters go on, a final character
// ends it.
void TerminalDecoder::feed_sequence(char32_t character, std::deque<uint8_t>& codes) {
  keep(character);
  bool is_final;
  if (state_ == State::csi && length_ == 2 && character == '[') {
    state_ = State::linux_function;  // the Linux console's F1-F5: Esc [ [ A..E
    is_final = false;
  } else if (state_ == State::csi) {
    is_final = character >= 0x40;
  } else {
    is_final = state_ == State::linux_function || character < '0' || character > '9';
  }
  if (!is_final) return;
  state_ = State::idle;
  if (!is_alt_) decode(codes);
}

void TerminalDecoder::keep(char32_t character) {
  if (length_ < static_cast<int>(sizeof sequence_))
    sequence_[length_] = character < 0x80 ? static_cast<char>(character) : '?';
  ++length_;
}

void TerminalDecoder::decode(std::deque<uint8_t>& codes) const {
  if (length_ > static_cast<int>(sizeof sequence_)) return;
  std::string_view sequence(sequence_, static_cast<size_t>(length_));
  for (const SequenceMapping& mapping : sequence_table) {
    if (mapping.sequence != sequence) continue;
    push_key(mapping.dos_code, mapping.plain_code, codes);
    return;
  }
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
      push_typed_glyph(cp, codes);
      return;
    }
    pass_pending(codes);  // not UTF-8 after all: the bytes pass as they are
  }
  bool was_cr = after_cr_;
  after_cr_ = false;
  is_line_open_ = byte != '\n' && byte != '\r';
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

void StreamDecoder::pass_pending(std::deque<uint8_t>& codes) {
  for (int i = 0; i < pending_count_; ++i) codes.push_back(pending_[i]);
  pending_count_ = 0;
}

void StreamDecoder::finish(std::deque<uint8_t>& codes) {
  pass_pending(codes);
  if (is_line_open_) codes.push_back(13);
  is_line_open_ = false;
}

}  // namespace platform
