// cmdline/line_editor.h: the two-row command-line editor.
//
// Modes and keys: insert mode (on at each call) or overwrite (Ctrl-V flips);
// Backspace and Ctrl-G delete, a blank entering at the end; Up/Down move between
// the two rows, or recall the history from the first row's ends; F4 puts back the
// initial text; F1 opens the help on the word at the cursor; Ctrl-P flips the print
// toggle; Enter, Esc, a character typed at position 157 and Right past it end.
//
// The line is always 157 characters: 78 from column 3 of the start row, 79 from
// column 1 of the row below.
#pragma once
#include <string_view>

#include "cmdline/command_line.h"
#include "cmdline/history.h"

namespace cmdline {

// What the editor takes from the layers above it, which the shell passes in: the
// key wait (the screen's keeps the clock running) and the help that F1 opens on
// the line and the cursor position. A null wait reads keys plainly; a null help
// makes F1 do nothing.
struct LineEditorServices {
  void (*wait_for_key)() = nullptr;
  void (*show_help)(std::string_view line, int position) = nullptr;
};

// Edits line (set to initial first), Up and Down recalling the lines of history,
// and stores the result there. Leaves the cursor at column 1 of the row after the
// text of the line.
void line_editor(CommandHistory& history, const CommandLine& initial, CommandLine& line,
                 const LineEditorServices& services = {});

}  // namespace cmdline
