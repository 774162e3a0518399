// screen/screen_image.cpp: the one screen image and its copies to the screen.
#include "screen/screen_image.h"

namespace screen {

platform::Cell image[platform::screen_rows][platform::screen_columns];

void copy_image_run(int row, int column, int count) {
  platform::copy_cells(row, column, &image_cell(row, column), count);
}

void copy_image_to_screen() {
  for (int row = 1; row <= platform::screen_rows; ++row)
    copy_image_run(row, 1, platform::screen_columns);
}

}  // namespace screen
