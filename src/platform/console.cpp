// platform/console.cpp: the console model, written once for every backend.
// Holds the grid, the attribute, the window and the cursor; does the wrap and the
// scroll; and in stream mode turns the rows the output leaves into lines.
#include "platform/console.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/backend.h"
#include "platform/code_page.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// The transient line and the cells it covers.
struct TransientLine {
  bool is_shown = false;
  int row = 0, column = 0, length = 0;
  Cell covered[largest_screen_columns];
};

// The console of the process: one screen, whichever backend shows it. Every
// operation of this file works on it, and nothing outside reaches it but through
// them.
struct ConsoleState {
  backend::Grid grid;          // the screen, row-major, 0-based inside
  ScreenSize size;             // the part of the grid the screen shows
  uint8_t attribute = 7;       // current attribute for text output
  WindowRect window;           // active window, screen coordinates
  int cursor_row = 1;          // screen row of the cursor, 1-based
  int cursor_column = 1;       // screen column of the cursor, 1-based
  bool dirty[largest_screen_rows];  // row written since it was last sent to the stream
  int quiet_depth = 0;         // >0: writes are not sent to the stream
  int data_depth = 0;          // >0: the cells written are data cells
  uint8_t data_page = 0;       // their page (Cell::page; 0: the one in force)
  int stream_first = 1, stream_last = screen_rows;  // rows that may be sent
  // A logical line the window wrapped: the rows it filled so far, waiting for the
  // row it goes on in (continued_row) to end, so that it is sent as one line.
  std::string wrapped;
  int continued_row = 0;
  TransientLine transient;
  uint64_t outputs = 0;        // writes and clears so far
  Colours colours;             // the user's ink and paper
  Cell blank[largest_screen_columns];  // a row of blanks in the attribute blank[0] has
  std::string line;            // a row's UTF-8 on its way to the stream
};

ConsoleState console;

// Every public operation that changes cells first takes the transient line away.
void clear_transient() {
  if (console.transient.is_shown) hide_transient();
}

Cell& cell_at(int row, int column) { return console.grid[row - 1][column - 1]; }

// A row of blanks in the current attribute: the direct stream path compares and
// fills a row as bytes instead of cell by cell, once per listed row.
static_assert(sizeof(Cell) == 4, "cells are compared as bytes");
const Cell* blank_cells() {
  Cell* blank = console.blank;
  if (blank[0].attribute != console.attribute)
    std::fill(blank, blank + largest_screen_columns, Cell{' ', console.attribute});
  return blank;
}

void fill_blank(int row, int left, int right) {
  std::copy_n(blank_cells(), right - left + 1, &cell_at(row, left));
}

void reset_console() {
  console.transient = TransientLine{};
  for (auto& row : console.grid)
    for (auto& cell : row) cell = Cell{' ', 7};
  console.attribute = 7;
  console.size = ScreenSize{};
  console.window = WindowRect{};
  console.cursor_row = console.cursor_column = 1;
  std::fill(std::begin(console.dirty), std::end(console.dirty), false);
  console.quiet_depth = 0;
  console.data_depth = 0;
  console.data_page = 0;
  console.stream_first = 1;
  console.stream_last = screen_rows;
  console.wrapped.clear();
  console.continued_row = 0;
}

// The row's characters in columns 1..last as UTF-8.
void append_row_utf8(int row, int last, std::string& out) {
  for (int column = 1; column <= last; ++column) {
    const Cell& cell = cell_at(row, column);
    if (cell.character >= 32 && cell.character < 127)  // ASCII shows as itself
      out += static_cast<char>(cell.character);
    else
      out += cell_utf8(cell);
  }
}

// Sends a finished row to the stream as it stands, after the rows of its logical
// line that the window wrapped, trailing blanks removed.
void emit_screen_row(int row) {
  bool continued = !console.wrapped.empty() && row == console.continued_row;
  if (!console.dirty[row - 1] && !continued) return;
  std::string line;
  if (continued) line.swap(console.wrapped);
  if (console.dirty[row - 1]) append_row_utf8(row, console.size.columns, line);
  console.dirty[row - 1] = false;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  backend::emit_row(line);
}

// The window wrapped a row: it is held, whole, for the logical line it belongs
// to instead of being sent as a line of its own.
void hold_wrapped_row(int row) {
  bool continued = !console.wrapped.empty() && row == console.continued_row;
  if (!continued && !console.wrapped.empty()) emit_screen_row(console.continued_row);
  if (!console.dirty[row - 1]) {
    emit_screen_row(row);  // written unseen: a line held before it ends here
    return;
  }
  console.dirty[row - 1] = false;
  append_row_utf8(row, console.size.columns, console.wrapped);
}

