// tests/platform/console_test.cpp: the console model: colours, window, cursor, wrap,
// scroll, direct cells, and the rows that stream mode writes.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/virtual_console.h"

namespace {

namespace vc = platform::virtual_console;

// A row of output as a command writes one: the text, then a line end.
void write_line(std::string_view bytes) {
  platform::write(bytes);
  platform::new_line();
}

class Console : public ::testing::Test {
 protected:
  void start(bool stream = false) {
    vc::reset();
    vc::set_stream(stream);
    platform::console_start();
  }
  void SetUp() override { start(); }
};

TEST_F(Console, ColoursMakeTheAttribute) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  } cases[] = {
      {7, 0, 0x07}, {14, 1, 0x1E}, {20, 0, 0x84}, {31, 7, 0xFF}, {3, 12, 0x43}, {15, 8, 0x0F},
  };
  for (const Case& c : cases) {
    platform::text_colour(c.foreground);
    platform::text_background(c.background);
    EXPECT_EQ(platform::text_attribute(), c.attribute) << c.foreground << "/" << c.background;
  }
}

TEST_F(Console, WritingWrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
  platform::window(11, 5, 20, 7);  // 10 columns, 3 rows
  platform::write("0123456789AB");
  EXPECT_EQ(vc::row_bytes(5).substr(10, 10), "0123456789");
  EXPECT_EQ(platform::where_x(), 3);
  EXPECT_EQ(platform::where_y(), 2);
  write_line("");
  platform::write("last row 9");  // fills the last row: the window scrolls at once
  EXPECT_EQ(vc::row_bytes(5).substr(10, 10), "AB        ");
  EXPECT_EQ(vc::row_bytes(6).substr(10, 10), "last row 9");
  EXPECT_EQ(vc::row_bytes(7).substr(10, 10), "          ");
  EXPECT_EQ(vc::row_bytes(8), std::string(80, ' '));  // outside the window: untouched
  EXPECT_EQ(platform::where_y(), 3);
}

TEST_F(Console, BottomRightCellScrollsTheWholeScreen) {
  platform::goto_xy(1, 1);
  platform::write("top");
  platform::goto_xy(80, 25);
  platform::write("x");
  EXPECT_EQ(vc::row_text(24), std::string(79, ' ') + "x");
  EXPECT_EQ(vc::row_text(1), "");
}

TEST_F(Console, ControlCharacters) {
  platform::write("ab\x08X\rY\x07");
  EXPECT_EQ(vc::row_text(1), "YX");
  EXPECT_EQ(vc::bell_count(), 1);
  platform::write("\x04\x18");
  EXPECT_EQ(vc::row_text(1), "Y♦↑");
}

TEST_F(Console, GotoOutsideTheWindowKeepsTheCursor) {
  platform::window(1, 5, 80, 24);
  platform::goto_xy(4, 3);
  platform::goto_xy(1, 21);
  EXPECT_EQ(platform::where_x(), 4);
  EXPECT_EQ(platform::where_y(), 3);
}

TEST_F(Console, ClearsUseTheCurrentAttribute) {
  platform::window(1, 5, 80, 24);
  platform::text_background(1);
  platform::clear_window();
  EXPECT_EQ(platform::read_cell(5, 1).attribute, 0x17);
  EXPECT_EQ(platform::read_cell(4, 1).attribute, 0x07);
  platform::goto_xy(5, 2);
  platform::write("abc");
  platform::goto_xy(6, 2);
  platform::text_background(2);
  platform::clear_to_eol();
  EXPECT_EQ(vc::row_text(6), "    a");
  EXPECT_EQ(platform::read_cell(6, 80).attribute, 0x27);
}

TEST_F(Console, DirectCellsNeverMoveTheCursor) {
  platform::goto_xy(3, 3);
  platform::Cell cells[2] = {{'h', 0x1F}, {'i', 0x1F}};
  platform::copy_cells(25, 79, cells, 2);
  platform::write_cell(1, 1, {'z', 0x70});
  EXPECT_EQ(platform::read_cell(25, 80), (platform::Cell{'i', 0x1F}));
  EXPECT_EQ(platform::read_cell(1, 1).character, 'z');
  EXPECT_EQ(platform::where_x(), 3);
  EXPECT_EQ(platform::where_y(), 3);
}

// A run of cells reaching off the screen writes the part on it and nothing else.
TEST_F(Console, DirectCellsOffTheScreenAreDropped) {
  const platform::Cell cells[4] = {{'a', 0x1F}, {'b', 0x1F}, {'c', 0x1F}, {'d', 0x1F}};
  platform::copy_cells(2, -1, cells, 4);   // a, b left of column 1
  platform::copy_cells(3, 79, cells, 4);   // c, d past column 80
  platform::copy_cells(0, 1, cells, 4);    // no such rows
  platform::copy_cells(26, 1, cells, 4);
  EXPECT_EQ(vc::row_text(2), "cd");
  EXPECT_EQ(vc::row_text(3), std::string(78, ' ') + "ab");
  EXPECT_EQ(vc::row_text(4), "");
  EXPECT_EQ(vc::row_text(1), "");
  EXPECT_EQ(vc::row_text(25), "");
}

