// records/structure_report_test.cpp: DISPLAY STRUCTURE and LIST STRUCTURE: the table
// of fields and what does not fit (bytes in no field, overlaps, a size that is no
// whole number of records and the lengths that would fit it); CHECK and MARK on
// a file with planted values its types cannot hold; the pages and the printer.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafile/data_fixture.h"
#include "platform/virtual_console.h"
#include "records/records_fixture.h"
#include "records/commands/structure_report_test_hooks.h"

namespace {

using Lines = std::vector<std::string>;
using records_fixture::session_in;
namespace vc = platform::virtual_console;

datafile::FieldTable table_of(const std::vector<fixture::Field>& fields) {
  datafile::FieldTable table;
  for (const fixture::Field& f : fields) {
    datafile::FieldDescriptor& d = table.fields[table.field_count++];
    d.name = f.name;
    d.type = f.type;
    d.size = static_cast<uint8_t>(f.size);
    d.offset = static_cast<uint8_t>(f.offset);
    table.record_length = static_cast<uint16_t>(table.record_length + f.size);
  }
  return table;
}

// The rows after the record count: what the report flags.
Lines flags(const records::StructureRows& report) {
  return Lines(report.rows.begin() + static_cast<long>(report.fields_end) + 3, report.rows.end());
}

TEST(FittingRecordLengths, NearestFirstAtMostFive) {
  struct Case {
    int64_t size;
    int length;
    std::vector<int> lengths;
  } cases[] = {
      {1240007, 62, {}},                // 62 * 20000 + 7: no length from 2 to 1000 divides it
      {3843, 62, {61, 63, 21, 9, 7}},   // 3 * 3 * 7 * 61: at equal distance the shorter first
      {20, 3, {2, 4, 5, 10, 20}},
      {2 * 997, 1000, {997, 2}},        // the file's own size is a length too when it is 1000 or less
      {1009, 10, {}},                   // a prime past 1000
  };
  for (const Case& c : cases)
    EXPECT_EQ(records::fitting_record_lengths(c.size, c.length), c.lengths) << c.size << " " << c.length;
}

TEST(StructureRows, TheTableAndTheCounts) {
  datafile::FieldTable table = table_of(fixture::packed({{"CODE", 'W', 2, 0}, {"NAME", 'S', 26, 0}, {"PRICE", 'R', 6, 0}}));
  records::StructureRows report = records::structure_rows(table, "/d/SHOP.str", 340);
  EXPECT_EQ(report.rows, (Lines{"Structure of /d/SHOP.str",
                                " No  Name             Type  Size  Offset   End",
                                "  1  CODE             W        2       0     1",
                                "  2  NAME             S       26       2    27",
                                "  3  PRICE            R        6      28    33",
                                "Record length: 34 bytes", "File size: 340 bytes", "Records: 10"}));
  EXPECT_EQ(report.rows[report.header_row].substr(0, 3), " No");
  EXPECT_EQ(report.fields_end, 5u);
}

TEST(StructureRows, WhatDoesNotFit) {
  struct Case {
    const char* what;
    std::vector<fixture::Field> fields;
    int64_t size;
    Lines flags;
  } cases[] = {
      {"one byte short", fixture::packed({{"A", 'L', 4, 0}, {"B", 'S', 57, 0}}), 62 * 3,
       {"File size 186 is not a multiple of the record length 61: 3 bytes after record 3 are not shown....",
        "Record lengths that divide it, nearest first: 62 (3 records), 31 (6 records), 93 (2 records), "
        "6 (31 records), 3 (62 records)."}},
      {"shorter than one record", fixture::packed({{"A", 'S', 10, 0}}), 7,
       {"File size 7 is not a multiple of the record length 10: its 7 bytes are not shown....",
        "Record lengths that divide it, nearest first: 7 (1 record)."}},
      {"no length fits", fixture::packed({{"A", 'S', 62, 0}}), 1240007,
       {"File size 1240007 is not a multiple of the record length 62: 7 bytes after record 20000 are not "
        "shown....",
        "No record length from 2 to 1000 divides 1240007."}},
      // A and B share bytes 0-1, so the 5 bytes the sizes add up to leave 2 and 4 uncovered.
      {"gaps and overlaps", {{"A", 'I', 2, 0}, {"B", 'I', 2, 0}, {"C", 'B', 1, 3}}, 5 * 4,
       {"Byte 2 is in no field.", "Byte 4 is in no field.",
        "Fields A and B overlap in bytes 0-1: allowed, each reads them as its own type."}},
      {"a run of bytes and a one-byte overlap", {{"A", 'S', 4, 0}, {"B", 'W', 2, 3}, {"C", 'L', 4, 0}}, 0,
       {"Bytes 5-9 are in no field.", "Fields A and B overlap in byte 3: allowed, each reads them as its own type.",
        "Fields A and C overlap in bytes 0-3: allowed, each reads them as its own type.",
        "Fields B and C overlap in byte 3: allowed, each reads them as its own type."}},
      {"one byte left over", fixture::packed({{"A", 'S', 10, 0}}), 21,
       {"File size 21 is not a multiple of the record length 10: 1 byte after record 2 is not shown....",
        "Record lengths that divide it, nearest first: 7 (3 records), 3 (7 records), 21 (1 record)."}},
      {"a filler covers its bytes", fixture::packed({{"A", 'B', 1, 0}, {"GAP1", 'X', 3, 0}, {"B", 'L', 4, 0}}), 16,
       {}},
  };
  for (const Case& c : cases) {
    records::StructureRows report = records::structure_rows(table_of(c.fields), "S.str", c.size);
    EXPECT_EQ(flags(report), c.flags) << c.what;
  }
  records::StructureRows report =
      records::structure_rows(table_of(fixture::packed({{"GAP1", 'X', 3, 0}})), "S.str", 3);
  EXPECT_EQ(report.rows[2], "  1  GAP1             X        3       0     2  filler");
}

// {===== CHECK and MARK

// BAD.DAT: NAME S 6, PRICE R 6, FLAG C 1, QTY I 2 (15 bytes), QTY = the record number.
class PlantedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.write_file("BAD.str", fixture::structure_bytes(fixture::packed(
                                              {{"NAME", 'S', 6, 0}, {"PRICE", 'R', 6, 0}, {"FLAG", 'C', 1, 0},
                                               {"QTY", 'I', 2, 0}}))));
    struct Planted {
      uint8_t length;                 // NAME's length byte
      std::string price;              // PRICE's 6 bytes
      char flag;
    } records[] = {
        {3, std::string("\x81\0\0\0\0\0", 6), 'A'},  // 1: 1.0, all fits
        {9, std::string(6, '\0'), 'B'},              // 2: a length past 5
        {2, std::string("\0\0\0\0\x01\0", 6), 'C'},  // 3: a fraction without an exponent
        {0, std::string(6, '\0'), '\x07'},           // 4: a bell
        {5, std::string("\0\0\0\0\0\x80", 6), ' '},  // 5: only the sign without an exponent: fits
        {6, std::string(6, '\0'), '\x7f'},           // 6: a length past 5 and DEL
        {200, std::string(6, '\0'), 'D'},            // 7
        {7, std::string(6, '\0'), 'E'},              // 8
    };
    std::string data;
    int16_t qty = 1;
    for (const Planted& r : records) {
      data += static_cast<char>(r.length);
      data += "abcde";
      data += r.price;
      data += r.flag;
      uint8_t number[2];
      datafile::put_u16(number, static_cast<uint16_t>(qty++));
      data.append(reinterpret_cast<const char*>(number), 2);
    }
    ASSERT_TRUE(dir.write_file("BAD.DAT", data));
  }
  // The lines after the report's record count.
  Lines check(const std::string& commands) {
    Lines lines = session_in(dir.path(), "USE BAD\n" + commands).lines;
    auto at = std::find(lines.begin(), lines.end(), "Records: 8");
    EXPECT_NE(at, lines.end());
    return at == lines.end() ? lines : Lines(at + 1, lines.end());
  }
  support::TempDir dir;
};

