// checkers/checker_console.h: the console of the two checker programs.
// Output goes to stdout as UTF-8; screen clear, cursor moves and the bell are
// written only when stdout is a terminal, so a redirected run gives plain lines.
#pragma once
#include <string>
#include <string_view>

namespace checkers {

// Whether stdout is a terminal (decided once, at the first call).
bool output_is_terminal();

// Writes UTF-8 text at the cursor.
void write_text(std::string_view utf8);
// Writes a code page 437 byte string (record letters and texts) as UTF-8.
void write_cp437(std::string_view bytes);
// Writes a number in decimal, right-aligned in at least `width` columns.
void write_number(unsigned long value, int width = 0);
void write_line_end();
// Ends the current line unless the cursor already stands at a line start.
void finish_line();

// Terminal only: clear the screen / place the cursor (1-based) / sound the bell.
void clear_screen();
void move_cursor(int column, int row);
void write_bell();

// Waits until a line has been read from stdin; what was typed is ignored. At the
// end of stdin it returns at once, now and at every later call.
void wait_for_enter();

// --help writes usage and --version "PROGRAM VERSION" to stdout, and the answer
// is exit code 0; for any other first argument (or none) it is -1: run the check.
int answer_option(int argc, char** argv, std::string_view program, std::string_view usage);

// A failure line on stderr: "PROGRAM: MESSAGE".
void write_failure(std::string_view program, std::string_view message);

}  // namespace checkers
