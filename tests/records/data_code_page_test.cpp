// tests/records/data_code_page_test.cpp: a data file of code page 852 texts under
// KOVA_CODEPAGE=852: listed, exported and typed into correctly (command line,
// record form, CSV import), and what 852 lacks refused with nothing stored; the
// page changed in the session (SET CODEPAGE) and one text shown in every page.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/code_page_test_hooks.h"
#include "records/records_fixture.h"

namespace {

using records_fixture::session_in;
using records_fixture::write_data_file;
using Lines = std::vector<std::string>;

const std::vector<datafile::FieldSpec> fields = {{"NAME", 'S', 9}, {"QTY", 'I', 2}};

class Page852 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::select_data_code_page(852));
    // 0xD8 is ě, 0xC7 ă, 0xFD ř in code page 852.
    write_data_file(dir, "ROM", fields, {{"m\xD8r", "1"}, {"\xC7\xFD", "2"}});
  }
  void TearDown() override { platform::select_data_code_page(437); }
  std::string record(int recno) { return dir.read_file("ROM.DAT").substr((recno - 1) * 11, 11); }
  support::TempDir dir;
};

TEST_F(Page852, TextsAreListedAndExportedDecoded) {
  Lines lines = session_in(dir.path(), "USE ROM\nLIST\nGO 2\n? NAME\nCOPY TO OUT CSV\n").lines;
  EXPECT_EQ(lines, (Lines{"         NAME        QTY", "      1  měr           1", "      2  ăř            2",
                          "ăř", " 2 records copied...."}));
  EXPECT_EQ(dir.read_file("OUT.CSV"), "NAME,QTY\r\nměr,1\r\năř,2\r\n");
}

// A message quotes what was typed or stored in the data page too.
TEST_F(Page852, MessagesQuoteTextsInTheDataPage) {
  Lines lines = session_in(dir.path(), "USE ROM\n? 'ě'*2\nCOUNT FOR (NAME+'ă'=1)\n").lines;
  EXPECT_EQ(lines, (Lines{" Unknown identifier...(See 'ě')", " Types of operands missmatch...(see měră,1)..."}));
}

std::string screen_at_end_of_input() {
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += platform::virtual_console::row_at_end_of_input(row) + "\n";
  return screen;
}

