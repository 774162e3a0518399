// cmdline/message_test.cpp: the message routine on the screen: the first "?" of a
// message blinks in the cell where it was written, on the second row of a long
// message too (a question naming a full path), and no other cell blinks; at the
// foot of the window, where writing the message scrolls it, as well.
#include <gtest/gtest.h>

#include <string>

#include "cmdline/message.h"
#include "platform/console.h"
#include "platform/virtual_console.h"
#include "support/virtual/kova_session.h"

namespace {

struct Blink {
  int row = 0, column = 0;
  char character = 0;
};

// The blinking cells of the command window (screen rows 5 to 24).
std::vector<Blink> blinking_cells() {
  std::vector<Blink> found;
  for (int row = 5; row <= 24; ++row)
    for (int column = 1; column <= platform::screen_columns; ++column) {
      platform::Cell cell = platform::read_cell(row, column);
      if ((cell.attribute & 0x80) != 0) found.push_back({row, column, static_cast<char>(cell.character)});
    }
  return found;
}

TEST(Message, TheFirstQuestionMarkBlinksWhereItWasWritten) {
  const std::string path(90, 'p');
  struct Case {
    std::string text;
    int start_row;  // window row the message starts on
    int row, column;  // screen cell of the blinking "?"; row 0: none blinks
  } cases[] = {
      {"Save this record ? (Y/N)", 1, 5, 19},
      {"File " + path + " exists. Overwrite it ? (Y/N)", 1, 6, 39},  // on the second row
      {std::string(79, 'x') + "?", 1, 6, 1},   // the first cell of the second row
      {std::string(78, 'x') + "??", 1, 5, 80},  // the last cell of the first row
      {"File " + path + " exists. Overwrite it ? (Y/N)", 20, 23, 39},  // the window scrolled
      {"No question here....", 1, 0, 0},
  };
  for (const Case& c : cases) {
    support::fresh_console();
    platform::goto_xy(1, c.start_row);
    cmdline::message(c.text);
    std::vector<Blink> blinks = blinking_cells();
    if (c.row == 0) {
      EXPECT_TRUE(blinks.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(blinks.size(), 1u) << c.text;
    EXPECT_EQ(blinks[0].row, c.row) << c.text;
    EXPECT_EQ(blinks[0].column, c.column) << c.text;
    EXPECT_EQ(blinks[0].character, '?') << c.text;
  }
}

}  // namespace
