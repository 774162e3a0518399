// screen/windows.cpp: box recolouring, frames, window preparation and the window
// service with its menu. Windows write cells directly, so they work the same in
// any text window and never scroll.
#include "screen/windows.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/screen_image.h"
#include "screen/windows_test_hooks.h"

namespace screen {

Windows& all_windows() {
  static Windows made;
  return made;
}

namespace {

constexpr uint8_t shadow_attribute = 7;     // light grey on black

bool fits_slot(int top, int left, int height, int width) {
  return height >= 1 && width >= 1 && height + 1 <= slot_rows && width + 1 <= slot_columns &&
         top >= 1 && left >= 1 && top + height <= platform::screen_rows &&
         left + width <= platform::screen_columns;
}

void save_background(WindowSlot& slot, int top, int left, int height, int width) {
  for (int i = 0; i <= height; ++i)
    for (int j = 0; j <= width; ++j) slot.saved[i][j] = platform::read_cell(top + i, left + j);
}

void draw(WindowSlot& slot, int top, int left, int height, int width) {
  uint8_t frame_attribute = slot.content[0][0].attribute;
  save_background(slot, top, left, height, width);
  box_recolouring(top + 1, left + 1, height, width, shadow_attribute);
  for (int i = 0; i < height; ++i) platform::copy_cells(top + i, left, slot.content[i], width);
  frame_drawing(top, left, width, height, frame_attribute);
}

void restore(const WindowSlot& slot, int top, int left, int height, int width) {
  for (int i = 0; i <= height; ++i) platform::copy_cells(top + i, left, slot.saved[i], width + 1);
}

}  // namespace

void box_recolouring(int row, int column, int height, int width, uint8_t attribute) {
  int first_row = std::max(row, 1), last_row = std::min(row + height - 1, platform::screen_rows);
  int first_column = std::max(column, 1);
  int last_column = std::min(column + width - 1, platform::screen_columns);
  if (first_column > last_column) return;
  for (int r = first_row; r <= last_row; ++r) {
    // The character comes from the screen: text written with the cursor-based
    // output never reached the image.
    for (int c = first_column; c <= last_column; ++c) {
      image_cell(r, c) = platform::read_cell(r, c);
      image_cell(r, c).attribute = attribute;
    }
    copy_image_run(r, first_column, last_column - first_column + 1);
  }
}

void frame_drawing(int row, int column, int width, int height, uint8_t attribute) {
  int right = column + width - 1, bottom = row + height - 1;
  auto put = [attribute](int r, int c, uint8_t character) {
    platform::write_cell(r, c, platform::Cell{character, attribute});
  };
  put(row, column, 218);
  put(row, right, 191);
  put(bottom, column, 192);
  put(bottom, right, 217);
  for (int c = column + 1; c < right; ++c) put(row, c, 196);
  for (int c = column + 1; c < right; ++c) put(bottom, c, 196);
  for (int r = row + 1; r < bottom; ++r) {
    put(r, column, 179);
    put(r, right, 179);
  }
}

uint8_t window_colour() {
  platform::text_colour(platform::colours().paper);
  platform::text_background(platform::colours().ink);
  uint8_t colour = platform::text_attribute();
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
  return colour;
}

void window_preparation() {
  for (int line = 1; line <= 16; ++line) {
    window_line(line) = "";
    window_line(line).set_length(50);  // 50 blanks
  }
  uint8_t colour = window_colour();
  WindowSlot& slot = window_slot(1);
  for (int i = 1; i <= 16; ++i)
    for (int j = 1; j <= 50; ++j)
      slot.content[i - 1][j - 1] = platform::Cell{static_cast<uint8_t>(window_line(i)[j]), colour};
}

void window_service(int top, int left, int height, int width, int slot, int mode) {
  if (slot != 1 && slot != 2) return;
  if (!fits_slot(top, left, height, width)) return;
  WindowSlot& chosen = window_slot(slot);
  switch (mode) {
    case draw_window:
      draw(chosen, top, left, height, width);
      break;
    case restore_window:
      restore(chosen, top, left, height, width);
      break;
    default:
      break;
  }
}

}  // namespace screen
