// records/raw_bytes_test.cpp: X fields (raw bytes, the padding of aligned Pascal
// records) through the commands: shown as hexadecimal digits (LIST, DISPLAY, ?),
// compared as them in FOR, exported and imported as them in CSV, sorted by their
// bytes, kept byte for byte by COPY, SORT and MODIFY, passed over by the record
// form and refused by REPLACE.
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/data_fixture.h"
#include "records/records_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::session_in;

// G.DAT: A (B), GAP1 (X 3), N (L): three records.
class RawBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.write_file("G.str", fixture::structure_bytes(fixture::packed(
                                            {{"A", 'B', 1, 0}, {"GAP1", 'X', 3, 0}, {"N", 'L', 4, 0}}))));
    ASSERT_TRUE(dir.write_file("G.DAT", record(7, "\xDE\xAD\x01", 5) + record(8, std::string(3, '\0'), 6) +
                                            record(9, std::string("\x00\xAD\xFF", 3), 7)));
  }
  static std::string record(uint8_t a, std::string gap, int32_t n) {
    uint8_t number[4];
    datafile::put_i32(number, n);
    return std::string(1, static_cast<char>(a)) + gap.substr(0, 3) + std::string(reinterpret_cast<char*>(number), 4);
  }
  Lines run(const std::string& commands) { return session_in(dir.path(), "USE G\n" + commands).lines; }
  // T.DAT: one S 7 field T, two records.
  void write_text_field(const std::string& first, const std::string& second) {
    records_fixture::write_data_file(dir, "T", {{"T", 'S', 7}}, {{first}, {second}});
  }
  support::TempDir dir;
};

