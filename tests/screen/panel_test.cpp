// tests/screen/panel_test.cpp: the status panel, the clock and the key wait at
// fixed clock values, and the message routine that writes below it.
#include <gtest/gtest.h>

#include "cmdline/message.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/virtual_console.h"
#include "screen/panel.h"
#include "screen/panel_test_hooks.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;

std::string clock_cells() { return vc::row_bytes(2).substr(70, 8); }

class Panel : public ::testing::Test {
 protected:
  void SetUp() override { support::fresh_console(); }
  void start_at(platform::DateTime time) {
    vc::set_clock(time);
    screen::panel_setup();
  }
};

TEST_F(Panel, BoxesDateAndClock) {
  start_at({1991, 5, 3, 1, 9, 7, 5});  // Monday 3 May 1991, 09:07:05
  auto line = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "─";
    return s;
  };
  EXPECT_EQ(vc::row_text(1), "┌" + line(42) + "┐┌" + line(34) + "┐");
  EXPECT_EQ(vc::row_text(3), "└" + line(42) + "┘└" + line(34) + "┘");
  EXPECT_EQ(vc::row_bytes(2).substr(45, 25), "  Monday  3/ 5/1991 time ");
  EXPECT_EQ(clock_cells(), " 9: 7. 5");
  EXPECT_EQ(vc::row_bytes(25).substr(1, 78), screen::key_hint_first());
  EXPECT_EQ(platform::read_cell(25, 2).attribute, 0x70);  // paper on ink
}

TEST_F(Panel, LongDayNamePushesTheDateRight) {
  start_at({1991, 5, 8, 3, 9, 7, 5});
  EXPECT_EQ(vc::row_bytes(2).substr(45, 25), "Wednesday  8/ 5/1991 time");
}

TEST_F(Panel, TitleLineHighlightsItsFirstTenCharacters) {
  start_at({1991, 5, 3, 1, 9, 7, 5});
  screen::title_line("\x04Vornetic\x04Quarnel ");
  EXPECT_EQ(vc::row_bytes(2).substr(1, 19), " \x04Vornetic\x04Quarnel ");
  EXPECT_EQ(platform::read_cell(2, 3).attribute, 0x0C);
  EXPECT_EQ(platform::read_cell(2, 12).attribute, 0x0C);
  EXPECT_EQ(platform::read_cell(2, 13).attribute, 0x07);
}

TEST_F(Panel, ClockTicksWhileWaitingForAKey) {
  start_at({1991, 5, 3, 1, 9, 7, 5});
  vc::push_keys_at(3050, "k");
  screen::key_wait();  // the last tick before the key comes at 09:07:08
  EXPECT_EQ(clock_cells(), " 9: 7. 8");
  EXPECT_EQ(platform::read_key(), 'k');
}

// An hour or minute of 0 is drawn like any other at the start of a wait: the clock
// never keeps a stale or blank place (10:00 once showed as "10:  ").
TEST_F(Panel, HourAndMinuteZeroAreDrawnAtTheStartOfAWait) {
  start_at({1991, 5, 3, 1, 9, 7, 5});
  vc::set_clock({1991, 5, 3, 1, 0, 0, 30});
  vc::push_keys("k");
  screen::key_wait();
  EXPECT_EQ(clock_cells(), " 0: 0.30");
  start_at({1991, 5, 3, 1, 10, 0, 41});
  EXPECT_EQ(clock_cells(), "10: 0.41");
}

TEST_F(Panel, StatusRefreshWithNoFileInUse) {
  start_at({1991, 5, 3, 1, 9, 7, 5});
  platform::write("old output");
  platform::new_line();
  screen::status_refresh(support::file_in_use());
  std::string expected = "Current dir : " + platform::current_directory() + " No file in use";
  EXPECT_EQ(vc::row_text(4), expected);
  int blink_column = static_cast<int>(expected.size()) - 14;
  EXPECT_EQ(platform::read_cell(4, blink_column).attribute, 0x87);
  EXPECT_EQ(platform::read_cell(4, 1).attribute, 0x07);
  EXPECT_EQ(vc::row_text(5), "");
  EXPECT_EQ(platform::current_window().top, 5);
  EXPECT_EQ(platform::current_window().bottom, 24);
}

TEST(TwoDigitForm, Values) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{0, "00"}, {9, "09"}, {10, "10"}, {59, "59"}, {1991, "1991"}};
  for (const Case& c : cases) EXPECT_EQ(screen::two_digit(c.n), c.text) << c.n;
}

TEST(MessageRoutine, HighlightBellAndTheBlinkingQuestionMark) {
  support::fresh_console();
  platform::goto_xy(1, 3);
  cmdline::message("Create it ? (Y/N)");
  EXPECT_EQ(vc::row_text(7), " Create it ? (Y/N)");
  EXPECT_EQ(vc::bell_count(), 1);
  EXPECT_EQ(platform::read_cell(7, 2).attribute, 0x0C);
  EXPECT_EQ(platform::read_cell(7, 12).attribute, 0x8C);  // the "?" blinks
  EXPECT_EQ(platform::read_cell(7, 13).attribute, 0x0C);
  EXPECT_EQ(platform::where_x(), 1);
  EXPECT_EQ(platform::where_y(), 4);
  EXPECT_EQ(platform::text_attribute() & 0x0F, 7);  // back to the ink colour
}

TEST(MessageRoutine, StreamGetsEachMessageOnce) {
  support::fresh_console(true);
  cmdline::message("What?");
  cmdline::message("Done....");
  platform::console_finish();
  EXPECT_EQ(vc::lines(), (std::vector<std::string>{" What?", " Done...."}));
}

}  // namespace
