// screen/windows_test_hooks.h: the colour windows are drawn in, for the tests that
// check a frame's cells.
#pragma once
#include <cstdint>

namespace screen {

// The window colour: foreground paper, background ink, as the console makes it.
uint8_t window_colour();

}  // namespace screen
