// platform/terminal_keys.cpp: the key and colour tables of the terminal backend.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include "platform/terminal_keys.h"

#include <ncurses.h>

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

void character_to_dos(char32_t character, std::deque<uint8_t>& codes) {
  if (character == 127) {
    codes.push_back(8);
  } else if (character == '\n') {
    codes.push_back(13);
  } else if (character < 128) {
    codes.push_back(static_cast<uint8_t>(character));
  } else if (uint8_t byte = unicode_to_cp437(character); byte != 0) {
    codes.push_back(byte);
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
      if (uint8_t mapped = unicode_to_cp437(cp); mapped != 0) codes.push_back(mapped);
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
