// tests/e2e/browse_test.cpp: BROWSE in a real terminal (tmux): the first screen on
// the example data (the header and rows as LIST lays them out, the cell line, the
// keys, the cursor), scrolling every way on a file of a million records, LOCK,
// an edit of each field type writing exactly that record's bytes and Esc writing
// nothing, Ctrl-T, F7/F8, and a resize.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "datafile/descriptor.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

const std::string build_dir = KOVA_BUILD_DIR;
const std::string kova = build_dir + "/kova";
using Place = support::TmuxSession::Place;

class BrowseTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
  // The lines stream mode gives for input in the test's directory.
  std::vector<std::string> stream_lines(const std::string& input) {
    support::RunOptions options;
    options.directory = dir.path();
    options.stdin_bytes = input;
    std::string out = support::run_program(kova, options).stdout_bytes;
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      lines.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // kova in tmux, past its opening screen, with the file in use and BROWSE given.
  void open(support::TmuxSession& session, const std::string& file, const std::string& browse) {
    ASSERT_TRUE(session.pass_opening_screen()) << session.screen();
    session.send_line("USE " + file);
    ASSERT_TRUE(session.wait_for("FilePos:")) << session.screen();
    session.send_line(browse);
    ASSERT_TRUE(session.wait_for("Esc:Leave")) << session.screen();
  }
  // Waits until the file holds bytes; false at the timeout.
  bool wait_for_file(const std::string& name, const std::string& bytes) {
    for (int k = 0; k < 100; ++k) {
      if (dir.read_file(name) == bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  support::TempDir dir;
};

// Up to 80 columns of a row, its trailing blanks dropped, as the grid shows it.
std::string cut(const std::string& row) {
  std::string shown = row.substr(0, 80);
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

TEST_F(BrowseTerminal, TheFirstScreenOnTheExampleData) {
  support::RunOptions options;
  options.directory = dir.path();
  ASSERT_EQ(support::run_program(build_dir + "/make_examples", options).exit_code, 0);
  std::vector<std::string> listed = stream_lines("USE STOC\nLIST NEXT 18\n");
  ASSERT_GE(listed.size(), 19u);
  support::TmuxSession session(kova, dir.path());
  open(session, "STOC", "BROWSE");
  ASSERT_TRUE(session.wait_for_cursor(Place{10, 6})) << session.cursor();
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(session.row(row), cut(listed[row - 5])) << "row " << row;
  EXPECT_EQ(session.row(24), " CLASS C1: A");
  EXPECT_EQ(session.row(25), "  Enter:Edit F5:Record F7:Locate F8:Continue ^T:Mark F1:Help Esc:Leave");
  EXPECT_NE(session.row(4).find("FilePos:1"), std::string::npos) << session.row(4);
  session.press("Escape");
  ASSERT_TRUE(session.wait_without("Esc:Leave")) << session.screen();
  EXPECT_EQ(session.row(5), "\u2666 BROWSE");  // USE cleared the command window
  EXPECT_EQ(session.row(6), "\u2666");
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
}

// N: the record's number; K: N mod 100. 6 bytes a record.
std::string numbered(int count) {
  std::string data;
  for (int n = 1; n <= count; ++n) {
    uint8_t bytes[6];
    datafile::put_i32(bytes, n);
    datafile::put_u16(bytes + 4, static_cast<uint16_t>(n % 100));
    data.append(reinterpret_cast<char*>(bytes), 6);
  }
  return data;
}

// Record n's row in the grid: its number in 7 columns and the mark's, N in 11, K in 6.
std::string numbered_row(int n) {
  auto right = [](const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; };
  return right(std::to_string(n), 7) + "  " + right(std::to_string(n), 11) + " " + right(std::to_string(n % 100), 6);
}

TEST_F(BrowseTerminal, ScrollsEveryWayOnAMillionRecords) {
  const datafile::FieldSpec fields[] = {{"N", 'L', 4}, {"K", 'I', 2}};
  ASSERT_TRUE(dir.write_file("M.str", datafile::structure_file_bytes(fields)));
  ASSERT_TRUE(dir.write_file("M.DAT", numbered(1000000)));
  support::TmuxSession session(kova, dir.path());
  open(session, "M", "BROWSE");
  struct Step {
    const char* key;
    int top;              // the record on row 6
    const char* current;  // FilePos
    Place cursor;
  } steps[] = {
      {"Down", 1, "FilePos:2", {10, 7}},
      {"PageDown", 19, "FilePos:20", {10, 7}},
      {"C-End", 999983, "FilePos:1000000", {10, 23}},
      {"PageUp", 999965, "FilePos:999982", {10, 23}},
      {"Up", 999965, "FilePos:999981", {10, 22}},
      {"Right", 999965, "FilePos:999981", {22, 22}},
      {"Left", 999965, "FilePos:999981", {10, 22}},
      {"C-Home", 1, "FilePos:1", {10, 6}},
  };
  for (const Step& step : steps) {
    session.press(step.key);
    ASSERT_TRUE(session.wait_for_cursor(step.cursor)) << step.key << ": " << session.cursor();
    ASSERT_TRUE(session.wait_for(step.current)) << step.key << "\n" << session.screen();
    EXPECT_EQ(session.row(6), numbered_row(step.top)) << step.key;
  }
  // Through a FOR: the records with K=7, found forwards and read backwards.
  session.press("Escape");
  ASSERT_TRUE(session.wait_without("Esc:Leave")) << session.screen();
  session.send_line("BROWSE FOR K=7");
  ASSERT_TRUE(session.wait_for(numbered_row(7))) << session.screen();
  EXPECT_EQ(session.row(23), numbered_row(1707));
  session.press("C-End");
  ASSERT_TRUE(session.wait_for("FilePos:999907")) << session.screen();
  EXPECT_EQ(session.row(6), numbered_row(998207));
  session.press("PageUp");
  ASSERT_TRUE(session.wait_for(numbered_row(996407))) << session.screen();
  EXPECT_EQ(session.row(23), numbered_row(998107));
  session.press("Escape");
  ASSERT_TRUE(session.wait_without("Esc:Leave")) << session.screen();
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
}

// A field of each type; TEXT makes the row wider than the screen.
const datafile::FieldSpec typed_fields[] = {
    {"B", 'B', 1}, {"C", 'C', 1}, {"I", 'I', 2}, {"W", 'W', 2}, {"L", 'L', 4},
    {"R", 'R', 6}, {"S", 'S', 9}, {"TEXT", 'S', 61},
};

std::string field_bytes(const datafile::FieldSpec& field, const std::string& value) {
  uint8_t bytes[255] = {};
  if (datafile::is_text_type(field.type))
    datafile::encode_text(field.type, static_cast<uint8_t>(field.size), value, bytes);
  else
    datafile::encode_number(field.type, std::stod(value), bytes);
  return std::string(reinterpret_cast<char*>(bytes), field.size);
}

std::string typed_record(int n) {
  const std::string values[] = {std::to_string(n), std::string(1, static_cast<char>('a' + n)), std::to_string(-n),
                                std::to_string(n * 10), std::to_string(n * 1000), std::to_string(n) + ".25",
                                "S" + std::to_string(n), "TEXT" + std::to_string(n)};
  std::string record;
  for (size_t k = 0; k < std::size(typed_fields); ++k) record += field_bytes(typed_fields[k], values[k]);
  return record;
}

TEST_F(BrowseTerminal, EditsEachTypeMarksLocatesAndFollowsAResize) {
  ASSERT_TRUE(dir.write_file("T.str", datafile::structure_file_bytes(typed_fields)));
  std::string data;
  for (int n = 1; n <= 30; ++n) data += typed_record(n);
  ASSERT_TRUE(dir.write_file("T.DAT", data));
  const int length = static_cast<int>(typed_record(1).size());
  support::TmuxSession session(kova, dir.path());
  open(session, "T", "BROWSE LOCK 1");
  // Each field of record 2 in turn: Right to its cell, Enter, the value, Enter.
  struct Edit {
    int field;
    const char* typed;
    const char* stored;
  } edits[] = {
      // (tmux would take a text that starts with "-" for an option of its own)
      {0, "77", "77"}, {1, "Z", "Z"}, {2, "300", "300"}, {3, "65000", "65000"},
      {4, "123456", "123456"}, {5, "0.125", "0.125"}, {6, "HEY", "HEY"},  // typed over "S2"
  };
  session.press("Down");
  int offset = 0;
  for (const Edit& edit : edits) {
    session.press("Enter");
    session.type(edit.typed);
    if (edit.field != 1 && edit.field != 3) session.press("Enter");  // C and a full W end by themselves
    data.replace(length + offset, typed_fields[edit.field].size, field_bytes(typed_fields[edit.field], edit.stored));
    ASSERT_TRUE(wait_for_file("T.DAT", data)) << "after " << edit.typed << "\n" << session.screen();
    offset += typed_fields[edit.field].size;
    session.press("Right");
  }
  // The last field scrolls B out of sight; the locked B stays.
  ASSERT_TRUE(session.wait_for(" TEXT S61 (5): TEXT2")) << session.screen();
  EXPECT_EQ(session.row(5).substr(0, 12), "           B");
  EXPECT_EQ(session.row(7).substr(0, 12), "      2   77");
  // Esc in a cell writes nothing and shows the old value again.
  session.press("Enter");
  session.type("GONE");
  session.press("Escape");
  ASSERT_TRUE(session.wait_without(":GONE")) << session.screen();
  EXPECT_EQ(dir.read_file("T.DAT"), data);
  EXPECT_NE(session.row(7).find("TEXT2"), std::string::npos) << session.row(7);
  // Ctrl-T marks record 2.
  session.press("C-t");
  ASSERT_TRUE(session.wait_for("      2*")) << session.screen();
  EXPECT_EQ(dir.read_file("T.mrk"), std::string("\x02\0\0\0", 4));
  // F7 locates, F8 continues.
  session.press("Home");
  session.press("F7");
  ASSERT_TRUE(session.wait_for(" FOR:")) << session.screen();
  // From the current record on: record 2, edited, holds 123456 itself.
  session.send_line("(L>20000)AND(L<100000)");
  ASSERT_TRUE(session.wait_for("FilePos:21")) << session.screen();
  session.press("F8");
  ASSERT_TRUE(session.wait_for("FilePos:22")) << session.screen();
  // A larger terminal: the 30 records on one page (record 22 on row 27) and
  // every field.
  session.resize(120, 40);
  ASSERT_TRUE(session.wait_for_cursor(Place{10, 27})) << session.cursor() << "\n" << session.screen();
  ASSERT_TRUE(session.wait_for(" B C      I     W           L              R S        TEXT")) << session.screen();
  EXPECT_EQ(session.row(40), "  Enter:Edit F5:Record F7:Locate F8:Continue ^T:Mark F1:Help Esc:Leave");
  EXPECT_EQ(session.row(35).substr(0, 7), "     30");
  EXPECT_EQ(session.row(36), "");
  session.resize(80, 25);  // 18 rows again: record 22 with the last ones
  ASSERT_TRUE(session.wait_for_cursor(Place{10, 15})) << session.cursor();
  session.press("Escape");
  ASSERT_TRUE(session.wait_without("Esc:Leave")) << session.screen();
  EXPECT_NE(session.row(4).find("FilePos:22"), std::string::npos) << session.row(4);
  session.send_line("quit");
  ASSERT_TRUE(session.wait_for("EXIT=0")) << session.screen();
  EXPECT_EQ(dir.read_file("T.DAT"), data);
}

}  // namespace