TEST_F(RawBytes, ShownAndComparedAsTheirDigits) {
  struct Case {
    std::string commands;
    Lines lines;
  } cases[] = {
      {"LIST", {"           A GAP1             N", "      1    7 DEAD01           5",
                "      2    8 000000           6", "      3    9 00ADFF           7"}},
      {"GO 3\nDISPLAY FIELD GAP1\n? GAP1", {"         GAP1", "      3  00ADFF", "00ADFF"}},
      {"COUNT FOR (GAP1='DEAD01')", {"1 records."}},
      {"COUNT FOR (GAP1='dead01')", {"0 records."}},  // the digits are upper case
      {"COUNT FOR (GAP1>'00A')", {"2 records."}},  // DEAD01 and 00ADFF: texts by character code
      {"COUNT FOR ('AD'$GAP1)", {"2 records."}},
      {"LIST FIELD N FOR (GAP1<>'000000') AND (N>5)", {"                   N", "      3            7"}},
      {"? GAP1*2", {" Cannot multiply a string or a char field .. (See GAP1)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.commands + "\n"), c.lines) << c.commands;
}

TEST_F(RawBytes, CsvCarriesTheDigitsBothWays) {
  EXPECT_EQ(run("COPY TO OUT CSV\n"), (Lines{" 3 records copied...."}));
  EXPECT_EQ(dir.read_file("OUT.CSV"), "A,GAP1,N\r\n7,DEAD01,5\r\n8,000000,6\r\n9,00ADFF,7\r\n");
  std::string before = dir.read_file("G.DAT");
  ASSERT_TRUE(dir.write_file("IN.CSV", "A,GAP1,N\n1,0a0B0c,2\n2,,3\n"));
  EXPECT_EQ(run("APPEND FROM IN CSV\n"), (Lines{" 2 Records copied"}));
  EXPECT_EQ(dir.read_file("G.DAT"), before + record(1, "\x0A\x0B\x0C", 2) + record(2, std::string(3, '\0'), 3));
  for (const char* bad : {"12345", "1234567", "12345G"}) {
    ASSERT_TRUE(dir.write_file("BAD.CSV", std::string("GAP1\n00AA00\n") + bad + "\n"));
    before = dir.read_file("G.DAT");
    EXPECT_EQ(run("APPEND FROM BAD CSV\n"), (Lines{" Expected 6 hexadecimal digits for field GAP1 in line 3...."})) << bad;
    EXPECT_EQ(dir.read_file("G.DAT"), before) << bad;
  }
}

TEST_F(RawBytes, KeptByteForByteAndSortedByTheirBytes) {
  EXPECT_EQ(run("SORT TO S ON GAP1/D\nUSE S\nLIST FIELD GAP1\nCOPY TO C FIELD N,GAP1\nUSE C\nLIST\n"),
            (Lines{" 3 records sorted....", "         GAP1", "      1  DEAD01", "      2  00ADFF", "      3  000000",
                   " 3 records copied....", "         GAP1             N", "      1  DEAD01           5",
                   "      2  00ADFF           7", "      3  000000           6"}));
}

// The record form shows raw bytes but never stops on them: a script gives a line
// to the other fields only; REPLACE does not write them.
TEST_F(RawBytes, TheRecordFormPassesThemOverAndReplaceRefusesThem) {
  std::string before = dir.read_file("G.DAT");
  EXPECT_EQ(run("APPEND\n4\n40\nEDIT 1\n\n50\n"), (Lines{" Record 4 added....", " Record 1 saved....",
                                                          " Input ended before the command was complete...."}));
  std::string data = dir.read_file("G.DAT");
  EXPECT_EQ(data.substr(0, 8), record(7, "\xDE\xAD\x01", 50));
  EXPECT_EQ(data.substr(24), record(4, std::string(3, '\0'), 40));
  support::SessionResult result = session_in(dir.path(), "USE G\nREPLACE FIELD GAP1 WITH '000000'\n");
  EXPECT_EQ(result.lines, (Lines{" Field GAP1 holds raw bytes, which are not replaced...."}));
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(dir.read_file("G.DAT"), data);
}

// MODIFY: raw bytes keep their bytes into raw bytes of another size (cut, or
// padded with zeros), become their digits in a text, a text's digits become
// bytes; a number does not convert either way.
TEST_F(RawBytes, ModifyConvertsThroughTheDigits) {
  struct Case {
    const char* script;  // the form's lines for GAP1's row: name, type, size; then the answers
    std::string new_gap;  // the field's bytes in record 3 afterwards
    Lines lines;
  } cases[] = {
      {"GAP1\nX\n2\n", std::string("\x00\xAD", 2), {" 3 records converted...."}},
      {"GAP1\nX\n4\n", std::string("\x00\xAD\xFF\x00", 4), {" 3 records converted...."}},
      {"GAP1\nS\n7\n", "\x06" "00ADFF", {" 3 records converted...."}},
      {"GAP1\nL\n", "", {" Raw bytes and numbers do not convert: field GAP1 in record 1...."}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const char* backup : {"G.BAK", "G.sbk"}) std::filesystem::remove(dir.file(backup));
    support::SessionResult result =
        session_in(dir.path(), std::string("USE G\nMODIFY STRUCTURE\n\n\n") + c.script + "\n\n\n\n");
    EXPECT_EQ(result.lines, c.lines) << c.script;
    if (c.new_gap.empty()) continue;
    std::string data = dir.read_file("G.DAT");
    size_t length = 1 + c.new_gap.size() + 4;
    ASSERT_EQ(data.size(), 3 * length) << c.script;
    EXPECT_EQ(data.substr(2 * length + 1, c.new_gap.size()), c.new_gap) << c.script;
  }
  // Back: a text of digits into raw bytes, and a text that holds other characters.
  write_text_field("0A0B0C", "XYZ");
  EXPECT_EQ(session_in(dir.path(), "USE T\nMODIFY STRUCTURE\nT\nX\n3\n\n").lines,
            (Lines{" Hexadecimal digits expected for field T in record 2...."}));
  write_text_field("0A0B0C", "");
  EXPECT_EQ(session_in(dir.path(), "USE T\nMODIFY STRUCTURE\nT\nX\n3\n\n").lines, (Lines{" 2 records converted...."}));
  EXPECT_EQ(dir.read_file("T.DAT"), std::string("\x0A\x0B\x0C\x00\x00\x00", 6));
}

TEST_F(RawBytes, TheStructureFormAsksTheirSize) {
  Lines lines = session_in(dir.path(), "CREATE R\nPAD\nX\n4\nN\nB\n\nLIST STRUCTURE\nCREATE Q\nPAD\nX\n0\n").lines;
  EXPECT_EQ(Lines(lines.begin() + 2, lines.begin() + 4),
            (Lines{"  1  PAD              X        4       0     3  filler", "  2  N                B        1       4     4"}));
  EXPECT_EQ(lines.back(), " Filler size must be 1 to 255....");
}

}  // namespace
