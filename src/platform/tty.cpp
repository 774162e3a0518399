// platform/tty.cpp: the terminal test of standard input and output.
#include "platform/tty.h"

#include <unistd.h>

namespace platform {

bool is_terminal_input() { return isatty(STDIN_FILENO) == 1; }
bool is_terminal_output() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
