// tests/cmdline/line_editor_test.cpp: the two-row line editor and the history,
// driven by key scripts on the virtual console.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/history.h"
#include "cmdline/line_editor.h"
#include "cmdline/navigation.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/virtual_console.h"
#include "screen/help_viewer.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;
using platform::key::down;
using platform::key::up;

const cmdline::CommandLine& blank_line() {
  static const cmdline::CommandLine blank(std::string(cmdline::line_length, ' '));
  return blank;
}

std::string trailing_blanks_cut(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

class LineEditor : public ::testing::Test {
 protected:
  void SetUp() override { support::fresh_console(); }

  // Runs the editor from the cursor's current row on the keys given.
  std::string edit(std::string_view keys) {
    vc::push_keys(keys);
    cmdline::line_editor(support::test_session().history, blank_line(), line_);
    return trailing_blanks_cut(line_.view());
  }
  std::string enter_lines(int count) {
    std::string last;
    for (int i = 1; i <= count; ++i) last = edit("line " + std::to_string(i) + "\r");
    return last;
  }

  cmdline::CommandLine line_;
};

TEST_F(LineEditor, TypedTextAndTheLineLength) {
  EXPECT_EQ(edit("use stoc\r"), "use stoc");
  EXPECT_EQ(line_.length(), 157);
  EXPECT_EQ(vc::row_text(5), "  use stoc");  // from column 3 of the start row
}

TEST_F(LineEditor, EditingKeys) {
  struct Case {
    std::string keys;
    std::string result;
  } cases[] = {
      {"abc\x08\x08X\r", "aX"},                  // Backspace deletes before the cursor
      {std::string("abc") + '\0' + char(75) + '\0' + char(75) + "X\r", "aXbc"},  // insert
      {std::string("abc\x16") + '\0' + char(75) + '\0' + char(75) + "X\r", "aXc"},  // overwrite
      {"abcd\x08\x08\x07\r", "ab"},              // Ctrl-G deletes at the cursor
      {std::string("abc") + '\0' + char(75) + '\0' + char(75) + "\x07\r", "ac"},
      {"\x08\x08x\r", "x"},                      // Backspace at position 1: nothing
      {std::string("abc") + '\0' + char(62) + "z\r", "z"},  // F4 restores the initial text
      {"abc\x1b", "abc"},                        // Esc returns the line as typed
      {std::string("ab") + '\0' + char(71) + '\0' + char(83) + "c\r", "abc"},  // Home, Del: nothing
  };
  for (const Case& c : cases) {
    support::fresh_console();
    EXPECT_EQ(edit(c.keys), c.result) << c.keys;
  }
}

TEST_F(LineEditor, EscSetsTheEscapeFlag) {
  edit("x\x1b");
  EXPECT_TRUE(cmdline::navigation.is_escape);
  edit("x\r");
  EXPECT_FALSE(cmdline::navigation.is_escape);
}

TEST_F(LineEditor, CtrlPFlipsThePrintToggle) {
  edit("\x10\r");
  EXPECT_TRUE(platform::is_printing());
  edit("\x10\r");
  EXPECT_FALSE(platform::is_printing());
}

TEST_F(LineEditor, TheLineEndsAtPosition157) {
  std::string full(157, 'x');
  vc::push_keys(full + "left over");
  cmdline::line_editor(support::test_session().history, blank_line(), line_);
  EXPECT_EQ(line_.view(), full);
  EXPECT_EQ(vc::keys_left(), 9);
}

TEST_F(LineEditor, InsertModeLosesTheLastCharacter) {
  std::string keys(156, 'a');
  keys += "b";  // position 157: the input ends
  vc::push_keys(keys);
  cmdline::line_editor(support::test_session().history, blank_line(), line_);
  // Back at position 1 a typed character pushes the b off the end.
  vc::push_keys(std::string("\0H", 2));  // Up from row 1 col 1 recalls the line just stored
  vc::push_keys("X\r");
  cmdline::line_editor(support::test_session().history, blank_line(), line_);
  EXPECT_EQ(line_[1], 'X');
  EXPECT_EQ(line_[157], 'a');
}

TEST_F(LineEditor, RightPastTheEndEndsTheInput) {
  std::string keys;
  for (int i = 0; i < 157; ++i) keys += std::string("\0M", 2);  // Right
  vc::push_keys(keys + "left over");
  cmdline::line_editor(support::test_session().history, blank_line(), line_);
  EXPECT_EQ(vc::keys_left(), 9);
}

TEST_F(LineEditor, UpAndDownBetweenTheRows) {
  // From position 3 (column 5, first row) Down goes to position 83, same column.
  std::string keys = std::string("ab") + '\0' + char(down) + "X\r";
  EXPECT_EQ(edit(keys).substr(82), "X");
  EXPECT_TRUE(cmdline::navigation.is_step_forward);
  // Up from position 83 comes back to position 3.
  keys = std::string("ab") + '\0' + char(down) + '\0' + char(up) + "Y\r";
  EXPECT_EQ(edit(keys), "abY");
  EXPECT_TRUE(cmdline::navigation.is_step_back);
}

TEST_F(LineEditor, HistoryRecallWithTwoLines) {
  const std::string up_key = std::string("\0", 1) + char(up);
  const std::string down_key = std::string("\0", 1) + char(down);
  struct Case {
    std::string keys;
    std::string result;
  } cases[] = {
      {up_key, "second"},
      {up_key + up_key, "first"},
      {up_key + up_key + up_key, "first"},  // past slot 1 only the cursor moves
      // Down on the first row goes to the second row; from there it recalls the
      // never-filled slot 3: a blank line.
      {up_key + down_key + down_key, ""},
  };
  for (const Case& c : cases) {
    support::fresh_console();
    edit("first\r");
    edit("second\r");
    EXPECT_EQ(edit(c.keys + "\r"), c.result) << c.keys.size();
  }
}

TEST_F(LineEditor, DownOnPosition78RecallsInsteadOfMoving) {
  edit("older\r");
  std::string keys;
  for (int i = 0; i < 77; ++i) keys += std::string("\0M", 2);  // Right to position 78
  std::string up_key = std::string("\0", 1) + char(up);
  keys = up_key + up_key + keys + std::string("\0", 1) + char(down) + "\r";
  // Up twice reaches "older" (slot 1); Down at position 78 goes forward to slot 2.
  EXPECT_EQ(edit(keys), "");
}

TEST_F(LineEditor, HistoryAfterTwentyFiveLines) {
  enter_lines(25);
  for (int slot = 1; slot <= 19; ++slot)
    EXPECT_EQ(trailing_blanks_cut(cmdline::history_slot(support::test_session().history, slot).view()), "line " + std::to_string(slot + 6));
  EXPECT_EQ(trailing_blanks_cut(cmdline::history_slot(support::test_session().history, 20).view()), "line 25");
  EXPECT_EQ(support::test_session().history.fill, 20);
  EXPECT_EQ(edit(std::string("\0", 1) + char(up) + "\r"), "line 25");
}

// F3 puts back the line entered last, cursor after its text; Up and Down go on
// from where they were.
TEST_F(LineEditor, F3PutsBackTheLastLine) {
  const std::string f3 = std::string("\0", 1) + char(platform::key::f3);
  const std::string up_key = std::string("\0", 1) + char(up);
  struct Case {
    int lines_before;
    std::string keys;
    std::string result;
  } cases[] = {
      {0, f3 + "x", "x"},                    // no line yet: nothing happens
      {2, f3, "line 2"},
      {2, "abc" + f3 + "!", "line 2!"},     // replaces what was typed; typing goes on at the end
      {2, f3 + up_key, "line 2"},           // Up still starts from the newest line
      {2, up_key + up_key + f3, "line 2"},
      {19, f3, "line 19"},                  // full history, slot 20 never filled
      {25, f3, "line 25"},
  };
  for (const Case& c : cases) {
    support::fresh_console();
    enter_lines(c.lines_before);
    EXPECT_EQ(edit(c.keys + "\r"), c.result) << c.lines_before << " " << c.keys.size();
  }
  support::fresh_console();
  edit(std::string(cmdline::line_length, 'y'));  // a full line: the cursor stays on its last position
  EXPECT_EQ(edit(f3 + "z"), std::string(156, 'y') + "z");
}

TEST_F(LineEditor, BlankLinesAreStoredToo) {
  edit("\r");
  EXPECT_EQ(support::test_session().history.fill, 2);
}

TEST_F(LineEditor, PromptOnTheLastRowScrollsFirst) {
  platform::goto_xy(1, 19);
  platform::write("above");
  platform::goto_xy(1, 20);  // the command window's last row (screen row 24)
  platform::write("\x04 ");
  edit("abc\r");
  EXPECT_EQ(vc::row_text(22), "above");
  EXPECT_EQ(vc::row_text(23), "♦ abc");
}

TEST_F(LineEditor, CursorEndsAfterTheLine) {
  platform::goto_xy(1, 3);
  edit("short\r");
  EXPECT_EQ(platform::where_y(), 4);  // the line's own blank second row
  platform::goto_xy(1, 6);
  edit(std::string(100, 'x') + "\r");
  EXPECT_EQ(platform::where_y(), 8);  // the row after the second row
  EXPECT_EQ(platform::where_x(), 1);
}

}  // namespace

