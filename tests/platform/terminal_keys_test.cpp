// tests/platform/terminal_keys_test.cpp: terminal keys and stdin bytes as DOS codes,
// and the DOS colour numbers on the terminal.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <gtest/gtest.h>
#include <ncurses.h>

#include <deque>
#include <vector>

#include "platform/terminal_keys.h"

namespace {

std::vector<int> codes_of(const std::deque<uint8_t>& codes) {
  return std::vector<int>(codes.begin(), codes.end());
}

TEST(TerminalKeys, FunctionKeysBecomeExtendedCodes) {
  struct Case {
    int curses_key;
    std::vector<int> codes;
  } cases[] = {
      {KEY_F(1), {0, 59}},   {KEY_F(4), {0, 62}},  {KEY_F(10), {0, 68}}, {KEY_UP, {0, 72}},
      {KEY_DOWN, {0, 80}},   {KEY_LEFT, {0, 75}},  {KEY_RIGHT, {0, 77}}, {KEY_HOME, {0, 71}},
      {KEY_END, {0, 79}},    {KEY_PPAGE, {0, 73}}, {KEY_NPAGE, {0, 81}}, {KEY_IC, {0, 82}},
      {KEY_DC, {0, 83}},     {KEY_BACKSPACE, {8}}, {KEY_ENTER, {13}},    {KEY_F(12), {}},
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> codes;
    platform::terminal_key_to_dos(c.curses_key, codes);
    EXPECT_EQ(codes_of(codes), c.codes) << c.curses_key;
  }
}

TEST(TerminalKeys, TypedCharacters) {
  struct Case {
    char32_t typed;
    std::vector<int> codes;
  } cases[] = {
      {U'a', {'a'}}, {U'\x1b', {27}}, {127, {8}}, {U'\n', {13}}, {U'\r', {13}},
      {U'\x10', {16}}, {U'ü', {0x81}}, {U'▓', {178}}, {U'€', {}},
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> codes;
    platform::character_to_dos(c.typed, codes);
    EXPECT_EQ(codes_of(codes), c.codes) << static_cast<int>(c.typed);
  }
}

TEST(StreamDecoder, BytesOfStdin) {
  struct Case {
    std::string bytes;
    std::vector<int> codes;
  } cases[] = {
      {"ab\n", {'a', 'b', 13}},
      {"a\r\nb\n", {'a', 13, 'b', 13}},    // CR LF is one Enter
      {"\r\r", {13, 13}},
      {"\n\n", {13, 13}},
      {"M\xC3\xBCller", {'M', 0x81, 'l', 'l', 'e', 'r'}},  // UTF-8 ü
      {"\xE2\x82\xAC!", {'!'}},            // € has no CP437 form
      {"\xC3(", {0xC3, '('}},              // not UTF-8: the bytes pass
      {std::string("\0;", 2), {0, 59}},    // an extended key written as bytes
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> codes;
    platform::StreamDecoder decoder;
    for (char byte : c.bytes) decoder.feed(static_cast<uint8_t>(byte), codes);
    decoder.finish(codes);
    EXPECT_EQ(codes_of(codes), c.codes) << c.bytes;
  }
}

TEST(TerminalColours, RedAndBlueSwap) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos)
    EXPECT_EQ(platform::dos_to_terminal_colour(dos), expected[dos]) << "DOS colour " << dos;
}

}  // namespace
