// platform/backend.h: what a console backend provides to the console model.
// Exactly one backend is linked: terminal_backend.cpp (ncursesw, or stream mode
// when stdin is not a terminal) into kova, virtual_backend.cpp into the tests.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/system.h"

namespace platform::backend {

// The grid is as large as the largest screen; the screen's size says how much of
// it is shown.
using Grid = Cell[largest_screen_rows][largest_screen_columns];

void start();
bool is_stream();
// Shows size's part of the grid with the cursor at (row, column), screen coordinates.
void present(const Grid& grid, ScreenSize size, int cursor_row, int cursor_column);
// The terminal's rows and columns (the standard screen's where there is none).
ScreenSize terminal_size();
// Stream output of one finished row, UTF-8 without trailing blanks.
void emit_row(std::string_view utf8);
// Waits up to timeout_ms (0: only looks) for a key code; false when none came.
// At the end of input it calls end_of_input() of the model.
bool poll_key(int timeout_ms);
// The next key code when one has already arrived (nothing is read or waited for).
bool peek_key(uint8_t& code);
// Takes in what the keyboard has sent so far, without waiting; unlike poll_key it
// never ends the input (long work looks for an Esc between two blocks).
void take_waiting_input();
// Takes the next key code; poll_key returned true before.
uint8_t take_key();
void bell();
DateTime now();
void sleep_ms(int milliseconds);
// A clock that only goes forward, in milliseconds from an arbitrary start.
long monotonic_ms();
void tone(int hertz);  // 0 = off
uint32_t seed();
[[noreturn]] void exit_program(int code);

}  // namespace platform::backend

namespace platform {
// Called by a backend when no key will ever come again.
[[noreturn]] void end_of_input();
}  // namespace platform
