// screen/help_viewer_test_hooks.h: the word F1 looks up, for the tests of where a word
// begins and ends.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace screen {

// The word of line around position (1-based), a-z upper-cased; empty when the
// character there is a blank or position lies outside the line.
Str word_at_cursor(std::string_view line, int position);

}  // namespace screen