namespace {

TEST(LineEditorHelp, F1ShowsTheHelpAndLeavesTheLineAsItWas) {
  // The keys run out while the page is up: the screen then shows the LIST page.
  support::fresh_console();
  vc::push_keys("list");
  vc::push_extended(platform::key::left);
  vc::push_extended(platform::key::f1);
  cmdline::CommandLine line;
  EXPECT_THROW(cmdline::line_editor(support::test_session().history, blank_line(), line, {nullptr, screen::help_viewer}), vc::Exit);
  EXPECT_NE(vc::row_at_end_of_input(5).find("LIST [FOR {cond}]"), std::string::npos);

  support::fresh_console();
  platform::goto_xy(1, 3);
  platform::write("\x04 ");
  vc::push_keys("list");
  vc::push_extended(platform::key::left);
  vc::push_extended(platform::key::f1);
  vc::push_keys("\x1b\r");  // Esc closes the help page; Enter ends the line
  cmdline::line_editor(support::test_session().history, blank_line(), line, {nullptr, screen::help_viewer});
  EXPECT_EQ(trailing_blanks_cut(line.view()), "list");
  EXPECT_EQ(vc::row_text(7), "♦ list");
  for (int row = 8; row <= 20; ++row) EXPECT_EQ(vc::row_text(row), "") << row;
}

}  // namespace
