// checkers/checker_console.cpp: stdout/stdin console of the checkers.
// Escape sequences and the bell go only to a terminal; stdout is flushed before
// every wait so that a user (or a pipe reader) sees what the wait is about.
#include "checkers/checker_console.h"

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/program_options.h"
#include "platform/tty.h"

namespace checkers {
namespace {

// The checker's one console: what it wrote and read so far. The process has one
// stdout and one stdin, and every write asks where the line stands.
struct ConsoleState {
  bool at_line_start = true;  // nothing written on the cursor's line yet
  bool input_ended = false;   // stdin reached its end (or cannot be read)
};
ConsoleState console;

}  // namespace

bool output_is_terminal() {
  static const bool is_terminal = platform::is_terminal_output();
  return is_terminal;
}

void write_text(std::string_view utf8) {
  if (utf8.empty()) return;
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  console.at_line_start = false;
}

void write_cp437(std::string_view bytes) { write_text(platform::cp437_to_utf8(bytes)); }

void write_number(unsigned long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  write_text(digits);
}

void write_line_end() {
  std::fputc('\n', stdout);
  console.at_line_start = true;
}

void finish_line() {
  if (!console.at_line_start) write_line_end();
}

void clear_screen() {
  if (!output_is_terminal()) return;
  std::fputs("\x1b[H\x1b[2J", stdout);
  console.at_line_start = true;
}

void move_cursor(int column, int row) {
  if (!output_is_terminal()) return;
  std::fprintf(stdout, "\x1b[%d;%dH", row, column);
  console.at_line_start = column == 1;
}

void write_bell() {
  if (output_is_terminal()) std::fputc('\a', stdout);
}

void wait_for_enter() {
  std::fflush(stdout);
  while (!console.input_ended) {
    int c = std::fgetc(stdin);
    if (c == '\n') return;
    if (c == EOF) console.input_ended = true;
  }
}

int answer_option(int argc, char** argv, std::string_view program, std::string_view usage) {
  switch (platform::first_option(argc, argv)) {
    case platform::ProgramOption::help: platform::write_help(usage); return 0;
    case platform::ProgramOption::version: platform::write_version(program); return 0;
    default: return -1;
  }
}

void write_failure(std::string_view program, std::string_view message) {
  finish_line();  // a failure in mid-line must not run into the listing
  std::fflush(stdout);
  std::string line(program);
  line += ": ";
  line += message;
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace checkers