// The listing, the record form and the command line being typed (0xD8 is a key
// as the terminal gives ě) show the data page; the boxes stay code page 437.
TEST_F(Page852, TheTerminalShowsTheDataPageAndTheBoxesIn437) {
  session_in(dir.path(), "\rUSE ROM\rLIST\r? '\xD8", false);
  std::string screen = screen_at_end_of_input();
  EXPECT_NE(screen.find("      1  měr           1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("♦ ? 'ě\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("┌──"), std::string::npos) << screen;
  session_in(dir.path(), "\rUSE ROM\rEDIT 2\r", false);
  screen = screen_at_end_of_input();
  EXPECT_NE(screen.find(":ăř      :"), std::string::npos) << screen;
}

TEST_F(Page852, TypedTextIsEncodedIntoThePage) {
  support::SessionResult result = session_in(
      dir.path(), "USE ROM\nREPLACE FIELD NAME WITH 'těsť' NEXT 1\nAPPEND\nřeč\n3\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(record(1).substr(0, 5), "\x04t\xD8s\x9C");
  EXPECT_EQ(record(3).substr(0, 4), "\x03\xFD" "e\x9F");
  ASSERT_TRUE(dir.write_file("IN.CSV", "name,qty\nŘĚ,4\n"));
  session_in(dir.path(), "USE ROM\nAPPEND FROM IN CSV\n");
  EXPECT_EQ(record(4).substr(0, 3), "\x02\xFC\xB7");
}

TEST_F(Page852, WhatThePageLacksIsRefusedAndNothingIsStored) {
  std::string before = dir.read_file("ROM.DAT");
  ASSERT_TRUE(dir.write_file("IN.CSV", "NAME\nok\n€uro\n"));
  support::SessionResult result = session_in(
      dir.path(), "USE ROM\nREPLACE FIELD NAME WITH '€' NEXT 1\nAPPEND FROM IN CSV\nCOUNT\n");
  EXPECT_EQ(result.lines, (Lines{" Character U+20AC is not in code page 852: the line is not run....",
                                 " Character U+20AC is not in code page 852: field NAME in line 3....",
                                 "2 records."}));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(dir.read_file("ROM.DAT"), before);
  // In the record form the refused line ends the form unsaved, and the next line
  // is a command again.
  result = session_in(dir.path(), "USE ROM\nAPPEND\nñ\nCOUNT\n");
  EXPECT_EQ(result.lines, (Lines{" Character U+00F1 is not in code page 852: field NAME....", "2 records."}));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(dir.read_file("ROM.DAT"), before);
}

// {===== bytes a page leaves undefined

// The code points of a UTF-8 text (the stream lines are UTF-8).
std::vector<char32_t> code_points(const std::string& utf8) {
  std::vector<char32_t> points;
  for (size_t at = 0; at < utf8.size();) {
    const uint8_t lead = static_cast<uint8_t>(utf8[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && at + k < utf8.size(); ++k) point = point << 6 | (utf8[at + k] & 0x3F);
    points.push_back(point);
    at += length;
  }
  return points;
}

bool is_control(char32_t point) { return point < 0x20 || (point >= 0x7F && point < 0xA0); }

// Bytes 1-255 in two text fields, under each page: nothing kova writes (LIST,
// DISPLAY, "?", a message quoting a stored text) holds a control character, a
// byte the page leaves undefined is one U+FFFD, and the CSV export carries every
// byte (an undefined one as the C1 control of its number) back into a copy.
TEST(UndefinedBytes, NoControlReachesTheStreamAndCsvGivesEveryByteBack) {
  const std::vector<datafile::FieldSpec> all_bytes = {{"LOW", 'S', 128}, {"HIGH", 'S', 129}};
  std::string low, high;
  for (int byte = 1; byte < 128; ++byte) low += static_cast<char>(byte);
  for (int byte = 128; byte < 256; ++byte) high += static_cast<char>(byte);
  struct Case {
    int page;
    std::vector<uint8_t> undefined;
  } cases[] = {
      {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}}, {1250, {0x81, 0x83, 0x88, 0x90, 0x98}}, {1251, {0x98}},
      {437, {}}, {852, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::select_data_code_page(c.page)) << c.page;
    support::TempDir dir;
    write_data_file(dir, "T", all_bytes, {{low, high}});
    write_data_file(dir, "BACK", all_bytes, {});
    Lines lines = session_in(dir.path(), "USE T\nLIST\nGO 1\nDISPLAY\n? HIGH\n? LOW\nLIST FOR (HIGH+'x'=1) FIELD LOW\n"
                                         "COPY TO OUT CSV\nUSE BACK\nAPPEND FROM OUT CSV\n")
                      .lines;
    ASSERT_EQ(lines.size(), 10u) << c.page;
    for (const std::string& line : lines)
      for (char32_t point : code_points(line)) EXPECT_FALSE(is_control(point)) << c.page << ": " << line;
    const std::vector<char32_t> shown = code_points(lines[4]);  // ? HIGH
    ASSERT_EQ(shown.size(), 128u) << c.page;
    for (int k = 0; k < 128; ++k) {
      const bool is_undefined = std::count(c.undefined.begin(), c.undefined.end(), 128 + k) > 0;
      EXPECT_EQ(shown[k] == U'\uFFFD', is_undefined) << c.page << " byte " << 128 + k;
    }
    EXPECT_NE(lines[7].find("missmatch"), std::string::npos) << c.page;
    std::string csv = dir.read_file("OUT.CSV");
    for (uint8_t byte : c.undefined)
      EXPECT_NE(csv.find(std::string("\xC2") + static_cast<char>(byte)), std::string::npos) << c.page << " " << int(byte);
    EXPECT_EQ(lines.back(), " 1 Records copied") << c.page;
    EXPECT_EQ(dir.read_file("BACK.DAT"), dir.read_file("T.DAT")) << c.page;
  }
  platform::select_data_code_page(437);
}

// On the terminal too: under the help window drawn over the listing (F1) and
// once it is taken away again (Esc).
TEST(UndefinedBytes, TheScreenShowsTheMarkUnderAndAfterHelp) {
  ASSERT_TRUE(platform::select_data_code_page(1252));
  support::TempDir dir;
  write_data_file(dir, "T", {{"N", 'S', 9}}, {{"x\x81\x9D\xE9y"}});
  const std::string listed = std::string("\rUSE T\rLIST\r") + std::string("\0;", 2);  // F1
  for (const std::string& keys : {listed, listed + "\x1b"}) {
    session_in(dir.path(), keys, false);
    std::string screen = screen_at_end_of_input();
    const bool is_help_shown = keys == listed;
    EXPECT_EQ(screen.find(" KOVA Help ") != std::string::npos, is_help_shown) << screen;
    EXPECT_NE(screen.find("      1  x\uFFFD\uFFFD"), std::string::npos) << screen;
    for (char32_t point : code_points(screen)) EXPECT_FALSE(point >= 0x7F && point < 0xA0) << screen;
  }
  platform::select_data_code_page(437);
}

}  // namespace

// {===== the page chosen in the session (SET CODEPAGE)

// What iconv makes of bytes in a page, a byte it cannot convert being U+FFFD as
// kova shows it: the test's own reading of the pages, beside kova's tables.
std::string iconv_text(int page, std::string_view bytes) {
  std::string name = page < 1000 ? "IBM" + std::to_string(page) : "CP" + std::to_string(page);
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << name;
  std::string text;
  for (char byte : bytes) {
    char in[1] = {byte}, out[8] = {};
    char *in_at = in, *out_at = out;
    size_t in_left = 1, out_left = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    bool is_converted = iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1);
    text += is_converted ? std::string(out, sizeof out - out_left) : std::string("\uFFFD");
  }
  iconv_close(converter);
  return text;
}

class SessionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0xD8 is ě in 852, 0xE0 р in 866, 0x81 undefined in 1252.
    write_data_file(dir, "ROM", {{"QTY", 'I', 2}, {"MARK", 'C', 1}, {"NAME", 'S', 9}},
                    {{"1", "x", "m\xD8r\xE0\x81"}});
  }
  void TearDown() override { platform::select_data_code_page(437); }
  support::TempDir dir;
};

