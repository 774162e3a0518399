// tests/platform/code_page_test.cpp: the data code pages (iconv, 437 kova's own): known
// characters of each page, every byte reading back, the refusal of what a page
// lacks, the choice by KOVA_CODEPAGE, and data cells shown in the data page.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/code_page_test_hooks.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_keys_test_hooks.h"
#include "platform/virtual_console.h"

namespace {

namespace vc = platform::virtual_console;

class CodePage : public ::testing::Test {
 protected:
  void TearDown() override {
    ASSERT_TRUE(platform::select_data_code_page(437));
    unsetenv("KOVA_CODEPAGE");
  }
};

const int pages[] = {437, 850, 852, 866, 1250, 1251, 1252};

TEST_F(CodePage, KnownCharactersOfEachPage) {
  struct Case {
    int page;
    uint8_t byte;
    char32_t character;
  } cases[] = {
      {437, 0x82, U'é'},  {437, 0xE1, U'ß'},  {437, 0xB3, U'│'},  {850, 0x9B, U'ø'},
      {850, 0xD0, U'ð'},  {852, 0xD8, U'ě'},  {852, 0xC7, U'ă'},  {852, 0xFD, U'ř'},
      {852, 0xA5, U'ą'},  {866, 0x80, U'А'},  {866, 0xE0, U'р'},  {1250, 0x8A, U'Š'},
      {1250, 0xE8, U'č'}, {1251, 0xC0, U'А'}, {1251, 0xFF, U'я'}, {1252, 0x80, U'€'},
      {1252, 0xE9, U'é'}, {1252, 'A', U'A'},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::select_data_code_page(c.page)) << c.page;
    EXPECT_EQ(platform::data_to_unicode(c.byte), c.character) << c.page << " " << int(c.byte);
    uint8_t byte = 0;
    EXPECT_TRUE(platform::unicode_to_data(c.character, byte)) << c.page;
    EXPECT_EQ(byte, c.byte) << c.page;
  }
}

// Every byte has a text, and the text is that byte again, in every page (a byte
// the page leaves undefined, as 0x81 in 1252, stands for the C1 control U+0081).
TEST_F(CodePage, EveryByteReadsBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  for (int page : pages) {
    ASSERT_TRUE(platform::select_data_code_page(page)) << page;
    std::string utf8 = platform::data_text_to_utf8(all), back;
    char32_t refused = 0;
    ASSERT_EQ(platform::utf8_to_data_text(utf8, back, refused), platform::TextFault::none) << page;
    EXPECT_EQ(back, all) << page;
  }
  ASSERT_TRUE(platform::select_data_code_page(1252));
  EXPECT_EQ(platform::data_to_unicode(0x81), U'\u0081');
  EXPECT_FALSE(platform::is_typed_byte(0x81));  // no character to type there
  EXPECT_TRUE(platform::is_typed_byte(0x80));
}

// No stored byte shows as a control: the bytes a page leaves undefined show as
// U+FFFD on the screen and in the stream lines, and are exchanged as the C1
// control of their number (which CSV carries back).
TEST_F(CodePage, UndefinedBytesShowAsOneVisibleMark) {
  struct Case {
    int page;
    std::vector<uint8_t> undefined;
  } cases[] = {
      {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
      {1250, {0x81, 0x83, 0x88, 0x90, 0x98}},
      {1251, {0x98}},
      {437, {}}, {850, {}}, {852, {}}, {866, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::select_data_code_page(c.page)) << c.page;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      const uint8_t code = static_cast<uint8_t>(byte);
      const bool is_undefined = std::find(c.undefined.begin(), c.undefined.end(), code) != c.undefined.end();
      const char32_t glyph = platform::data_glyph(code);
      EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << c.page << " " << byte;
      EXPECT_EQ(glyph == U'\uFFFD', is_undefined) << c.page << " " << byte;
      EXPECT_EQ(platform::data_glyph_utf8(code), is_undefined ? "\uFFFD" : platform::data_text_to_utf8(std::string(1, static_cast<char>(code))))
          << c.page << " " << byte;
      if (is_undefined) {
        EXPECT_EQ(platform::data_to_unicode(code), static_cast<char32_t>(byte)) << c.page << " " << byte;
      }
    }
  }
  // Written as data on the console: the mark, in the cells and in the stream line.
  vc::reset();
  vc::set_stream(true);
  platform::console_start();
  ASSERT_TRUE(platform::select_data_code_page(1252));
  platform::data_text_begin();
  platform::write("A\x81\x9D\x80\xE9");
  platform::data_text_end();
  EXPECT_EQ(platform::cell_character(platform::read_cell(1, 2)), U'\uFFFD');
  EXPECT_EQ(vc::row_text(1), "A\uFFFD\uFFFD€é");
  platform::new_line();
  EXPECT_EQ(vc::lines(), std::vector<std::string>{"A\uFFFD\uFFFD€é"});
}

