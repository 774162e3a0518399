// records/browse_test.cpp: BROWSE on the virtual console: the first screen (the
// header and rows as LIST lays them out, the cell line, the keys, the cursor and
// the highlighted row), the moves in every direction with and without FOR, LOCK,
// editing a cell of every type (exactly that field of that record changes; Esc
// and a refused value write nothing), Ctrl-T, F5, F7/F8, NOEDIT, a larger
// terminal and a resize, leaving, and the refusals before the grid.
#include <cstdio>
#include <string>
#include <vector>

#include "datafile/numbers.h"
#include "platform/virtual_console.h"
#include "records/records_fixture.h"

namespace {

namespace vc = platform::virtual_console;
using Lines = std::vector<std::string>;

// N: the record's number; a field of every type; LONG is wider than the screen.
const std::vector<datafile::FieldSpec> fields = {
    {"N", 'L', 4}, {"B", 'B', 1}, {"C", 'C', 1},  {"I", 'I', 2},      {"W", 'W', 2},
    {"R", 'R', 6}, {"S", 'S', 11}, {"TEXT", 'S', 41}, {"LONG", 'S', 100},
};

std::vector<std::string> row_of(int n) {
  return {std::to_string(n),          std::to_string(n % 256),        std::string(1, static_cast<char>('A' + n % 26)),
          std::to_string(-3 * n),     std::to_string(100 * n),        std::to_string(n) + ".5",
          "S" + std::to_string(n),    "TEXT " + std::to_string(n),    std::string(90, 'x') + std::to_string(n)};
}

// Keys by name: {Down} {CtrlEnd} {^T} ... as the virtual console takes them.
std::string keys(std::string_view script) {
  struct Named {
    const char* name;
    std::string codes;
  } const named[] = {
      {"Up", std::string("\0\x48", 2)},      {"Down", std::string("\0\x50", 2)},     {"Left", std::string("\0\x4b", 2)},
      {"Right", std::string("\0\x4d", 2)},   {"Home", std::string("\0\x47", 2)},     {"End", std::string("\0\x4f", 2)},
      {"PgUp", std::string("\0\x49", 2)},    {"PgDn", std::string("\0\x51", 2)},     {"CtrlHome", std::string("\0\x77", 2)},
      {"CtrlEnd", std::string("\0\x75", 2)}, {"BackTab", std::string("\0\x0f", 2)}, {"F1", std::string("\0\x3b", 2)},
      {"F2", std::string("\0\x3c", 2)},      {"F5", std::string("\0\x3f", 2)},       {"F7", std::string("\0\x41", 2)},
      {"F8", std::string("\0\x42", 2)},      {"Enter", "\r"},                        {"Esc", "\x1b"},
      {"Tab", "\t"},                         {"^T", "\x14"},
  };
  std::string out;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      out += script[i];
      continue;
    }
    size_t end = script.find('}', i);
    std::string_view name = script.substr(i + 1, end - i - 1);
    bool is_known = false;
    for (const Named& key : named)
      if (name == key.name) {
        out += key.codes;
        is_known = true;
      }
    EXPECT_TRUE(is_known) << name;
    i = end;
  }
  return out;
}

// The screen when the keys ran out.
struct Shown {
  Lines rows;  // 1-based: rows[r]
  std::vector<std::vector<uint8_t>> attributes;  // 1-based too, by row and column
  int cursor_column = 0, cursor_row = 0;
  std::string row(int r) const { return rows.at(r); }
  // The current record, as row 4 says it.
  int64_t position() const {
    size_t at = rows.at(4).find("FilePos:");
    return at == std::string::npos ? -1 : std::stoll(rows.at(4).substr(at + 8));
  }
};

