// shell/state.h: the shell's own state: the command line and its first word, the
// command number, the failed-line record and the last key. Lives for the whole run;
// nothing below the shell reads it (the argument text lives in the session, the
// error flag, the colours and the toggles with the layers that use them).
#pragma once
#include <cstdint>

#include "cmdline/command_line.h"
#include "platform/text.h"

namespace records {
struct CommandTable;
}

namespace shell {

struct ShellState {
  cmdline::CommandLine blank_line;           // exactly 157 blanks
  cmdline::CommandLine command_line;         // as left by the line editor, blank-padded
  Text<10> command_word;          // upper-cased first word of the line
  int command_number = 0;         // 0..command_slots - 1, result of the command lookup
  bool has_failed_line = false;   // some command line failed: stream mode's exit status
  bool is_in_command = false;     // a command runs (the input ending now cuts it short)
  uint8_t last_key = 0;           // key that ended the opening screen; DIR's page keys
  const records::CommandTable* data_commands = nullptr;  // from the module file (or the tests' own)
};

// The shell's one loop and its commands share it; nothing below the shell sees it.
extern ShellState state;

}  // namespace shell
