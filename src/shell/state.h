// shell/state.h: the shell state every subsystem reads: colours, the command line
// and its parts, the error flag and the toggles. Lives for the whole run.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace shell {

constexpr int command_line_length = 157;

struct ShellState {
  int ink = 7;                    // text (foreground) colour; INK sets it
  int paper = 0;                  // background colour; PAPER sets it
  Text<157> blank_line;           // exactly 157 blanks
  Text<157> command_line;         // as left by the line editor, blank-padded
  Text<10> command_word;          // upper-cased first word of the line
  Text<158> argument_text;        // the rest, upper-cased outside quotes
  int command_number = 0;         // 0..28, result of the command lookup
  bool is_error = false;          // set by a failing step; cleared before each line
  bool has_failed_line = false;   // some command line failed: stream mode's exit status
  uint8_t last_key = 0;           // key that ended the opening screen; DIR's page keys
  bool is_printing = false;       // print toggle (Ctrl-P)
  bool is_delimited = true;       // delimiter switch: numeric editors show colons
};

extern ShellState state;

// The highlight colour: (paper + 12) mod 16, for messages, values and titles.
inline int highlight_colour() { return (state.paper + 12) % 16; }

}  // namespace shell
