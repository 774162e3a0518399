// platform/terminal_backend.cpp: kova's console on a real terminal or a stream.
// Terminal (stdin and stdout are terminals): the grid drawn with ncursesw at the
// top-left, CP437 shown as Unicode, keys turned into DOS codes, the terminal put
// back on every way out. Stream (stdin or stdout is not a terminal): keys are
// stdin's bytes and the finished rows of the command window go to stdout as UTF-8
// lines.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncurses.h>
#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/cp437.h"
#include "platform/terminal_keys.h"
#include "platform/tty.h"

namespace platform {
namespace {

// The terminal of the process, which ncurses itself holds as a global.
struct TerminalState {
  bool stream = false;       // stdin is not a terminal
  bool curses_on = false;    // ncurses owns the terminal
  bool sixteen_colours = false;
  std::deque<uint8_t> keys;  // decoded codes not yet taken
  bool shown_valid = false;  // false: redraw everything (shown_grid)
  int shown_page = 0;        // the data code page the shown cells were drawn in
  bool too_small = false;
  int cursor_row = 1, cursor_column = 1;
  const backend::Grid* last_grid = nullptr;
  ScreenSize last_size;
  TerminalDecoder decoder;  // typed keys and escape sequences
  StreamDecoder stream_decoder;
  std::string stream_bytes;  // read from stdin, not yet keys
  size_t stream_at = 0;      // the first of them not decoded
  bool input_ended = false;
};

TerminalState term;

// What the terminal shows now; made when first drawn, so that a filter never
// touches it.
backend::Grid& shown_grid() {
  static backend::Grid shown;
  return shown;
}

// ---- colours ---------------------------------------------------------------

// Pair number for a DOS foreground 0-15 and background 0-7.
short colour_pair(int foreground, int background) {
  if (term.sixteen_colours) return static_cast<short>(1 + foreground + 16 * background);
  return static_cast<short>(1 + (foreground & 7) + 8 * background);
}

void init_colour_pairs() {
  start_color();
  term.sixteen_colours = COLORS >= 16 && COLOR_PAIRS > 128;
  for (int background = 0; background < 8; ++background) {
    int foregrounds = term.sixteen_colours ? 16 : 8;
    for (int foreground = 0; foreground < foregrounds; ++foreground)
      init_pair(colour_pair(foreground, background),
                static_cast<short>(dos_to_terminal_colour(foreground)),
                static_cast<short>(dos_to_terminal_colour(background)));
  }
}

attr_t cell_attributes(uint8_t attribute, short& pair) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  pair = colour_pair(foreground, background);
  attr_t extra = A_NORMAL;
  if (!term.sixteen_colours && foreground > 7) extra |= A_BOLD;
  if (attribute & 0x80) extra |= A_BLINK;
  return extra;
}

// ---- drawing ---------------------------------------------------------------

void draw_cell(int row, int column, const Cell& cell) {
  short pair = 0;
  attr_t attrs = cell_attributes(cell.attribute, pair);
  wchar_t text[2] = {static_cast<wchar_t>(cell_character(cell)), 0};
  cchar_t shown;
  setcchar(&shown, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &shown);
}

void draw_notice() {
  erase();
  const char* notice = "kova needs a terminal of at least 80 x 25";
  int row = LINES / 2, column = (COLS - static_cast<int>(std::strlen(notice))) / 2;
  mvaddstr(row < 0 ? 0 : row, column < 0 ? 0 : column, notice);
  refresh();
}

void draw(const backend::Grid& grid) {
  const ScreenSize size = term.last_size;
  term.too_small = LINES < size.rows || COLS < size.columns;
  if (term.too_small) {
    draw_notice();
    term.shown_valid = false;
    return;
  }
  backend::Grid& shown = shown_grid();
  // The same bytes of a stored text look different in another page (SET CODEPAGE).
  if (term.shown_page != data_code_page()) term.shown_valid = false;
  term.shown_page = data_code_page();
  for (int row = 1; row <= size.rows; ++row)
    for (int column = 1; column <= size.columns; ++column) {
      const Cell& cell = grid[row - 1][column - 1];
      if (term.shown_valid && shown[row - 1][column - 1] == cell) continue;
      draw_cell(row, column, cell);
      shown[row - 1][column - 1] = cell;
    }
  term.shown_valid = true;
  move(term.cursor_row - 1, term.cursor_column - 1);
  refresh();
}

// ---- leaving ---------------------------------------------------------------

// SGR colours of a DOS attribute, for the screen left behind after the end.
std::string sgr_of(uint8_t attribute) {
  int foreground = dos_to_terminal_colour(attribute & 0x0F);
  int background = dos_to_terminal_colour((attribute >> 4) & 0x07);
  std::string sgr = "\033[0;";
  sgr += std::to_string(foreground > 7 ? 90 + foreground - 8 : 30 + foreground);
  sgr += ";" + std::to_string(40 + background) + "m";
  return sgr;
}

// The DOS screen stayed as the program left it; after the alternate screen is
// gone, the rows above the cursor are written again on the normal screen.
void leave_last_screen() {
  if (term.last_grid == nullptr || term.too_small) return;
  std::string out = "\033[H\033[2J";
  for (int row = 1; row < term.cursor_row; ++row) {
    const Cell* cells = (*term.last_grid)[row - 1];
    int last = term.last_size.columns;
    while (last > 0 && cells[last - 1].character == ' ' && (cells[last - 1].attribute & 0x70) == 0)
      --last;
    uint8_t attribute = 0xFF;
    for (int column = 0; column < last; ++column) {
      if (cells[column].attribute != attribute) {
        attribute = cells[column].attribute;
        out += sgr_of(attribute);
      }
      append_utf8(out, cell_character(cells[column]));
    }
    out += "\033[0m\r\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

void restore_terminal() {
  if (term.curses_on) {
    term.curses_on = false;
    endwin();
  }
}

void on_fatal_signal(int signal_number) {
  restore_terminal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void on_stop_signal(int) {
  restore_terminal();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
}

void on_continue_signal(int) {
  signal(SIGTSTP, on_stop_signal);
  if (!term.stream && !term.curses_on) {
    term.curses_on = true;
    refresh();
    term.shown_valid = false;
    if (term.last_grid) draw(*term.last_grid);
  }
}

// Ctrl-Home and Ctrl-End have DOS codes. Where the terminal's description names
// them, ncurses would turn them into key numbers of its own; it passes their
// sequences on instead, which the decoder knows.
void pass_modified_keys_on() {
  for (const char* name : {"kHOM5", "kEND5"}) {
    const char* sequence = tigetstr(const_cast<char*>(name));
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) continue;
    int code = key_defined(sequence);
    if (code > 0) keyok(code, FALSE);
  }
}

void install_signal_handlers() {
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
    signal(s, on_fatal_signal);
  signal(SIGTSTP, on_stop_signal);
  signal(SIGCONT, on_continue_signal);
  std::atexit(restore_terminal);
}

// ---- keys ------------------------------------------------------------------

// Takes one item from the terminal within timeout_ms into the decoder; false when
// nothing came.
bool take_terminal_input(int timeout_ms) {
  timeout(timeout_ms);
  wint_t input = 0;
  int kind = get_wch(&input);
  if (kind == ERR) return false;
  if (kind == KEY_CODE_YES && input == KEY_RESIZE) {
    term.shown_valid = false;
    clear();
    if (term.last_grid) draw(*term.last_grid);
  } else if (kind == KEY_CODE_YES) {
    term.decoder.feed_key(static_cast<int>(input), term.keys);
  } else {
    term.decoder.feed(static_cast<char32_t>(input), term.keys);
  }
  return true;
}

// Reads what the terminal offers within timeout_ms and queues its DOS codes. An
// Esc that ncurses hands over is a lone Esc only when nothing follows at once;
// otherwise what follows belongs to it and is taken as one key.
void read_terminal(int timeout_ms) {
  if (!take_terminal_input(timeout_ms)) return;
  constexpr int sequence_gap_ms = 10;
  while (term.decoder.in_sequence()) {
    if (!take_terminal_input(sequence_gap_ms)) term.decoder.finish(term.keys);
  }
}

// The bytes read become keys only as keys are asked for, one character at a
// time: a character is read in the data code page in force when its line is
// read, so a script's SET CODEPAGE counts for the lines after it.
void decode_stream_bytes() {
  while (term.keys.empty() && term.stream_at < term.stream_bytes.size())
    term.stream_decoder.feed(static_cast<uint8_t>(term.stream_bytes[term.stream_at++]), term.keys);
  if (term.stream_at == term.stream_bytes.size()) {
    term.stream_bytes.clear();
    term.stream_at = 0;
  }
}

// Reads stdin bytes (waiting up to timeout_ms) when every byte read before is a
// key, and queues the next key.
void read_stream(int timeout_ms) {
  decode_stream_bytes();
  if (!term.keys.empty()) return;
  if (term.input_ended) end_of_input();
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (poll(&ready, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) {
    term.stream_decoder.finish(term.keys);
    term.input_ended = true;
    if (term.keys.empty()) end_of_input();
    return;
  }
  term.stream_bytes.append(buffer, static_cast<size_t>(got));
  decode_stream_bytes();
}

}  // namespace

namespace backend {

void start() {
  // A filter when either end is not a terminal: escape sequences must not land in a file.
  term.stream = !is_terminal_input() || !is_terminal_output();
  if (term.stream) {
    signal(SIGPIPE, SIG_IGN);
    // A listing to a file or a pipe goes out in large writes rather than 4 KiB ones.
    if (!is_terminal_output()) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    return;
  }
  std::setlocale(LC_CTYPE, "");  // wide characters only: numbers keep their "."
  if (!std::getenv("ESCDELAY")) set_escdelay(25);
  if (initscr() == nullptr) std::exit(1);
  term.curses_on = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  pass_modified_keys_on();
  init_colour_pairs();
  install_signal_handlers();
}

bool is_stream() { return term.stream; }

ScreenSize terminal_size() {
  if (!term.curses_on) return ScreenSize{};
  return ScreenSize{LINES, COLS};
}

void present(const Grid& grid, ScreenSize size, int cursor_row, int cursor_column) {
  if (!(size == term.last_size)) term.shown_valid = false;
  term.last_size = size;
  term.last_grid = &grid;
  term.cursor_row = cursor_row;
  term.cursor_column = cursor_column;
  if (term.curses_on) draw(grid);
}

void emit_row(std::string_view utf8) {
  if (!term.stream) return;
  // kova has one thread: a listing's rows need not take the stream's lock twice each.
  if (!utf8.empty()) fwrite_unlocked(utf8.data(), 1, utf8.size(), stdout);
  putc_unlocked('\n', stdout);
}

bool poll_key(int timeout_ms) {
  if (!term.keys.empty()) return true;
  if (term.stream) {
    std::fflush(stdout);
    read_stream(timeout_ms);
  } else {
    read_terminal(timeout_ms);
  }
  return !term.keys.empty();
}

bool peek_key(uint8_t& code) {
  if (term.stream) decode_stream_bytes();
  if (term.keys.empty()) return false;
  code = term.keys.front();
  return true;
}

void take_waiting_input() {
  if (!term.stream && term.keys.empty()) read_terminal(0);
}

uint8_t take_key() {
  uint8_t code = term.keys.front();
  term.keys.pop_front();
  return code;
}

void bell() {
  if (term.curses_on) beep();
}

DateTime now() {
  time_t seconds = time(nullptr);
  tm local{};
  localtime_r(&seconds, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

void sleep_ms(int milliseconds) {
  if (term.stream) std::fflush(stdout);
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&wait, nullptr);
}

long monotonic_ms() {
  timespec now_time{};
  clock_gettime(CLOCK_MONOTONIC, &now_time);
  return static_cast<long>(now_time.tv_sec) * 1000 + now_time.tv_nsec / 1000000;
}

void tone(int) {}

uint32_t seed() {
  timeval now_time{};
  gettimeofday(&now_time, nullptr);
  return static_cast<uint32_t>(now_time.tv_sec * 1000003u + now_time.tv_usec) ^
         static_cast<uint32_t>(getpid());
}

void exit_program(int code) {
  bool was_on = term.curses_on;
  restore_terminal();
  if (was_on) leave_last_screen();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace backend
}  // namespace platform
