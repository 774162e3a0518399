// platform/console.h: the text console every screen of kova is drawn on.
// One portable model of the PC text mode: a 25 x 80 grid of cells, the current
// attribute, an active window with its cursor, wrap and scroll, direct cell access.
// The backends (terminal, stream, virtual) only show the grid and hand over keys.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// The screen every command draws on; a view that uses a larger terminal (the grid
// of BROWSE) asks for more with set_screen_size for the time it runs.
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int largest_screen_rows = 200;
constexpr int largest_screen_columns = 400;

struct ScreenSize {
  int rows = screen_rows;
  int columns = screen_columns;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// One screen cell: a CP437 character and an attribute byte (bits 0-3 foreground,
// 4-6 background, 7 blink). A byte of a stored text (is_data) is shown as the data
// code page has it (platform/code_page.h) when it lies above 127: the page in
// force, or known_code_pages[page - 1] when page is not 0.
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
  bool is_data = false;
  uint8_t page = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The character a cell shows, and its UTF-8 form.
char32_t cell_character(const Cell& cell);
std::string_view cell_utf8(const Cell& cell);

// The size the screen is drawn at now.
ScreenSize screen_size();
// What the terminal could show, within the largest screen (25 x 80 in stream mode).
ScreenSize terminal_size();
// Draws the screen at size (within 25 x 80 and the largest): the cells the two
// sizes share keep what they hold, the others are blank; the window becomes the
// whole screen.
void set_screen_size(ScreenSize size);

// The active window in screen coordinates, 1-based and inclusive.
struct WindowRect {
  int left = 1, top = 1, right = screen_columns, bottom = screen_rows;
};

// Starts the backend chosen at link time (terminal or stream by stdin, or the
// virtual console of the tests) and clears the screen.
void console_start();
// Writes out what is still pending (stream rows, the terminal) before the end.
void console_finish();
// True when kova runs as a filter (stdin is not a terminal).
bool is_stream();

// Colours. A foreground above 15 means that colour (mod 16) blinking; the
// background is taken mod 8.
void text_colour(int colour);
void text_background(int colour);
uint8_t text_attribute();

// The bytes the console obeys instead of showing (bell, backspace, line feed,
// carriage return): a stored one would ring or break the row, so texts show it as
// shown_control, a middle dot.
constexpr bool is_console_control(uint8_t c) { return c == 7 || c == 8 || c == 10 || c == 13; }
constexpr char shown_control = '\xFA';
// Every console control lies below this, so a text can be searched for them a
// word at a time.
constexpr uint8_t console_controls_below = 14;
static_assert([] {
  for (int c = console_controls_below; c < 256; ++c)
    if (is_console_control(static_cast<uint8_t>(c))) return false;
  return true;
}());

// The user's colours, which INK and PAPER set: every part writes its plain text in
// ink on paper, so they live with the console rather than with any one part.
struct Colours {
  int ink = 7;    // text (foreground) colour
  int paper = 0;  // background colour
};
const Colours& colours();
void set_colours(Colours colours);
// The highlight colour: (paper + 12) mod 16, for messages, values and titles.
inline int highlight_colour() { return (colours().paper + 12) % 16; }

// The active window; the cursor goes to its top-left corner.
void window(int left, int top, int right, int bottom);
WindowRect current_window();

// Cursor, relative to the active window (1-based).
void goto_xy(int column, int row);
int where_x();
int where_y();

// Clears the active window in the current attribute; the cursor goes home.
void clear_window();
// Clears from the cursor to the window's right edge; the cursor stays.
void clear_to_eol();

// Writes at the cursor in the current attribute. Character 7 sounds the bell,
// 8 moves back one column, 10 goes down a row (scrolling at the bottom), 13 goes
// to the left edge; every other byte is shown as its CP437 glyph. Writing in the
// last column moves at once to the next row, scrolling at the bottom.
void write(std::string_view bytes);
void write_char(uint8_t character);
// A line end: CR LF.
void new_line();
// Ends the line written: a line end, unless the text filled the window's last
// column and the wrap already took the cursor to the start of the next row.
void end_line();
// A finished row of text (no trailing blanks) as one line: write(bytes), then
// end_line(). When only the stream sees the output and the cursor starts a blank
// row with nothing waiting to be sent, the line goes to the stream at once, the
// grid keeping only what later output can reach: the cursor where the text would
// leave it, on a blank row.
void write_row_line(std::string_view bytes);

// Direct cells in screen coordinates; they never move the cursor or scroll.
Cell read_cell(int row, int column);
void write_cell(int row, int column, Cell cell);
void copy_cells(int row, int column, const Cell* cells, int count);

// While writing stored texts (field values, the rows that list them, the text
// being typed), the cells written are data cells. Calls nest. page: the cells
// show the bytes in that known code page, not in the one in force.
void data_text_begin(int page = 0);
void data_text_end();

// Stream output: while quiet, what is written in the window is not sent to the
// stream (the prompt and the typed line, cosmetic redraws). Quiet calls nest.
void stream_quiet_begin();
void stream_quiet_end();
// Ends every quiet span at once: the input ended inside a form, whose spans will
// never close, and the program's last message must still reach the stream.
void stream_quiet_reset();
// Only rows first..last are ever sent to the stream (the command window).
void stream_rows(int first, int last);

// Places the text cursor on the terminal and shows the screen now.
void flush();

// A transient line over the cursor's row from the window's second column (the
// progress of long work): drawn without moving the cursor or reaching the
// stream, and taken away, the row as it was, before anything else writes or
// reads a cell. Showing another one replaces it.
void show_transient(std::string_view text);
void hide_transient();
// Grows with every write and clear: long work asks whether anything moved.
uint64_t output_count();

}  // namespace platform