void emit_window_rows() {
  for (int row = console.window.top; row <= console.window.bottom; ++row) emit_screen_row(row);
}

void scroll_window_up() {
  const WindowRect& w = console.window;
  if (w.left == 1 && w.right == console.size.columns) {
    // Full-width rows lie back to back: one move shifts them all.
    std::memmove(&cell_at(w.top, 1), &cell_at(w.top + 1, 1),
                 sizeof(Cell) * largest_screen_columns * (w.bottom - w.top));
    std::memmove(&console.dirty[w.top - 1], &console.dirty[w.top], w.bottom - w.top);
  } else {
    for (int row = w.top; row < w.bottom; ++row) {
      std::copy(&cell_at(row + 1, w.left), &cell_at(row + 1, w.right) + 1, &cell_at(row, w.left));
      console.dirty[row - 1] = console.dirty[row];
    }
  }
  fill_blank(w.bottom, w.left, w.right);
  console.dirty[w.bottom - 1] = false;
  if (console.continued_row > w.top && console.continued_row <= w.bottom) --console.continued_row;
}

// Goes down a row: after a line end the row is sent, after a wrap it is held.
void line_feed(bool wrap = false) {
  if (wrap)
    hold_wrapped_row(console.cursor_row);
  else
    emit_screen_row(console.cursor_row);
  if (console.cursor_row >= console.window.bottom)
    scroll_window_up();
  else
    ++console.cursor_row;
  if (wrap && !console.wrapped.empty()) console.continued_row = console.cursor_row;
}

// Only what is written in the command window while not quiet reaches the stream.
bool streams_cursor_row() {
  return console.quiet_depth == 0 && console.window.top >= console.stream_first &&
         console.window.bottom <= console.stream_last;
}

// A cell of the text being written, in the current attribute.
Cell written_cell(uint8_t character) {
  bool is_data = console.data_depth > 0;
  return Cell{character, console.attribute, is_data, is_data ? console.data_page : uint8_t{0}};
}

// Writes a run of glyphs that fits on the cursor's row, then wraps if it filled it.
size_t put_glyph_run(std::string_view bytes) {
  size_t room = static_cast<size_t>(console.window.right - console.cursor_column + 1);
  size_t run = 0;
  Cell* cells = &cell_at(console.cursor_row, console.cursor_column);
  while (run < room && run < bytes.size() && !is_console_control(static_cast<uint8_t>(bytes[run]))) {
    cells[run] = written_cell(static_cast<uint8_t>(bytes[run]));
    ++run;
  }
  if (run == 0) return 0;
  if (streams_cursor_row()) console.dirty[console.cursor_row - 1] = true;
  console.cursor_column += static_cast<int>(run);
  if (console.cursor_column > console.window.right) {
    console.cursor_column = console.window.left;
    line_feed(true);
  }
  return run;
}

void put_glyph(uint8_t character) {
  cell_at(console.cursor_row, console.cursor_column) =
      written_cell(character);
  if (streams_cursor_row()) console.dirty[console.cursor_row - 1] = true;
  if (++console.cursor_column > console.window.right) {
    console.cursor_column = console.window.left;
    line_feed(true);
  }
}

// Can write_row_line send bytes straight to the stream? Nothing drawn is shown,
// no row is waiting to be sent, the cursor starts a blank row, and no byte is a
// control the console would act on.
bool is_direct_line(std::string_view bytes, bool& is_ascii) {
  const WindowRect& w = console.window;
  if (bytes.empty() || !backend::is_stream() || !streams_cursor_row() || !console.wrapped.empty() ||
      console.cursor_column != w.left)
    return false;
  static_assert(sizeof(bool) == 1, "the dirty flags are searched as bytes");
  if (std::memchr(&console.dirty[w.top - 1], true, w.bottom - w.top + 1) != nullptr) return false;
  // Whole-row tests without an early exit, which the compiler can vectorise.
  // Most often the row is the one the last row left: blanks in this attribute.
  const Cell* cells = &cell_at(console.cursor_row, w.left);
  const int width = w.right - w.left + 1;
  if (std::memcmp(cells, blank_cells(), sizeof(Cell) * width) != 0) {
    uint8_t other_than_blank = 0;
    for (int k = 0; k < width; ++k) other_than_blank |= cells[k].character ^ ' ';
    if (other_than_blank) return false;
  }
  uint8_t lowest = 255, highest = 0;
  for (char c : bytes) {
    lowest = std::min(lowest, static_cast<uint8_t>(c));
    highest = std::max(highest, static_cast<uint8_t>(c));
  }
  const bool has_low = lowest < 32;
  is_ascii = !has_low && highest < 127;
  if (has_low)
    for (char c : bytes)
      if (is_console_control(static_cast<uint8_t>(c))) return false;
  return true;
}

}  // namespace

