// screen/windows.h: cell-level screen services: box recolouring, frames, and framed
// windows with a drop shadow that save what they cover and put it back exactly.
// Nothing here scrolls or moves the text window.
#pragma once
#include <cstdint>

#include "platform/console.h"
#include "platform/text.h"

namespace screen {

constexpr int slot_rows = 17;     // a window saves height + 1 rows ...
constexpr int slot_columns = 60;  // ... and width + 1 columns (its shadow)
constexpr int window_text_lines = 25;

// One window slot: what the caller wants shown, and what the window covers.
struct WindowSlot {
  platform::Cell content[slot_rows][slot_columns];  // row i, cell j at [i-1][j-1]
  platform::Cell saved[slot_rows][slot_columns];    // filled when the window is drawn
};

struct Windows {
  WindowSlot slots[2];               // slots 1 and 2
  Text<50> text[window_text_lines];  // window text, lines 1..25 at [i-1]
};

// The window slots of the one screen: a window drawn saves what it covers there
// until it is restored, across calls. Made on first use: a start that shows no
// window never touches its pages.
Windows& all_windows();

inline WindowSlot& window_slot(int slot) { return all_windows().slots[slot - 1]; }
inline Text<50>& window_line(int line) { return all_windows().text[line - 1]; }

// Window modes.
constexpr int draw_window = 0, restore_window = 2;

// Every cell of the rectangle keeps its character and takes attribute; the cells
// go into the screen image and are copied from there to the screen row by row.
void box_recolouring(int row, int column, int height, int width, uint8_t attribute);

// The single-line frame (width before height) on the screen; the inside is
// untouched. The panel's boxes are this frame too.
void frame_drawing(int row, int column, int width, int height, uint8_t attribute);

// Window-text lines 1-16 become blank, and slot 1 rows 1-16, cells 1-50 become
// blanks in the window colour (paper on ink).
void window_preparation();

// Mode 0 draws the window of slot 1 or 2, mode 2 puts back what it covered; the
// arguments of a restore must be those that drew it. A window larger than its
// slot or whose shadow leaves the screen is refused (nothing happens), as is any
// other slot or mode.
void window_service(int top, int left, int height, int width, int slot, int mode);

}  // namespace screen
