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
#include "platform/terminal_keys_test_hooks.h"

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
      {KEY_DC, {0, 83}},     {KEY_BACKSPACE, {8}}, {KEY_ENTER, {13}},    {KEY_BTAB, {0, 15}},    {KEY_F(12), {}},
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
      {U'\x10', {16}}, {U'ü', {0x81}}, {U'▓', {178}}, {0, {}},
      // A character the data code page (437 here) cannot hold is the refusal mark;
      // the glyphs of codes 1-31 and 127 typed or pasted are no control keys either.
      {U'€', {0, 254}}, {U'ě', {0, 254}}, {U'♪', {0, 254}}, {U'←', {0, 254}},
      {U'•', {0, 254}}, {U'◘', {0, 254}}, {U'►', {0, 254}}, {U'▬', {0, 254}},
      {U'☺', {0, 254}}, {U'⌂', {0, 254}},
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
      {"M\xC3\xBCller\n", {'M', 0x81, 'l', 'l', 'e', 'r', 13}},  // UTF-8 ü
      {"\xE2\x82\xAC!\n", {0, 254, '!', 13}},    // € has no CP437 form: refused
      {"\xC3(\n", {0xC3, '(', 13}},              // not UTF-8: the bytes pass
      {std::string("\0;\n", 3), {0, 59, 13}},    // an extended key written as bytes
      {"QUI\xE2\x99\xAAX\n", {'Q', 'U', 'I', 0, 254, 'X', 13}},  // ♪ is no Enter
      {"\xE2\x86\x90\xE2\x80\xA2\n", {0, 254, 0, 254, 13}},   // ← and • are no Esc, Ctrl-G
      {"\x1b\x08\x16\x07\n", {27, 8, 22, 7, 13}},             // raw control bytes stay keys
      // The end of input closes a last line that has no line end, and only such a line.
      {"", {}},
      {"USE S\nCOUNT", {'U', 'S', 'E', ' ', 'S', 13, 'C', 'O', 'U', 'N', 'T', 13}},
      {"Y\r", {'Y', 13}},
      {"\x1b", {27, 13}},
      {"M\xC3\xBC", {'M', 0x81, 13}},
      {"M\xC3", {'M', 0xC3, 13}},                 // cut UTF-8: the byte passes, the line ends
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> codes;
    platform::StreamDecoder decoder;
    for (char byte : c.bytes) decoder.feed(static_cast<uint8_t>(byte), codes);
    decoder.finish(codes);
    EXPECT_EQ(codes_of(codes), c.codes) << c.bytes;
  }
}

// What the terminal hands over, as characters; Esc sequences ncurses did not know.
TEST(TerminalDecoder, EscapeSequencesAreOneKey) {
  struct Case {
    std::u32string typed;
    std::vector<int> codes;
  } cases[] = {
      {U"\x1b", {27}},                 // lone Esc (nothing followed at once)
      {U"abc", {'a', 'b', 'c'}},
      {U"\x1bx", {}},                  // Alt+x
      {U"\x1bxq", {'q'}},              // Alt+x dropped whole, the next key kept
      {U"\x1b\x1b", {}},               // Alt+Esc
      {U"\x1b\x1bq", {'q'}},
      {U"\x1b\x1b\x1b[1;5D\x1bx", {}},  // a burst: Alt+Esc, Ctrl+Left, Alt+x
      {U"\x1b[1;\x1b[A", {0, 72}},      // a cut sequence, then Up
      {U"\x1b[A", {0, 72}},            // plain cursor keys are decoded
      {U"\x1b[B\x1b[C\x1b[D", {0, 80, 0, 77, 0, 75}},
      {U"\x1b[H\x1b[F", {0, 71, 0, 79}},
      {U"\x1bOA\x1bOH", {0, 72, 0, 71}},
      {U"\x1bOP\x1bOS", {0, 59, 0, 62}},
      {U"\x1bOM", {13}},               // keypad Enter
      {U"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
      {U"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79}},
      {U"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {0, 59, 0, 63, 0, 64, 0, 68}},
      {U"\x1b[[A\x1b[[E", {0, 59, 0, 63}},  // the Linux console's F1, F5
      {U"\x1b[1;5D", {}},              // Ctrl+Left
      {U"\x1b[1;2A\x1b[1;3C", {}},     // Shift+Up, Alt+Right
      {U"\x1b[3;5~", {}},              // Ctrl+Del
      {U"\x1bO5P", {}},                // Ctrl+F1, old form
      {U"\x1b\x1b[A", {}},             // Alt+Up as Esc + sequence
      {U"\x1b[24~", {}},               // F12: no DOS code here
      {U"\x1b[Z", {0, 15}},            // Shift+Tab, Ctrl+Home, Ctrl+End have DOS codes
      {U"\x1b[1;5H\x1b[1;5F", {0, 119, 0, 117}},
      {U"\x1b[200~hi", {'h', 'i'}},    // bracketed paste start, then the text
      {U"\x1b[<0;10;5M", {}},          // a mouse report
      {U"\x1b[1;5", {}},               // cut short: dropped
      {U"\x1b[1;5Dabc", {'a', 'b', 'c'}},
      {U"\x1b♪x", {'x'}},
  };
  for (const Case& c : cases) {
    std::deque<uint8_t> codes;
    platform::TerminalDecoder decoder;
    for (char32_t typed : c.typed) decoder.feed(typed, codes);
    decoder.finish(codes);
    std::string shown;
    for (char32_t typed : c.typed) shown += typed < 32 ? '^' : static_cast<char>(typed & 0x7F);
    EXPECT_EQ(codes_of(codes), c.codes) << shown;
  }
}

TEST(TerminalDecoder, KeysNcursesDecoded) {
  std::deque<uint8_t> codes;
  platform::TerminalDecoder decoder;
  decoder.feed_key(KEY_UP, codes);  // on its own: the key
  decoder.feed(27, codes);
  decoder.feed_key(KEY_UP, codes);  // Esc then a known key: Alt+Up, dropped
  EXPECT_FALSE(decoder.in_sequence());
  decoder.feed_key(KEY_F(1), codes);
  EXPECT_EQ(codes_of(codes), (std::vector<int>{0, 72, 0, 59}));
}

TEST(TerminalColours, RedAndBlueSwap) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos)
    EXPECT_EQ(platform::dos_to_terminal_colour(dos), expected[dos]) << "DOS colour " << dos;
}

}  // namespace