char32_t cell_character(const Cell& cell) {
  if (!cell.is_data || cell.character < 128) return cp437_to_unicode(cell.character);
  return cell.page == 0 ? data_glyph(cell.character)
                        : glyph_in_code_page(known_code_pages[cell.page - 1], cell.character);
}

std::string_view cell_utf8(const Cell& cell) {
  if (!cell.is_data || cell.character < 128) return cp437_glyph_utf8(cell.character);
  return cell.page == 0 ? data_glyph_utf8(cell.character)
                        : glyph_utf8_in_code_page(known_code_pages[cell.page - 1], cell.character);
}

void console_start() {
  reset_console();
  backend::start();
  flush();
}

void console_finish() {
  for (int row = 1; row <= console.size.rows; ++row) emit_screen_row(row);
  flush();
}

bool is_stream() { return backend::is_stream(); }

void text_colour(int colour) {
  uint8_t blink = colour > 15 ? 0x80 : 0;
  console.attribute = static_cast<uint8_t>((console.attribute & 0x70) | (colour & 0x0F) | blink);
}

void text_background(int colour) {
  console.attribute = static_cast<uint8_t>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

const Colours& colours() { return console.colours; }
void set_colours(Colours colours) { console.colours = colours; }

uint8_t text_attribute() { return console.attribute; }

ScreenSize screen_size() { return console.size; }

ScreenSize terminal_size() {
  ScreenSize size = backend::terminal_size();
  return ScreenSize{std::min(size.rows, largest_screen_rows), std::min(size.columns, largest_screen_columns)};
}

void set_screen_size(ScreenSize size) {
  clear_transient();
  ++console.outputs;
  size.rows = std::clamp(size.rows, screen_rows, largest_screen_rows);
  size.columns = std::clamp(size.columns, screen_columns, largest_screen_columns);
  for (int row = 1; row <= largest_screen_rows; ++row)
    for (int column = 1; column <= largest_screen_columns; ++column)
      if (row > size.rows || column > size.columns) cell_at(row, column) = Cell{' ', 7};
  console.size = size;
  window(1, 1, size.columns, size.rows);
}

void window(int left, int top, int right, int bottom) {
  clear_transient();
  left = std::clamp(left, 1, console.size.columns);
  right = std::clamp(right, left, console.size.columns);
  top = std::clamp(top, 1, console.size.rows);
  bottom = std::clamp(bottom, top, console.size.rows);
  console.window = WindowRect{left, top, right, bottom};
  console.cursor_row = top;
  console.cursor_column = left;
}

WindowRect current_window() { return console.window; }

void goto_xy(int column, int row) {
  const WindowRect& w = console.window;
  int screen_column = w.left + column - 1;
  int screen_row = w.top + row - 1;
  if (screen_column < w.left || screen_column > w.right || screen_row < w.top ||
      screen_row > w.bottom)
    return;  // outside the window: the cursor stays, as the PC console does
  console.cursor_column = screen_column;
  console.cursor_row = screen_row;
}

int where_x() { return console.cursor_column - console.window.left + 1; }
int where_y() { return console.cursor_row - console.window.top + 1; }

void clear_window() {
  clear_transient();
  ++console.outputs;
  emit_window_rows();
  const WindowRect& w = console.window;
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column)
      cell_at(row, column) = Cell{' ', console.attribute};
  console.cursor_row = w.top;
  console.cursor_column = w.left;
}

void clear_to_eol() {
  clear_transient();
  ++console.outputs;
  for (int column = console.cursor_column; column <= console.window.right; ++column)
    cell_at(console.cursor_row, column) = Cell{' ', console.attribute};
}

void write_char(uint8_t character) {
  clear_transient();
  ++console.outputs;
  switch (character) {
    case 7: backend::bell(); break;
    case 8:
      if (console.cursor_column > console.window.left) --console.cursor_column;
      break;
    case 10: line_feed(); break;
    case 13: console.cursor_column = console.window.left; break;
    default: put_glyph(character); break;
  }
}