class Browse : public ::testing::Test {
 protected:
  void SetUp() override { write(60); }
  void write(int count) {
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= count; ++n) rows.push_back(row_of(n));
    records_fixture::write_data_file(dir, "G", fields, rows);
    original = dir.read_file("G.DAT");
  }
  // kova on the keys (the first ends the opening screen): USE G, the command line,
  // then the grid's keys.
  Shown run(const std::string& command, const std::string& grid_keys, void (*before_start)() = nullptr) {
    records_fixture::session_in(dir.path(), "x" + support::line_keys("USE G") + support::line_keys(command) + keys(grid_keys),
                                false, before_start);
    Shown shown;
    shown.rows.push_back("");
    shown.attributes.emplace_back();
    const platform::ScreenSize size = vc::size_at_end_of_input();
    for (int r = 1; r <= size.rows; ++r) {
      shown.rows.push_back(vc::row_at_end_of_input(r));
      shown.attributes.emplace_back(1);
      for (int c = 1; c <= size.columns; ++c) shown.attributes.back().push_back(vc::cell_at_end_of_input(r, c).attribute);
    }
    shown.cursor_column = vc::cursor_column_at_end_of_input();
    shown.cursor_row = vc::cursor_row_at_end_of_input();
    return shown;
  }
  // LIST's rows of the records, cut as an 80-column grid cuts them.
  Lines listed(const std::string& argument) {
    Lines lines = records_fixture::stream_lines(dir.path(), "USE G\nLIST " + argument + "\n");
    for (std::string& line : lines) {
      line = line.substr(0, 80);
      line.erase(line.find_last_not_of(' ') + 1);
    }
    return lines;
  }
  support::TempDir dir;
  std::string original;
};

std::string hints = " Enter:Edit F5:Record F7:Locate F8:Continue ^T:Mark F1:Help Esc:Leave";

TEST_F(Browse, TheFirstScreen) {
  Shown shown = run("BROWSE", "");
  Lines list = listed("NEXT 18");
  ASSERT_EQ(list.size(), 19u);
  for (int r = 5; r <= 23; ++r) EXPECT_EQ(shown.row(r), list[r - 5]) << "row " << r;
  EXPECT_EQ(shown.row(24), " N L4: 1");
  EXPECT_EQ(shown.row(25), " " + hints);
  EXPECT_EQ(shown.position(), 1);
  EXPECT_EQ(shown.cursor_column, 10);
  EXPECT_EQ(shown.cursor_row, 6);
  // The current record's row in the highlight colour (12 on paper 0), the others in ink.
  EXPECT_EQ(shown.attributes[6][10], 0x0C);
  EXPECT_EQ(shown.attributes[6][80], 0x0C);
  EXPECT_EQ(shown.attributes[7][10], 0x07);
  // The cell line gives a whole value: a real as stored, a text with its length.
  EXPECT_EQ(run("BROWSE", "{Right}{Right}{Right}{Right}{Right}").row(24), " R R6: 1.5");
  EXPECT_EQ(run("BROWSE", "{End}").row(24), " LONG S100 (91): " + std::string(63, 'x'));
  // The FIELD list's order, not the structure's.
  Shown listed_fields = run("BROWSE FIELD S,N", "");
  EXPECT_EQ(listed_fields.row(5), "         S                    N");
  EXPECT_EQ(listed_fields.row(6), "      1  S1                   1");
}

