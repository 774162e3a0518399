// tests/platform/progress_test.cpp: the percentage of long work on the virtual
// console: nothing in the first half second or while the work writes, shown on the
// cursor's row without moving the cursor, redrawn at most four times a second,
// gone at the next output or reset with the row as it was, never in stream mode.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/progress.h"
#include "platform/system.h"
#include "platform/virtual_console.h"

namespace {

namespace vc = platform::virtual_console;

const std::string row_before = "-> a row that was there";

class Progress : public ::testing::Test {
 protected:
  void start(bool stream) {
    vc::reset();
    vc::set_stream(stream);
    platform::console_start();
    platform::window(1, 5, 80, 24);
    platform::goto_xy(1, 3);
    platform::write(row_before);  // the cursor stays on row 7 after it
    platform::progress_reset();
  }
  void SetUp() override { start(false); }
  static void wait(int milliseconds) { platform::delay(milliseconds); }
  static bool shows(const std::string& text) {
    return vc::shown_row_text(7).find(text) != std::string::npos;
  }
};

TEST_F(Progress, ShownAfterHalfASecondOfQuietAndGoneWithTheNextOutput) {
  platform::progress(10, 100);
  wait(400);
  platform::progress(20, 100);
  EXPECT_EQ(vc::shown_row_text(7), row_before) << "nothing in the first half second";
  wait(200);
  platform::progress(30, 100);
  EXPECT_TRUE(shows("30% of the records read")) << vc::shown_row_text(7);
  EXPECT_EQ(vc::row_text(7), row_before) << "what the screen holds under it";
  EXPECT_EQ(vc::cursor_row(), 7);
  EXPECT_EQ(vc::cursor_column(), 1 + static_cast<int>(row_before.size()));
  wait(100);
  platform::progress(40, 100);
  EXPECT_TRUE(shows("30%")) << "redrawn at most every quarter second";
  wait(200);
  platform::progress(50, 100);
  EXPECT_TRUE(shows("50%"));

  platform::write("!");  // output takes it away and restarts the quiet time
  platform::flush();
  EXPECT_EQ(vc::shown_row_text(7), row_before + "!");
  platform::progress(60, 100);
  wait(300);
  platform::progress(70, 100);
  EXPECT_EQ(vc::shown_row_text(7), row_before + "!");
  wait(300);
  platform::progress(80, 100);
  EXPECT_TRUE(shows("80%"));
  platform::progress_reset();
  EXPECT_EQ(vc::shown_row_text(7), row_before + "!");
}

TEST_F(Progress, WorkThatKeepsWritingNeverShowsIt) {
  for (int i = 0; i < 10; ++i) {
    wait(300);
    platform::progress(i, 10);
    platform::write(".");
  }
  platform::flush();
  EXPECT_EQ(vc::shown_row_text(7), row_before + "..........");
}

TEST_F(Progress, NothingInStreamMode) {
  start(true);
  wait(1000);
  platform::progress(50, 100);
  platform::flush();
  EXPECT_EQ(vc::shown_row_text(7), row_before);
}

}  // namespace
