// shell/shell.h: the program's entry and its one loop.
#pragma once

namespace shell {

// The exit status of a stream-mode run in which at least one command line failed
// (1 is the module file's, 2 a refused argument's).
constexpr int exit_status_failed_line = 3;

// Start-up, the opening screen, the command loop until QUIT, the exit screen.
// Ends the program through platform::exit_program (0 after QUIT, 1 when the
// module file cannot be loaded, exit_status_failed_line in stream mode after a
// failed command line).
[[noreturn]] void run();

}  // namespace shell
