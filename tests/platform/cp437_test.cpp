// tests/platform/cp437_test.cpp: the code page table both ways, for all 256 bytes.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// The two lookups are checked against each other: each byte from 1 to 255 becomes a character and
// must come back, so no two of them can share one. Byte 0 stays out of the loop, because 0 is also
// the answer of unicode_to_cp437 for a character the page lacks.
TEST(Cp437, EveryByteRoundTrips) {
  for (int byte = 1; byte < 256; ++byte) {
    char32_t shown = platform::cp437_to_unicode(static_cast<uint8_t>(byte));
    uint8_t back = platform::unicode_to_cp437(shown);
    EXPECT_EQ(back, byte) << "byte " << byte;
  }
}

TEST(Cp437, GlyphsTheScreensUse) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {4, "♦"}, {24, "↑"}, {25, "↓"}, {178, "▓"}, {179, "│"}, {196, "─"},
      {218, "┌"}, {191, "┐"}, {192, "└"}, {217, "┘"}, {156, "£"}, {'A', "A"},
  };
  for (const Case& c : cases) {
    std::string bytes(1, static_cast<char>(c.byte));
    EXPECT_EQ(platform::cp437_to_utf8(bytes), c.utf8) << int(c.byte);
  }
}

TEST(Cp437, UnmappableCodePointsGiveZero) {
  EXPECT_EQ(platform::unicode_to_cp437(U'€'), 0);
  EXPECT_EQ(platform::unicode_to_cp437(U'ă'), 0);
  EXPECT_EQ(platform::unicode_to_cp437(U'\U0001F600'), 0);
}

TEST(Cp437, Utf8EncodingOfEveryLength) {
  std::string out;
  platform::append_utf8(out, U'A');
  platform::append_utf8(out, U'é');
  platform::append_utf8(out, U'│');
  // With this one the string holds UTF-8 sequences of one, two, three and four bytes.
  platform::append_utf8(out, U'\U0001F600');
  EXPECT_EQ(out, "Aé│\xF0\x9F\x98\x80");
}

}  // namespace
