// platform/virtual_console.h: the test backend's controls.
// The grid lives in memory, keys come from a script, the clock and the random seed
// are set by the test, delays take no time but advance a virtual clock. Running
// out of keys ends the program as the end of input does; exit_program throws
// virtual_console::Exit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"

namespace platform::virtual_console {

// What exit_program throws in the tests, so a test can run the shell to its end.
struct Exit {
  int code;
};

// Forgets keys, lines, bells and tones; sets the clock and seed to their defaults
// (Monday 6 May 1991 09:07:05, seed 1) and leaves stream mode off.
void reset();

// Appends key codes to the script: ordinary bytes as they are.
void push_keys(std::string_view codes);
// Appends the keys that stdin bytes give in stream mode (line feed = Enter).
void push_stream_bytes(std::string_view bytes);
// Appends keys that are pressed only when the virtual time reaches arrival_ms.
// Virtual time advances with delays and with the waits for a key.
void push_keys_at(long arrival_ms, std::string_view codes);
long elapsed_ms();
// Appends an extended key (0 followed by code).
void push_extended(uint8_t code);
int keys_left();

// Behave as stream mode (is_stream() answers yes) and collect the emitted rows.
void set_stream(bool on);
const std::vector<std::string>& lines();
void clear_lines();

void set_clock(const DateTime& time);
void set_seed(uint32_t seed);

int bell_count();
const std::vector<int>& tones();  // every tone started, in Hz (0 = off)
long total_delay_ms();

// The terminal's size, which terminal_size() answers (25 x 80 until set); the
// screen takes it only when a view asks for it (set_screen_size).
void set_terminal_size(int rows, int columns);
// The terminal takes that size when the virtual time reaches at_ms.
void resize_terminal_at(long at_ms, int rows, int columns);

// The screen row as CP437 bytes (as many as the screen has columns) and as UTF-8
// without trailing blanks.
std::string row_bytes(int row);
std::string row_text(int row);
// The row as the screen shows it at the last flush, the transient line (the
// progress of long work) included, which row_text leaves out.
std::string shown_row_text(int row);
// Row text as it stood when the script ran out of keys (before the end of input
// closed anything).
std::string row_at_end_of_input(int row);
// The same moment's cells, screen size and cursor (screen coordinates).
Cell cell_at_end_of_input(int row, int column);
ScreenSize size_at_end_of_input();
int cursor_row_at_end_of_input();
int cursor_column_at_end_of_input();
// Screen cursor position (1-based screen coordinates).
int cursor_row();
int cursor_column();

}  // namespace platform::virtual_console
