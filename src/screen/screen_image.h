// screen/screen_image.h: the screen image kept beside the screen.
// Box drawing, box recolouring and the opening screen compose cells here first and
// then copy the changed ones to the screen.
#pragma once
#include "platform/console.h"

namespace screen {

// The image of the one screen, as the console holds the screen itself.
extern platform::Cell image[platform::screen_rows][platform::screen_columns];

// Cell (row, column) of the image, 1-based screen coordinates.
inline platform::Cell& image_cell(int row, int column) { return image[row - 1][column - 1]; }

// Copies count cells of an image row from column on to the screen.
void copy_image_run(int row, int column, int count);
// Copies the whole image to the screen.
void copy_image_to_screen();

}  // namespace screen
