// tests/screen/windows_test.cpp: box recolouring, frames, window drawing with its
// shadow and the exact restore, on the virtual console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/virtual_console.h"
#include "screen/screen_test.h"
#include "screen/screen_image.h"
#include "screen/windows.h"
#include "screen/windows_test_hooks.h"
#include "support/virtual/kova_session.h"

namespace {

namespace vc = platform::virtual_console;
using platform::Cell;

using screen_test::at;
using screen_test::first_difference;
using screen_test::Screen;
using screen_test::snapshot;

// Every cell different from its neighbours, so a misplaced copy shows.
void fill_with_pattern() {
  for (int r = 1; r <= platform::screen_rows; ++r)
    for (int c = 1; c <= platform::screen_columns; ++c)
      platform::write_cell(r, c, Cell{static_cast<uint8_t>('!' + (r * 7 + c) % 90),
                                      static_cast<uint8_t>((r * 13 + c * 5) % 256)});
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    support::fresh_console();
    fill_with_pattern();
    before_ = snapshot();
  }
  Screen before_;
};

TEST_F(Windows, BoxRecolouringKeepsCharactersAndTouchesNothingElse) {
  screen::box_recolouring(5, 10, 3, 4, 0x1E);
  Screen after = snapshot();
  for (int r = 1; r <= platform::screen_rows; ++r)
    for (int c = 1; c <= platform::screen_columns; ++c) {
      bool inside = r >= 5 && r <= 7 && c >= 10 && c <= 13;
      Cell expected = at(before_, r, c);
      if (inside) expected.attribute = 0x1E;
      ASSERT_EQ(at(after, r, c), expected) << "row " << r << " column " << c;
      if (inside) {
        ASSERT_EQ(screen::image_cell(r, c), expected);
      }
    }
}

TEST_F(Windows, FrameDrawingCodesAndUntouchedInside) {
  screen::frame_drawing(4, 10, 6, 3, 0x4F);  // width 6, height 3
  EXPECT_EQ(screen_test::cells(4, 10, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(screen_test::cells(5, 10, 1), "\xB3");
  EXPECT_EQ(screen_test::cells(5, 15, 1), "\xB3");
  EXPECT_EQ(screen_test::cells(6, 10, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  for (int c = 10; c <= 15; ++c) EXPECT_EQ(platform::read_cell(4, c).attribute, 0x4F);
  for (int c = 11; c <= 14; ++c) EXPECT_EQ(platform::read_cell(5, c), at(before_, 5, c));
  EXPECT_EQ(platform::read_cell(7, 10), at(before_, 7, 10));
}

TEST_F(Windows, WindowColourIsTheNormalColoursReversed) {
  platform::set_colours({platform::colours().ink, 1});
  platform::set_colours({14, platform::colours().paper});
  EXPECT_EQ(screen::window_colour(), 0x61);  // blue on brown: 14 mod 8 = 6
  EXPECT_EQ(platform::highlight_colour(), 13);
  EXPECT_EQ(platform::text_attribute(), 0x1E);  // the current colours are ink on paper again
  screen::window_preparation();
  EXPECT_EQ(screen::window_slot(1).content[15][49], (Cell{' ', 0x61}));
  EXPECT_EQ(screen::window_line(16).str(), std::string(50, ' '));
}

TEST_F(Windows, DrawShowsContentFrameAndShadowThenRestoresExactly) {
  struct Case {
    int top, left, height, width;
  } cases[] = {{3, 15, 16, 50}, {10, 27, 3, 25}, {1, 1, 16, 59}, {9, 21, 16, 59}};
  for (const Case& w : cases) {
    SetUp();
    screen::window_preparation();
    screen::window_slot(1).content[1][1] = Cell{'X', 0x2A};
    screen::window_service(w.top, w.left, w.height, w.width, 1, screen::draw_window);
    Screen shown = snapshot();
    int bottom = w.top + w.height - 1, right = w.left + w.width - 1;
    std::string label = std::to_string(w.top) + "," + std::to_string(w.left);
    uint8_t colour = screen::window_colour();
    EXPECT_EQ(at(shown, w.top, w.left), (Cell{218, colour})) << label;
    EXPECT_EQ(at(shown, bottom, right), (Cell{217, colour})) << label;
    EXPECT_EQ(at(shown, w.top + 1, w.left + 1), (Cell{'X', 0x2A})) << label;
    EXPECT_EQ(at(shown, w.top + 1, w.left + 2), (Cell{' ', colour})) << label;
    for (int r = 1; r <= platform::screen_rows; ++r)
      for (int c = 1; c <= platform::screen_columns; ++c) {
        bool in_window = r >= w.top && r <= bottom && c >= w.left && c <= right;
        bool in_shadow = !in_window && r >= w.top + 1 && r <= bottom + 1 && c >= w.left + 1 &&
                         c <= right + 1;
        Cell expected = at(before_, r, c);
        if (in_shadow) expected.attribute = 7;
        if (!in_window) {
          ASSERT_EQ(at(shown, r, c), expected) << label << " r" << r << " c" << c;
        }
      }
    screen::window_service(w.top, w.left, w.height, w.width, 1, screen::restore_window);
    EXPECT_EQ(first_difference(snapshot(), before_), "") << label;
  }
}

TEST_F(Windows, HelpWindowShadowPlaces) {
  screen::window_preparation();
  screen::window_service(3, 15, 16, 50, 1, screen::draw_window);
  for (int r = 4; r <= 19; ++r) EXPECT_EQ(platform::read_cell(r, 65).attribute, 7) << r;
  for (int c = 16; c <= 65; ++c) EXPECT_EQ(platform::read_cell(19, c).attribute, 7) << c;
  EXPECT_EQ(platform::read_cell(3, 65), at(before_, 3, 65));
  EXPECT_EQ(platform::read_cell(19, 15), at(before_, 19, 15));
}

TEST_F(Windows, SecondDrawingBeforeARestoreSavesTheFirstWindow) {
  screen::window_preparation();
  screen::window_service(5, 10, 5, 20, 1, screen::draw_window);
  Screen first = snapshot();
  screen::window_service(5, 10, 5, 20, 1, screen::draw_window);
  screen::window_service(5, 10, 5, 20, 1, screen::restore_window);
  EXPECT_EQ(first_difference(snapshot(), first), "");
}

TEST_F(Windows, OversizedWindowsAndOtherModesDoNothing) {
  screen::window_preparation();
  struct Case {
    int top, left, height, width, slot, mode;
  } cases[] = {
      {3, 15, 17, 50, 1, 0},  // 18 rows to save: more than a slot holds
      {3, 15, 16, 60, 1, 0},  // 61 columns to save
      {10, 15, 16, 50, 1, 0}, // shadow below row 25
      {3, 31, 16, 50, 1, 0},  // shadow right of column 80
      {3, 15, 16, 50, 3, 0},  // no slot 3
      {3, 15, 16, 50, 1, 1},  // no mode 1: windows run no menu
      {3, 15, 16, 50, 1, 3},  // no mode 3
  };
  for (const Case& c : cases) {
    screen::window_service(c.top, c.left, c.height, c.width, c.slot, c.mode);
    EXPECT_EQ(first_difference(snapshot(), before_), "")
        << c.top << "," << c.left << "," << c.height << "," << c.width << " slot " << c.slot
        << " mode " << c.mode;
  }
}

}  // namespace