TEST_F(PlantedValues, CheckNamesTheFieldsAndTheFirstRecords) {
  struct Case {
    const char* command;
    Lines found;
  } cases[] = {
      {"DISPLAY STRUCTURE CHECK",
       {"Field NAME: a length above 5 in 4 records (2, 6, 7, ...).",
        "Field PRICE: a zero exponent with a fraction that is not zero in 1 record (3).",
        "Field FLAG: a control character in 2 records (4, 6).",
        "6 records have values their field cannot hold...."}},
      {"LIST STRU CHEC FOR (QTY>3)",
       {"Field NAME: a length above 5 in 3 records (6, 7, 8).", "Field FLAG: a control character in 2 records (4, 6).",
        "4 records have values their field cannot hold...."}},
      {"GO 3\nLIST STRUCTURE CHECK NEXT 2\nDISPLAY FIELD QTY",  // the position stays
       {"Field PRICE: a zero exponent with a fraction that is not zero in 1 record (3).",
        "Field FLAG: a control character in 1 record (4).", "2 records have values their field cannot hold....",
        "            QTY", "      3       3"}},
      {"DISPLAY STRUCTURE CHECK FOR (QTY=1) OR (QTY=5)", {"Every value fits its field."}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.command), c.found) << c.command;
}

TEST_F(PlantedValues, MarkPutsThoseRecordsInTheMarkListAndRecallTakesThemBack) {
  Lines lines = check("DISPLAY STRUCTURE CHECK MARK\nLIST FIELD QTY\nRECALL\nCOUNT FOR (*)\n");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
            (Lines{"6 records have values their field cannot hold....", "6 records marked...", "            QTY",
                   "      1       1", "      2*      2", "      3*      3", "      4*      4", "      5       5",
                   "      6*      6", "      7*      7", "      8*      8", " 6 records recalled...", "0 records."}));
  // Marked records are marked once: a second MARK adds only those not marked yet.
  lines = check("DELETE NEXT 2\nDISPLAY STRUCTURE CHECK MARK\nCOUNT FOR (*)\n");
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"6 records have values their field cannot hold....", "5 records marked...", "7 records."}));
}

