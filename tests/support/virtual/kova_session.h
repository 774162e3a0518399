// support/virtual/kova_session.h: kova on the virtual console, for tests.
// fresh_console() gives the state right after start-up (command window active, ink 7
// on paper 0, empty history); run_session() runs the whole program on a key script.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"

namespace support {

// A clean virtual console and shell state, as after start-up, without drawing the
// opening screen or the panel, with a fresh session attached as the shell attaches
// its own: the one the data commands run on. stream: behave as stream mode.
session::Session& fresh_console(bool stream = false);
// The session fresh_console attached, and its file in use (kept from one
// fresh_console to the next, as a test may open a file before it asks for one).
session::Session& test_session();
inline datafile::DataFile& file_in_use() { return test_session().file; }

struct SessionResult {
  int exit_code = -1;
  std::vector<std::string> lines;  // what stream mode wrote
};

// Runs kova from start-up on the key script (the data commands linked in) until it
// ends: QUIT, or the script running out (the end of input). stream: as a filter,
// the keys being stdin's bytes (a line feed is Enter).
// before_start runs once the console is reset, before the program starts (a
// terminal of another size, a resize on the way).
SessionResult run_session(std::string_view keys, bool stream = true, void (*before_start)() = nullptr);

// Keys for one command line typed and entered.
std::string line_keys(std::string_view line);

}  // namespace support