TEST_F(Console, StreamWritesTheRowsOutputLeaves) {
  start(true);
  platform::stream_rows(5, 24);
  platform::window(1, 5, 80, 24);
  write_line("first line   ");
  platform::goto_xy(2, platform::where_y());
  write_line("message");
  platform::stream_quiet_begin();
  write_line("prompt and typed line");
  platform::stream_quiet_end();
  platform::write(std::string(85, 'w'));  // wrapped by the window, still one line
  platform::window(1, 1, 80, 25);
  platform::goto_xy(1, 4);
  write_line("panel row");  // outside the stream rows
  EXPECT_EQ(vc::lines(), (std::vector<std::string>{"first line", " message"}));
  platform::window(1, 5, 80, 24);
  platform::clear_window();  // leaves the half-written row
  EXPECT_EQ(vc::lines().back(), std::string(85, 'w'));
}

// One line per logical row: what was written up to its line end, whatever the
// window did with it on screen.
TEST_F(Console, StreamLinesAreTheLogicalRows) {
  start(true);
  platform::stream_rows(5, 24);
  platform::window(1, 5, 80, 7);  // three rows: long lines scroll while they wrap
  std::string long_row = "head" + std::string(150, '-') + "tail  ";
  write_line(long_row);
  write_line(std::string(80, 'x'));  // exactly a row: no empty line after it
  platform::write(std::string(79, 'y'));
  write_line(" ");  // a trailing blank in the last column
  write_line("after");
  platform::write(std::string(160, 'e'));  // two full rows, ended by the wrap alone
  platform::end_line();
  platform::write("short");
  platform::end_line();
  platform::write(std::string(200, 'z'));
  platform::console_finish();
  EXPECT_EQ(vc::lines(), (std::vector<std::string>{"head" + std::string(150, '-') + "tail",
                                                   std::string(80, 'x'), std::string(79, 'y'),
                                                   "after", std::string(160, 'e'), "short",
                                                   std::string(200, 'z')}));
}

// A write from a window reaching outside the command window (the panel's
// row 4 running over into row 5) is never stream output.
TEST_F(Console, StreamSkipsWritesOfWindowsOutsideTheStreamRows) {
  start(true);
  platform::stream_rows(5, 24);
  platform::window(1, 1, 80, 25);
  platform::goto_xy(1, 4);
  platform::write("Current dir : /" + std::string(90, 'd') + " No file in use ");
  platform::window(1, 5, 80, 24);
  platform::clear_window();
  write_line("command output");
  platform::console_finish();
  EXPECT_EQ(vc::lines(), (std::vector<std::string>{"command output"}));
}

TEST_F(Console, StreamScrollKeepsTheOrder) {
  start(true);
  platform::window(1, 5, 80, 7);
  for (int i = 1; i <= 5; ++i) write_line("row " + std::to_string(i));
  platform::write("tail");
  platform::console_finish();
  EXPECT_EQ(vc::lines(),
            (std::vector<std::string>{"row 1", "row 2", "row 3", "row 4", "row 5", "tail"}));
}

// A view may draw on more of a larger terminal for a while: the shared cells stay,
// the new ones are blank, cells past the size are off the screen, the window is
// the whole screen, and a full-width window scrolls at the larger width. Sizes
// keep within 25 x 80 and the largest screen.
TEST_F(Console, TheScreenTakesTheSizeAViewAsksFor) {
  platform::write_cell(25, 80, platform::Cell{'Z', 7});
  platform::write_cell(1, 1, platform::Cell{'A', 7});
  vc::set_terminal_size(40, 120);
  EXPECT_EQ(platform::terminal_size(), (platform::ScreenSize{40, 120}));
  EXPECT_EQ(platform::screen_size(), (platform::ScreenSize{25, 80})) << "the screen waits to be asked";
  platform::set_screen_size(platform::terminal_size());
  EXPECT_EQ(platform::screen_size(), (platform::ScreenSize{40, 120}));
  EXPECT_EQ(platform::read_cell(25, 80).character, 'Z');
  EXPECT_EQ(platform::read_cell(40, 120).character, ' ');
  EXPECT_EQ(platform::current_window().right, 120);
  EXPECT_EQ(platform::current_window().bottom, 40);
  platform::write_cell(40, 120, platform::Cell{'Y', 7});
  platform::goto_xy(1, 40);
  platform::write(std::string(120, 'x'));  // fills the last row: the whole screen scrolls
  EXPECT_EQ(platform::read_cell(39, 120).character, 'x');
  EXPECT_EQ(platform::read_cell(24, 80).character, 'Z');
  EXPECT_EQ(platform::read_cell(40, 1).character, ' ');
  EXPECT_EQ(vc::row_bytes(1).size(), 120u);
  platform::set_screen_size(platform::ScreenSize{});
  EXPECT_EQ(platform::read_cell(39, 120).character, ' ') << "off the screen";
  EXPECT_EQ(platform::read_cell(24, 80).character, 'Z');
  platform::set_screen_size(platform::ScreenSize{39, 120});
  EXPECT_EQ(platform::read_cell(39, 120).character, ' ') << "cells past a smaller size were cleared";
  struct Case {
    platform::ScreenSize asked, given;
  } cases[] = {
      {{10, 40}, {25, 80}},
      {{1000, 1000}, {platform::largest_screen_rows, platform::largest_screen_columns}},
      {{30, 81}, {30, 81}},
  };
  for (const Case& c : cases) {
    platform::set_screen_size(c.asked);
    EXPECT_EQ(platform::screen_size(), c.given) << c.asked.rows << "x" << c.asked.columns;
  }
}

}  // namespace
