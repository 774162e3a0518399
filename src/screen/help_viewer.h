// screen/help_viewer.h: the help that F1 opens in the line editor.
// The word under the cursor names a topic page; any other word opens the help
// index, where the arrow keys pick a name and Enter shows its page. Esc closes the
// help and the screen behind the window comes back as it was.
#pragma once
#include <string_view>

#include "platform/text.h"

namespace screen {

// Runs the help for the word at cursor_position of line. On return the screen is
// as before, the colours are ink on paper, the command window (rows 5-24) is the
// text window and the cursor stands at its top-left corner.
void help_viewer(std::string_view line, int cursor_position);

}  // namespace screen