void write(std::string_view bytes) {
  clear_transient();
  ++console.outputs;
  while (!bytes.empty()) {
    size_t done = put_glyph_run(bytes);
    if (done == 0) {
      write_char(static_cast<uint8_t>(bytes[0]));
      done = 1;
    }
    bytes.remove_prefix(done);
  }
}

void new_line() {
  write_char(13);
  write_char(10);
}

void end_line() {
  bool wrapped_here = console.cursor_column == console.window.left && !console.wrapped.empty() &&
                      console.continued_row == console.cursor_row &&
                      !console.dirty[console.cursor_row - 1];
  if (wrapped_here)
    emit_screen_row(console.cursor_row);  // the held line ends where the window wrapped it
  else
    new_line();
}

void write_row_line(std::string_view bytes) {
  bool is_ascii = false;
  if (!is_direct_line(bytes, is_ascii)) {
    write(bytes);
    end_line();
    return;
  }
  if (is_ascii) {  // ASCII shows as itself
    backend::emit_row(bytes);
  } else {
    std::string& line = console.line;
    line.clear();
    for (char c : bytes) {
      uint8_t character = static_cast<uint8_t>(c);
      if (character >= 32 && character < 127)
        line += c;
      else
        line += cell_utf8(written_cell(character));
    }
    backend::emit_row(line);
  }
  // The rows the text would fill are left as they were: sent already, they are
  // never sent again. Past the bottom the window would have scrolled a blank row in.
  const WindowRect& w = console.window;
  int width = w.right - w.left + 1;
  int rows = (static_cast<int>(bytes.size()) + width - 1) / width;
  console.cursor_row += rows;
  if (console.cursor_row > w.bottom) {
    console.cursor_row = w.bottom;
    fill_blank(w.bottom, w.left, w.right);
  }
}

Cell read_cell(int row, int column) {
  if (row < 1 || row > console.size.rows || column < 1 || column > console.size.columns) return Cell{};
  // The transient line is no part of what a screen save or a test reads.
  if (console.transient.is_shown && row == console.transient.row && column >= console.transient.column &&
      column < console.transient.column + console.transient.length)
    return console.transient.covered[column - console.transient.column];
  return cell_at(row, column);
}

void write_cell(int row, int column, Cell cell) {
  clear_transient();
  if (row < 1 || row > console.size.rows || column < 1 || column > console.size.columns) return;
  cell_at(row, column) = cell;
}

// The cells write_cell would write one at a time, as one copy of the part on the screen.
void copy_cells(int row, int column, const Cell* cells, int count) {
  if (count <= 0) return;
  clear_transient();
  if (row < 1 || row > console.size.rows) return;
  int first = std::max(column, 1), last = std::min(column + count - 1, console.size.columns);
  if (first > last) return;
  std::copy_n(cells + (first - column), last - first + 1, &cell_at(row, first));
}

void data_text_begin(int page) {
  if (console.data_depth++ > 0) return;
  console.data_page = 0;
  for (size_t place = 0; place < std::size(known_code_pages); ++place)
    if (known_code_pages[place] == page) console.data_page = static_cast<uint8_t>(place + 1);
}
void data_text_end() {
  if (console.data_depth > 0 && --console.data_depth == 0) console.data_page = 0;
}

void stream_quiet_begin() { ++console.quiet_depth; }
void stream_quiet_end() {
  if (console.quiet_depth > 0) --console.quiet_depth;
}
void stream_quiet_reset() { console.quiet_depth = 0; }

void stream_rows(int first, int last) {
  console.stream_first = std::clamp(first, 1, screen_rows);
  console.stream_last = std::clamp(last, console.stream_first, screen_rows);
}

void flush() { backend::present(console.grid, console.size, console.cursor_row, console.cursor_column); }

void show_transient(std::string_view text) {
  clear_transient();
  const int column = console.window.left + 1;
  const int length = std::min(static_cast<int>(text.size()), console.window.right - column + 1);
  if (length <= 0) return;
  console.transient = TransientLine{true, console.cursor_row, column, length, {}};
  for (int i = 0; i < length; ++i) {
    Cell& cell = cell_at(console.transient.row, column + i);
    console.transient.covered[i] = cell;
    cell = Cell{static_cast<uint8_t>(text[i]), console.attribute};
  }
}

void hide_transient() {
  if (!console.transient.is_shown) return;
  console.transient.is_shown = false;
  std::copy_n(console.transient.covered, console.transient.length, &cell_at(console.transient.row, console.transient.column));
}

uint64_t output_count() { return console.outputs; }

}  // namespace platform