TEST_F(PlantedValues, Refusals) {
  struct Case {
    std::string input;
    Lines lines;
  } cases[] = {
      {"USE\nDISPLAY STRUCTURE", {" No file in use...."}},
      {"USE BAD\nDISPLAY STRUCTURE FOR (QTY>1)", {" Sintax error..( see FOR (QTY>1)..."}},
      {"USE BAD\nLIST STRUCTURE CHECK FIELD QTY", {" Sintax does not require \"FIELD\"..."}},
      {"USE BAD\nLIST STRUCTURE CHECK FOR (QTY>", {" \")\" required"}},
      {"USE BAD\nLIST STRUCTURE CHECK NEXT 0", {" NEXT requires a number above 0..( see NEXT 0..."}},
      {"USE BAD\nDISPLAY STRUCTURE CHECKED", {" Sintax error..( see CHECKED..."}},
  };
  for (const Case& c : cases) {
    support::SessionResult result = session_in(dir.path(), c.input + "\n");
    EXPECT_EQ(result.lines, c.lines) << c.input;
    EXPECT_EQ(result.exit_code, 3) << c.input;
  }
  // MARK writes the mark list: a file opened for reading only refuses it first.
  Lines lines = records_fixture::lines_on_read_only_file(dir.file("BAD.DAT"), dir.file("BAD.str"),
                                                         {{records::display_command, "STRUCTURE CHECK MARK"}});
  EXPECT_EQ(lines, (Lines{" File " + dir.file("BAD.DAT") + " is read-only...."}));
}

// {===== pages and the printer

// W.DAT: 30 fields, so the report is longer than a window.
class LongStructure : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<fixture::Field> fields;
    for (int i = 1; i <= 30; ++i) fields.push_back({"F" + std::to_string(i), 'B', 1, 0});
    ASSERT_TRUE(dir.write_file("W.str", fixture::structure_bytes(fixture::packed(fields))));
    ASSERT_TRUE(dir.write_file("W.DAT", std::string(61, 'x')));
  }
  std::string window() {
    std::string shown;
    for (int row = 5; row <= 24; ++row) shown += vc::row_at_end_of_input(row) + "\n";
    return shown;
  }
  support::TempDir dir;
};

TEST_F(LongStructure, DisplayPagesWithTheHeadingAgainAndListRunsOn) {
  const std::string prompt = "Press <ESC> for quit or any key for continue...";
  session_in(dir.path(), "xUSE W\rDISPLAY STRUCTURE\r", false);
  std::string first = window();
  EXPECT_NE(first.find(prompt), std::string::npos) << first;
  EXPECT_EQ(first.find(" 30  F30"), std::string::npos) << first;
  session_in(dir.path(), "xUSE W\rDISPLAY STRUCTURE\r ", false);
  std::string second = window();
  EXPECT_EQ(second.rfind(" No  Name", 0), 0u) << second;  // the heading again, at the top
  EXPECT_NE(second.find(" 30  F30"), std::string::npos) << second;
  EXPECT_NE(second.find("File size 61 is not a multiple of the record length 30"), std::string::npos) << second;
  session_in(dir.path(), "xUSE W\rLIST STRUCTURE\r", false);
  std::string listed = window();
  EXPECT_EQ(listed.find(prompt), std::string::npos) << listed;
  EXPECT_NE(listed.find("Record lengths that divide it"), std::string::npos) << listed;
}

TEST_F(LongStructure, ThePrintToggleSendsTheReportToThePrinter) {
  std::string printer = dir.file("printer.txt");
  setenv("KOVA_PRINTER", printer.c_str(), 1);
  Lines lines = session_in(dir.path(), "USE W\n\x10LIST STRUCTURE CHECK\n\x10").lines;
  unsetenv("KOVA_PRINTER");
  // What USE said is not printed: the toggle came on after it.
  std::string shown;
  for (size_t i = 1; i < lines.size(); ++i) shown += lines[i] + "\n";
  EXPECT_EQ(dir.read_file("printer.txt"), shown);
  EXPECT_NE(shown.find("Every value fits its field.\n"), std::string::npos) << shown;
}

}  // namespace