// The 437 data page is kova's own table of the page (no converter to load at
// start): it must give every byte the character the C library's IBM437 gives it.
TEST_F(CodePage, The437DataPageIsTheCLibrarysPage) {
  ASSERT_TRUE(platform::select_data_code_page(437));
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char32_t out[2] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << byte;
    EXPECT_EQ(platform::data_to_unicode(static_cast<uint8_t>(byte)), out[0]) << byte;
  }
  iconv_close(converter);
}

TEST_F(CodePage, WhatAPageLacksIsRefused) {
  ASSERT_TRUE(platform::select_data_code_page(852));
  std::string bytes;
  char32_t refused = 0;
  EXPECT_EQ(platform::utf8_to_data_text("těst€x", bytes, refused), platform::TextFault::not_in_code_page);
  EXPECT_EQ(refused, U'€');
  EXPECT_EQ(platform::refusal_text(refused), "Character U+20AC is not in code page 852");
  EXPECT_EQ(platform::utf8_to_data_text("a\xC3(", bytes, refused), platform::TextFault::invalid_utf8);
  EXPECT_EQ(platform::utf8_to_data_text("ěă", bytes, refused), platform::TextFault::none);
  EXPECT_EQ(bytes, "\xD8\xC7");
  // Typed: the page's byte, or the refusal mark.
  EXPECT_EQ(platform::typed_glyph_code(U'ě'), 0xD8);
  EXPECT_EQ(platform::typed_glyph_code(U'é'), 0x82);
  EXPECT_EQ(platform::typed_glyph_code(U'ü'), 0x81);
  EXPECT_EQ(platform::typed_glyph_code(U'ñ'), 0);  // 437 has it, 852 does not
  EXPECT_EQ(platform::typed_glyph_code(U'€'), 0);
}

TEST_F(CodePage, ChosenByTheEnvironment) {
  std::string problem;
  struct Case {
    const char* value;
    bool is_known;
    int page;
  } cases[] = {{"852", true, 852}, {"", true, 437}, {"1251", true, 1251},
               {"1253", false, 1251}, {"cp852", false, 1251}, {"852x", false, 1251}};
  for (const Case& c : cases) {
    setenv("KOVA_CODEPAGE", c.value, 1);
    EXPECT_EQ(platform::data_code_page_from_environment(problem), c.is_known) << c.value;
    EXPECT_EQ(platform::data_code_page(), c.page) << c.value;
  }
  EXPECT_EQ(problem, "KOVA_CODEPAGE=852x: not a code page kova knows (437, 850, 852, 866, 1250, "
                     "1251, 1252)");
  unsetenv("KOVA_CODEPAGE");
  EXPECT_TRUE(platform::data_code_page_from_environment(problem));
  EXPECT_EQ(platform::data_code_page(), 437);
}

// Stored texts show in the data page; kova's own glyphs stay code page 437.
TEST_F(CodePage, DataCellsShowInTheDataPage) {
  vc::reset();
  vc::set_stream(true);
  platform::console_start();
  ASSERT_TRUE(platform::select_data_code_page(852));
  platform::write("\xD8 ");
  platform::data_text_begin();
  platform::write("\xD8\xC7 abc");
  platform::data_text_end();
  EXPECT_EQ(vc::row_text(1), "╪ ěă abc");
  platform::new_line();
  EXPECT_EQ(vc::lines(), std::vector<std::string>{"╪ ěă abc"});
}

}  // namespace
