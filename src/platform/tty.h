// platform/tty.h: whether standard input and output are terminals, the one place
// that asks. kova runs as a filter when either is not; the checkers send escape
// sequences and the bell only to a terminal.
#pragma once

namespace platform {

bool is_terminal_input();
bool is_terminal_output();

}  // namespace platform
