// platform/virtual_backend.cpp: the console backend of the tests.
// Nothing reaches a terminal: the grid is read back through the console model,
// keys come from a script and the clock stands where the test put it.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/terminal_keys.h"
#include "platform/virtual_console.h"

namespace platform {
namespace {

struct ScriptedKey {
  uint8_t code;
  long arrival_ms;  // virtual time at which the key is pressed
};

struct VirtualState {
  std::deque<ScriptedKey> keys;
  // Stream bytes become keys as keys are asked for, as the terminal backend
  // decodes them (in the code page in force when their line is read).
  std::deque<uint8_t> stream_bytes;
  StreamDecoder decoder;
  long elapsed_ms = 0;  // virtual time: delays and key waits advance it
  bool stream = false;
  std::vector<std::string> lines;
  DateTime clock{1991, 5, 6, 1, 9, 7, 5};
  uint32_t seed = 1;
  int bells = 0;
  std::vector<int> tones;
  long delay_ms = 0;
  int cursor_row = 1, cursor_column = 1;
  const backend::Grid* shown = nullptr;  // the grid as last shown
  ScreenSize shown_size;
  ScreenSize terminal;                   // what the test says the terminal holds
  ScreenSize later_terminal;             // ... from the virtual time resized_at_ms on
  long resized_at_ms = -1;
  std::string rows_at_end_of_input[largest_screen_rows];  // the screen when the keys ran out
  std::vector<Cell> cells_at_end_of_input;                // ... its cells, row by row
  ScreenSize size_at_end_of_input;
  int cursor_row_at_end = 0, cursor_column_at_end = 0;
};

VirtualState state;

void decode_stream_bytes() {
  while (state.keys.empty() && !state.stream_bytes.empty()) {
    std::deque<uint8_t> codes;
    state.decoder.feed(state.stream_bytes.front(), codes);
    state.stream_bytes.pop_front();
    if (state.stream_bytes.empty()) state.decoder.finish(codes);
    for (uint8_t code : codes) state.keys.push_back({code, 0});
  }
}

}  // namespace

namespace backend {

void start() {}
bool is_stream() { return state.stream; }

ScreenSize terminal_size() {
  if (state.resized_at_ms >= 0 && state.elapsed_ms >= state.resized_at_ms) state.terminal = state.later_terminal;
  return state.terminal;
}

void present(const Grid& grid, ScreenSize size, int cursor_row, int cursor_column) {
  state.shown = &grid;
  state.shown_size = size;
  state.cursor_row = cursor_row;
  state.cursor_column = cursor_column;
}

void emit_row(std::string_view utf8) { state.lines.emplace_back(utf8); }

bool poll_key(int timeout_ms) {
  decode_stream_bytes();
  if (state.keys.empty()) {
    flush();
    for (int row = 1; row <= state.shown_size.rows; ++row)
      state.rows_at_end_of_input[row - 1] = virtual_console::row_text(row);
    state.size_at_end_of_input = state.shown_size;
    state.cells_at_end_of_input.clear();
    for (int row = 1; row <= state.shown_size.rows; ++row)
      for (int column = 1; column <= state.shown_size.columns; ++column)
        state.cells_at_end_of_input.push_back(read_cell(row, column));
    state.cursor_row_at_end = state.cursor_row;
    state.cursor_column_at_end = state.cursor_column;
    end_of_input();
  }
  if (state.keys.front().arrival_ms <= state.elapsed_ms) return true;
  state.elapsed_ms = std::min(state.keys.front().arrival_ms, state.elapsed_ms + timeout_ms);
  return state.keys.front().arrival_ms <= state.elapsed_ms;
}

bool peek_key(uint8_t& code) {
  decode_stream_bytes();
  if (state.keys.empty() || state.keys.front().arrival_ms > state.elapsed_ms) return false;
  code = state.keys.front().code;
  return true;
}

void take_waiting_input() {}

uint8_t take_key() {
  uint8_t code = state.keys.front().code;
  state.keys.pop_front();
  return code;
}

void bell() { ++state.bells; }
// The set clock plus the virtual time gone by (within the day).
DateTime now() {
  DateTime time = state.clock;
  long seconds = time.hour * 3600L + time.minute * 60L + time.second + state.elapsed_ms / 1000;
  seconds %= 24 * 3600L;
  time.hour = static_cast<int>(seconds / 3600);
  time.minute = static_cast<int>(seconds / 60 % 60);
  time.second = static_cast<int>(seconds % 60);
  return time;
}

void sleep_ms(int milliseconds) {
  state.delay_ms += milliseconds;
  state.elapsed_ms += milliseconds;
}
long monotonic_ms() { return state.elapsed_ms; }
void tone(int hertz) { state.tones.push_back(hertz); }
uint32_t seed() { return state.seed; }
void exit_program(int code) { throw virtual_console::Exit{code}; }

}  // namespace backend

namespace virtual_console {

void reset() { state = VirtualState{}; }

void push_keys(std::string_view codes) { push_keys_at(0, codes); }

void push_keys_at(long arrival_ms, std::string_view codes) {
  for (char c : codes) state.keys.push_back({static_cast<uint8_t>(c), arrival_ms});
}

void push_extended(uint8_t code) {
  state.keys.push_back({0, 0});
  state.keys.push_back({code, 0});
}

void push_stream_bytes(std::string_view bytes) {
  for (char byte : bytes) state.stream_bytes.push_back(static_cast<uint8_t>(byte));
}

long elapsed_ms() { return state.elapsed_ms; }

int keys_left() { return static_cast<int>(state.keys.size() + state.stream_bytes.size()); }

void set_stream(bool on) { state.stream = on; }
const std::vector<std::string>& lines() { return state.lines; }
void clear_lines() { state.lines.clear(); }
void set_clock(const DateTime& time) { state.clock = time; }
void set_seed(uint32_t seed) { state.seed = seed; }
int bell_count() { return state.bells; }
const std::vector<int>& tones() { return state.tones; }
long total_delay_ms() { return state.delay_ms; }

void set_terminal_size(int rows, int columns) { state.terminal = ScreenSize{rows, columns}; }

void resize_terminal_at(long at_ms, int rows, int columns) {
  state.later_terminal = ScreenSize{rows, columns};
  state.resized_at_ms = at_ms;
}

std::string row_bytes(int row) {
  std::string bytes;
  for (int column = 1; column <= screen_size().columns; ++column)
    bytes += static_cast<char>(read_cell(row, column).character);
  return bytes;
}

std::string shown_row_text(int row) {
  if (state.shown == nullptr) return "";
  const Cell* cells = (*state.shown)[row - 1];
  int last = state.shown_size.columns;
  while (last > 0 && cells[last - 1].character == ' ') --last;
  std::string text;
  for (int column = 0; column < last; ++column) text += cell_utf8(cells[column]);
  return text;
}

std::string row_text(int row) {
  int last = screen_size().columns;
  while (last > 0 && read_cell(row, last).character == ' ') --last;
  std::string text;
  for (int column = 1; column <= last; ++column) text += cell_utf8(read_cell(row, column));
  return text;
}

std::string row_at_end_of_input(int row) { return state.rows_at_end_of_input[row - 1]; }

Cell cell_at_end_of_input(int row, int column) {
  const ScreenSize size = state.size_at_end_of_input;
  if (row < 1 || row > size.rows || column < 1 || column > size.columns) return Cell{};
  return state.cells_at_end_of_input[static_cast<size_t>((row - 1) * size.columns + column - 1)];
}

ScreenSize size_at_end_of_input() { return state.size_at_end_of_input; }
int cursor_row_at_end_of_input() { return state.cursor_row_at_end; }
int cursor_column_at_end_of_input() { return state.cursor_column_at_end; }

int cursor_row() {
  flush();
  return state.cursor_row;
}

int cursor_column() {
  flush();
  return state.cursor_column;
}

}  // namespace virtual_console
}  // namespace platform