TEST_F(Browse, MovesUpAndDownThePages) {
  struct Case {
    const char* command;
    const char* keys;
    int64_t top, current;  // the page's first record, the current one
    int cursor_row;
  } cases[] = {
      {"BROWSE", "{Down}", 1, 2, 7},
      {"BROWSE", "{Down}{Down}{Up}", 1, 2, 7},
      {"BROWSE", "{Up}", 1, 1, 6},  // at the first record: nothing
      {"BROWSE", "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 2, 19, 23},
      {"BROWSE", "{PgDn}", 19, 19, 6},
      {"BROWSE", "{Down}{PgDn}{PgDn}", 37, 38, 7},
      {"BROWSE", "{PgDn}{PgDn}{PgDn}", 43, 55, 18},  // 18 records on: only 6 more, the rest within the page
      {"BROWSE", "{PgDn}{PgDn}{PgDn}{PgDn}", 43, 60, 23},
      {"BROWSE", "{CtrlEnd}", 43, 60, 23},
      {"BROWSE", "{CtrlEnd}{Down}", 43, 60, 23},
      {"BROWSE", "{CtrlEnd}{PgUp}", 25, 42, 23},
      {"BROWSE", "{CtrlEnd}{PgUp}{PgUp}{PgUp}", 1, 6, 11},
      {"BROWSE", "{Down}{Down}{PgUp}", 1, 1, 6},
      {"BROWSE", "{CtrlEnd}{CtrlHome}", 1, 1, 6},
      // The grid starts at the current record; at the end of the file, at the last.
      {"GO 30", "", 30, 30, 6},
      {"GO 55", "", 43, 55, 18},
      {"GO BOTTOM", "{Down}", 43, 60, 23},
      // Through a FOR: only its records; up reads backwards from the page's first.
      {"BROWSE FOR (N<20)OR(N>50)", "", 1, 1, 6},
      {"BROWSE FOR (N<20)OR(N>50)", "{PgDn}", 12, 19, 13},
      {"BROWSE FOR (N<20)OR(N>50)", "{CtrlEnd}", 12, 60, 23},
      {"BROWSE FOR (N<20)OR(N>50)", "{CtrlEnd}{PgUp}", 1, 11, 16},
      {"BROWSE FOR N>50", "{CtrlEnd}{Up}{Up}", 51, 58, 13},
      {"BROWSE FOR N>100", "{Down}", 0, 1, 0},  // nothing to show
  };
  for (const Case& c : cases) {
    std::string command = c.command;
    std::string grid_keys = c.keys;
    if (command.rfind("GO", 0) == 0) {
      grid_keys = keys(c.keys);
      records_fixture::session_in(dir.path(), "x" + support::line_keys("USE G") + support::line_keys(command) +
                                                  support::line_keys("BROWSE") + grid_keys,
                                  false);
    } else {
      run(command, grid_keys);
    }
    std::string label = std::string(c.command) + " " + c.keys;
    std::string top = vc::row_at_end_of_input(6);
    if (c.top == 0) {
      EXPECT_EQ(top, "") << label;
      EXPECT_EQ(vc::row_at_end_of_input(24), " No record to show.") << label;
      continue;
    }
    EXPECT_EQ(std::stoll(top.substr(0, 7)), c.top) << label;
    std::string file_line = vc::row_at_end_of_input(4);
    EXPECT_EQ(std::stoll(file_line.substr(file_line.find("FilePos:") + 8)), c.current) << label;
    EXPECT_EQ(vc::cursor_row_at_end_of_input(), c.cursor_row) << label;
    std::string current_row = vc::row_at_end_of_input(c.cursor_row);
    EXPECT_EQ(std::stoll(current_row.substr(0, 7)), c.current) << label;
  }
}

const char* const all_header = "                   N   B C      I     W              R S          TEXT";

TEST_F(Browse, CellsAndTheColumnsSideways) {
  struct Case {
    const char* command;
    const char* keys;
    const char* header;  // row 5
    int cursor_column;
    const char* cell_line;
  } cases[] = {
      {"BROWSE", "{Right}", all_header, 22, " B B1: 1"},
      {"BROWSE", "{Tab}{Tab}{BackTab}", all_header, 22, " B B1: 1"},
      {"BROWSE", "{Left}", all_header, 10, " N L4: 1"},
      // TEXT whole on the screen: the columns before it go as far as that needs.
      {"BROWSE", "{Right}{Right}{Right}{Right}{Right}{Right}{Right}",
       "                      R S          TEXT                                     LONG", 36,
       " TEXT S41 (6): TEXT 1"},
      {"BROWSE", "{End}", "         LONG", 10, " LONG S100 (91): " "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"BROWSE", "{End}{Home}", all_header, 10, " N L4: 1"},
      {"BROWSE", "{End}{Left}", "         TEXT                                     LONG", 10, " TEXT S41 (6): TEXT 1"},
      // LOCK: N stays in place however far the columns scroll.
      {"BROWSE LOCK 1", "{End}", "                   N LONG", 22, nullptr},
      {"BROWSE LOCK 1", "{End}{Left}", "                   N TEXT                                     LONG", 22, nullptr},
      // Locked columns that leave no room: as many stay as leave a column's room.
      {"BROWSE LOCK 2 FIELD TEXT,LONG,N", "{End}", "         TEXT                                               N", 51, nullptr},
  };
  for (const Case& c : cases) {
    Shown shown = run(c.command, c.keys);
    std::string label = std::string(c.command) + " " + c.keys;
    EXPECT_EQ(shown.row(5), c.header) << label;
    EXPECT_EQ(shown.cursor_column, c.cursor_column) << label;
    EXPECT_EQ(shown.cursor_row, 6) << label;
    if (c.cell_line != nullptr) {
      EXPECT_EQ(shown.row(24).substr(0, 79), std::string(c.cell_line).substr(0, 79)) << label;
    }
  }
}

// The bytes a field of record n holds after an edit: the other records, and the
// other fields of n, as they were.
std::string with_field(const std::string& data, int n, int field, const std::string& value) {
  const int length = 4 + 1 + 1 + 2 + 2 + 6 + 11 + 41 + 100;
  int offset = 0;
  for (int f = 0; f < field; ++f) offset += fields[f].size;
  uint8_t bytes[255] = {};
  const datafile::FieldSpec& spec = fields[field];
  if (datafile::is_text_type(spec.type))
    datafile::encode_text(spec.type, static_cast<uint8_t>(spec.size), value, bytes);
  else
    datafile::encode_number(spec.type, std::stod(value), bytes);
  std::string changed = data;
  changed.replace(static_cast<size_t>((n - 1) * length + offset), spec.size,
                  std::string(reinterpret_cast<char*>(bytes), spec.size));
  return changed;
}

TEST_F(Browse, AnEditWritesThatRecordAlone) {
  struct Case {
    const char* keys;
    int record, field;  // -1: nothing written
    std::string value;
  } cases[] = {
      {"{Enter}77{Enter}", 1, 0, "77"},
      {"{Down}{Right}{F2}7{Enter}", 2, 1, "7"},
      {"{Right}{Right}{Enter}z", 1, 2, "z"},  // a character fills the cell: written
      {"{Right}{Right}{Right}{Enter}-123{Enter}", 1, 3, "-123"},
      {"{Right}{Right}{Right}{Right}{Enter}65535", 1, 4, "65535"},
      {"{Right}{Right}{Right}{Right}{Right}{Enter}2.25{Enter}", 1, 5, "2.25"},
      {"{Right}{Right}{Right}{Right}{Right}{Right}{Enter}HELLO{Enter}", 1, 6, "HELLO"},
      {"{End}{Left}{Enter}X{Enter}", 1, 7, "XEXT 1"},
      // LONG, wider than the screen, is edited over rows of 70: Down goes to the second.
      {"{End}{Enter}{Down}y{Enter}", 1, 8, std::string(70, 'x') + "y" + std::string(19, 'x') + "1"},
      {"{PgDn}{Right}{Right}{Right}{Enter}5{Down}", 19, 3, "5"},  // leaving with Down writes too
      {"{Enter}5{Esc}", -1, 0, ""},
      {"{Right}{Enter}300{Enter}{Esc}", -1, 0, ""},  // refused by the editor, then Esc
      {"{Enter}{Enter}", -1, 0, ""},                  // the same value: nothing to write
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir.write_file("G.DAT", original));
    run("BROWSE", c.keys);
    std::string expected = c.record < 0 ? original : with_field(original, c.record, c.field, c.value);
    EXPECT_TRUE(dir.read_file("G.DAT") == expected) << c.keys;
  }
  // With NOEDIT nothing is edited.
  ASSERT_TRUE(dir.write_file("G.DAT", original));
  Shown shown = run("BROWSE NOEDIT", "{Enter}77{Enter}{^T}");
  EXPECT_TRUE(dir.read_file("G.DAT") == original);
  EXPECT_FALSE(platform::file_exists(dir.file("G.mrk")));
  EXPECT_EQ(shown.row(24), " The grid is read-only (NOEDIT)....");
  EXPECT_EQ(shown.row(25), "  (read-only) F5:Record F7:Locate F8:Continue F1:Help Esc:Leave");
}

TEST_F(Browse, CtrlTMarksAndUnmarks) {
  struct Case {
    const char* keys;
    std::vector<uint32_t> marks;
    const char* row_7;
  } cases[] = {
      {"{Down}{^T}", {2}, "      2*   2"},
      {"{Down}{^T}{Up}{^T}", {2, 1}, "      2*   2"},
      {"{Down}{^T}{^T}", {}, "      2    2"},
  };
  for (const Case& c : cases) {
    platform::remove_file(dir.file("G.mrk"));
    Shown shown = run("BROWSE FIELD B", c.keys);
    std::string list = dir.read_file("G.mrk");
    std::vector<uint32_t> marks;
    for (size_t at = 0; at + 4 <= list.size(); at += 4)
      marks.push_back(static_cast<uint8_t>(list[at]) | static_cast<uint8_t>(list[at + 1]) << 8);
    EXPECT_EQ(marks, c.marks) << c.keys;
    EXPECT_EQ(shown.row(7), c.row_7) << c.keys;
  }
}

TEST_F(Browse, RecordNumberAndLocate) {
  struct Case {
    const char* command;
    const char* keys;
    int64_t current;
    const char* cell_line;  // row 24; nullptr: the cell's value
  } cases[] = {
      {"BROWSE", "{F5}45{Enter}", 45, nullptr},
      {"BROWSE", "{F5}99{Enter}", 1, " Record out of range...."},
      {"BROWSE", "{F5}4X{Enter}", 1, " Numeric data expected...(see 4X)..."},
      {"BROWSE", "{F5}45{Esc}", 1, nullptr},
      {"BROWSE FOR N>10", "{F5}5{Enter}", 11, " Record 5 does not satisfy the FOR condition...."},
      {"BROWSE", "{F7}N>30{Enter}", 31, nullptr},
      {"BROWSE", "{F7}N>30{Enter}{F8}{F8}", 33, nullptr},
      {"BROWSE", "{Down}{Down}{F7}N>1{Enter}", 3, nullptr},  // from the current record on
      {"BROWSE", "{F7}N>100{Enter}", 1, " No record found: the position is kept...."},
      {"BROWSE", "{F7}N=60{Enter}{F8}", 60, " No record found: the position is kept...."},
      {"BROWSE", "{F8}", 1, " CONTINUE without LOCATE...."},
      {"BROWSE", "{F7}{Esc}", 1, nullptr},
      // Within the grid's FOR: both conditions.
      {"BROWSE FOR N>40", "{F7}B<45{Enter}", 41, nullptr},
      {"BROWSE FOR N>40", "{F7}B<45{Enter}{F8}{F8}{F8}{F8}", 44, " No record found: the position is kept...."},
  };
  for (const Case& c : cases) {
    Shown shown = run(c.command, c.keys);
    std::string label = std::string(c.command) + " " + c.keys;
    EXPECT_EQ(shown.position(), c.current) << label;
    if (c.cell_line != nullptr)
      EXPECT_EQ(shown.row(24), c.cell_line) << label;
    else
      EXPECT_EQ(shown.row(24), " N L4: " + std::to_string(c.current)) << label;
  }
}

// Keys that must arrive at given virtual times, for the resize test.
std::string early_keys, late_keys;
void resize_on_the_way() {
  vc::set_terminal_size(30, 100);
  vc::push_keys(early_keys);
  vc::resize_terminal_at(5000, 40, 150);
  vc::push_keys_at(10000, late_keys);
}

TEST_F(Browse, TakesTheTerminalsSizeAndFollowsAResize) {
  early_keys = "x" + support::line_keys("USE G") + support::line_keys("BROWSE") + keys("{Down}");
  late_keys = keys("{PgDn}");
  records_fixture::session_in(dir.path(), "", false, resize_on_the_way);
  // 40 rows: 33 records on rows 6-38, the cell line and the keys below; 150
  // columns show every field but LONG.
  EXPECT_EQ(vc::size_at_end_of_input(), (platform::ScreenSize{40, 150}));
  EXPECT_EQ(vc::row_at_end_of_input(5), std::string(all_header) + "                                     LONG");
  // The resize put record 2 on the first row; PgDn: 33 records on, as far as 60 goes.
  EXPECT_EQ(std::stoll(vc::row_at_end_of_input(6).substr(0, 7)), 28);
  EXPECT_EQ(std::stoll(vc::row_at_end_of_input(38).substr(0, 7)), 60);
  EXPECT_EQ(vc::row_at_end_of_input(39), " N L4: 35");
  EXPECT_EQ(vc::row_at_end_of_input(40), " " + hints);
  EXPECT_EQ(vc::cursor_row_at_end_of_input(), 13);
  // Before the resize the grid had 30 rows: rows 6-28 held 23 records.
  early_keys = "x" + support::line_keys("USE G") + support::line_keys("BROWSE") + keys("{PgDn}");
  late_keys = "";
  records_fixture::session_in(dir.path(), "", false, [] {
    vc::set_terminal_size(30, 100);
    vc::push_keys(early_keys);
  });
  EXPECT_EQ(vc::size_at_end_of_input(), (platform::ScreenSize{30, 100}));
  EXPECT_EQ(std::stoll(vc::row_at_end_of_input(6).substr(0, 7)), 24);
  EXPECT_EQ(vc::row_at_end_of_input(29), " N L4: 24");
}

TEST_F(Browse, LeavingPutsTheScreenBackAtTheRecordUnderTheCursor) {
  Shown shown = run("BROWSE", "{Down}{Down}{Esc}");
  EXPECT_EQ(shown.position(), 3);
  EXPECT_EQ(shown.row(5), "\u2666 BROWSE");
  EXPECT_EQ(shown.row(6), "\u2666");
  EXPECT_EQ(shown.row(7), "");
  EXPECT_EQ(shown.cursor_row, 6);
  EXPECT_EQ(shown.cursor_column, 3);
  // Row 4 is drawn anew: a longer position text before BROWSE started further left.
  std::vector<std::vector<std::string>> many(100000, std::vector<std::string>{"1"});  // FilePos:100000
  records_fixture::write_data_file(dir, "M", {{"N", 'B', 1}}, many);
  records_fixture::session_in(dir.path(), "x" + support::line_keys("USE M") + support::line_keys("GO BOTTOM") +
                                              support::line_keys("BROWSE") + keys("{CtrlHome}{Esc}"),
                              false);
  std::string file_line = vc::row_at_end_of_input(4);
  ASSERT_GE(file_line.size(), 11u);
  EXPECT_EQ(file_line.substr(file_line.size() - 11), "  FilePos:1") << file_line;
  // F1 shows the help page of BROWSE; Esc closes it, the grid as it was.
  Shown help = run("BROWSE", "{F1}");
  EXPECT_NE(help.row(3).find(" BROWSE "), std::string::npos) << help.row(3);
  EXPECT_EQ(run("BROWSE", "{F1}{Esc}").row(6), listed("NEXT 1")[1]);
}

TEST_F(Browse, RefusedBeforeTheGrid) {
  struct Case {
    const char* command;
    int row;  // of the message: under the command line, or the grid's cell line
    const char* message;
  } cases[] = {
      {"BROWSE LOCK X", 6, " LOCK requires a number of fields..( see X..."},
      {"BROWSE LOCK -1", 6, " LOCK requires a number of fields..( see -1..."},
      {"BROWSE ALL", 6, " Sintax does not require \"ALL\"..."},
      {"BROWSE FIELD NOPE", 6, " Invalid field name..( see NOPE..."},
      {"BROWSE NOW", 6, " Sintax error..( see NOW..."},
      // A field the condition names is looked up at the first record asked: the
      // grid is there, with the message on its cell line.
      {"BROWSE FOR NOPE>1", 24, " Unknown identifier...(see NOPE).."},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.command, "").row(c.row), c.message) << c.command;
  support::SessionResult stream = records_fixture::session_in(dir.path(), "USE G\nBROWSE\nBROW\n");
  EXPECT_EQ(stream.lines, (Lines{" BROWSE needs a terminal: use LIST....", " BROWSE needs a terminal: use LIST...."}));
  EXPECT_EQ(stream.exit_code, 3);
}