// One line per page, the first string field (not the C field before it) in each,
// "*" at the page in force, which SET CODEPAGE TO changes.
TEST_F(SessionPage, TheFirstTextFieldInEveryPage) {
  Lines lines = session_in(dir.path(), "USE ROM\nSET CODEPAGE ?\nSET CODEPAGE TO 852\nSET CODE ?\n").lines;
  Lines expected;
  for (int in_force : {437, 852}) {
    if (in_force == 852) expected.push_back(" Texts of data files are in code page 852....");
    expected.push_back("Field NAME of record 1 in each code page:");
    for (int page : platform::known_code_pages) {
      std::string number = std::to_string(page);
      expected.push_back((page == in_force ? "* " : "  ") + std::string(5 - number.size(), ' ') + number + "  " +
                         iconv_text(page, "m\xD8r\xE0\x81"));
    }
  }
  EXPECT_EQ(lines, expected);
}

// Listing, typing and CSV follow the new page at once, and back again.
TEST_F(SessionPage, ListingTypingAndCsvFollowThePageAtOnce) {
  ASSERT_TRUE(dir.write_file("IN.CSV", "QTY,MARK,NAME\n2,y,ř\n"));
  support::SessionResult result = session_in(
      dir.path(), "USE ROM\nSET CODEPAGE TO 852\n? NAME\nAPPEND FROM IN CSV\nAPPEND\n3\nz\nřeč\n"
                  "COPY TO OUT CSV\nSET CODEPAGE TO 437\nGO 1\n? NAME\n");
  EXPECT_EQ(result.exit_code, 0) << testing::PrintToString(result.lines);
  std::string data = dir.read_file("ROM.DAT");
  ASSERT_EQ(data.size(), 36u);
  EXPECT_EQ(data.substr(12 + 3, 2), "\x01\xFD");           // ř typed in a CSV file
  EXPECT_EQ(data.substr(24 + 3, 4), "\x03\xFD" "e\x9F");  // řeč typed in the form
  EXPECT_EQ(dir.read_file("OUT.CSV"), "QTY,MARK,NAME\r\n1,x,měr" + iconv_text(852, "\xE0\x81") +
                                          "\r\n2,y,ř\r\n3,z,řeč\r\n");
  ASSERT_GE(result.lines.size(), 2u);
  EXPECT_EQ(result.lines[1], "měr" + iconv_text(852, "\xE0\x81"));
  EXPECT_EQ(result.lines.back(), iconv_text(437, "m\xD8r\xE0\x81"));
}

TEST_F(SessionPage, RefusalsKeepThePageInForce) {
  write_data_file(dir, "NUM", {{"QTY", 'I', 2}}, {{"1"}});
  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      {"SET CODEPAGE TO 999", " Code page 999 is not one kova knows (437, 850, 852, 866, 1250, 1251, 1252)...."},
      {"SET CODEPAGE TO X", " Sintax error..( see X..."},
      {"SET CODEPAGE 852", " Sintax error..( see 852..."},
      {"SET CODEPAGE", " Sintax error..."},
      {"SET", " Sintax error..."},
      {"SET COLOUR TO 2", " Sintax error..( see COLOUR TO 2..."},
      {"SET COD TO 852", " Sintax error..( see COD TO 852..."},
      {"SET CODEPAGE ?", " No file in use...."},
      {"USE NUM\nSET CODEPAGE ?", " The structure has no text field...."},
      {"USE ROM\nGO BOTTOM\nSKIP\nSET CODEPAGE ?", " End of file...."},
  };
  for (const Case& c : cases) {
    support::SessionResult result = session_in(dir.path(), c.input + "\nUSE ROM\n? NAME\n");
    EXPECT_EQ(result.exit_code, 3) << c.input;
    EXPECT_EQ(result.lines, (Lines{c.message, iconv_text(437, "m\xD8r\xE0\x81")})) << c.input;
  }
}

// Row 4 names the page while a file is in use.
TEST_F(SessionPage, Row4ShowsThePage) {
  session_in(dir.path(), "\rUSE ROM\rSET CODEPAGE TO 1251\r", false);
  std::string row = platform::virtual_console::row_at_end_of_input(4);
  EXPECT_NE(row.find("Size:1 records of 12 B\u2666CP:1251"), std::string::npos) << row;
  platform::select_data_code_page(437);  // as a new kova starts without KOVA_CODEPAGE
  session_in(dir.path(), "\rUSE ROM\r", false);
  row = platform::virtual_console::row_at_end_of_input(4);
  EXPECT_NE(row.find("Size:1 records of 12 B\u2666CP:437"), std::string::npos) << row;
}
