// tests/records/data_code_page_test.cpp: a data file of code page 852 texts under
// KOVA_CODEPAGE=852: listed, exported and typed into correctly (command line,
// record form, CSV import), and what 852 lacks refused with nothing stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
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
  // In the record form the refused line is the field's: the next line is its value.
  result = session_in(dir.path(), "USE ROM\nAPPEND\nñ\nok\n5\n");
  EXPECT_EQ(record(3).substr(0, 3), "\x02ok");
}

}  // namespace