// The types beyond the old ones: reals of four and eight bytes in the real
// editor and their exact text on the cell line, a whole type of eight bytes, and
// raw bytes, shown as their digits and not edited.
TEST(BrowseTypes, EveryTypeOnTheCellLineAndInItsEditor) {
  support::TempDir dir;
  const std::vector<datafile::FieldSpec> reals = {{"N", 'L', 4}, {"F", 'F', 4}, {"D", 'D', 8}};
  std::vector<datafile::FieldSpec> all = reals;
  all.push_back({"J", 'J', 8});
  all.push_back({"X", 'X', 3});
  // J (a signed 64-bit whole number) as its eight bytes, least significant first.
  auto q = [](int64_t value) {
    std::string bytes;
    for (int k = 0; k < 8; ++k) bytes += static_cast<char>(static_cast<uint64_t>(value) >> (8 * k) & 0xFF);
    return bytes;
  };
  const std::string raw = "\x0a\xb0\x0c";
  auto record = [&](const std::string& n, const std::string& f, int64_t q_value) {
    return records_fixture::record_bytes(reals, {{n, f, "0.1"}}) + q(q_value) + raw;
  };
  std::string data;
  for (int n = 1; n <= 3; ++n) data += record(std::to_string(n), "2.5", -9);
  ASSERT_TRUE(dir.write_file("G.str", datafile::structure_file_bytes(all)));
  auto browse = [&](const std::string& grid_keys) {
    records_fixture::session_in(dir.path(), "x" + support::line_keys("USE G") + support::line_keys("BROWSE") + keys(grid_keys),
                                false);
    return vc::row_at_end_of_input(24);
  };
  struct Case {
    const char* keys;
    const char* cell_line;
    std::string stored;  // record 1's bytes after the keys
  } cases[] = {
      {"{Right}", " F F4: 2.5", data.substr(0, 27)},
      {"{Right}{Right}", " D D8: 0.1", data.substr(0, 27)},
      {"{Right}{Right}{Right}", " J J8: -9", data.substr(0, 27)},
      {"{End}", " X X3: 0AB00C", data.substr(0, 27)},
      {"{End}{Enter}", " Field X holds raw bytes, which are not edited....", data.substr(0, 27)},
      {"{Right}{Enter}0.25{Enter}", " F F4: 0.25", record("1", "0.25", -9)},
      {"{Right}{Right}{Right}{Enter}123456789012{Enter}", " J J8: 123456789012", record("1", "2.5", 123456789012)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dir.write_file("G.DAT", data));
    EXPECT_EQ(browse(c.keys), c.cell_line) << c.keys;
    std::string after = dir.read_file("G.DAT");
    EXPECT_TRUE(after.substr(0, 27) == c.stored) << c.keys;
    EXPECT_TRUE(after.substr(27) == data.substr(27)) << c.keys << ": another record changed";
  }
}

}  // namespace
