// screen/panel.h: the status panel on rows 1-4 and 25, the clock and the key wait.
// The clock is redrawn only while the program waits for a key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_file.h"

namespace screen {

// Rows 1-3: the two boxes, the clock's colon and dot, the date line, the clock and
// the first key-hint line. Run once at start in the start colours.
void panel_setup();

// The title on row 2: its first 10 characters highlighted from column 3, the rest
// from column 13.
void title_line(std::string_view text);

// Returns when a key is available (the key is not read); the clock keeps running.
void key_wait();
// The key wait, which also ends (false) when is_interrupted says so between two
// ticks of the clock (a view that follows the terminal's size); true: a key waits.
bool key_wait_or(bool (*is_interrupted)());

// A key read whole: its code, or for an extended key the second code.
struct WholeKey {
  uint8_t code;
  bool is_extended;
};
// Waits for a key (the clock running) and reads it with its second code.
WholeKey read_whole_key();
// Stream mode: reads and drops the keys up to the next Enter. A form's cell is one
// line of a script; one that held Esc goes with it whole, so that what reads next
// (the save question, the next command) starts at the script's next line.
void skip_rest_of_line();

// The page prompt between two pages of a listing, "Press <ESC> for quit or any key
// for continue...", and one key; true when it was Esc.
bool page_prompt_escaped();

// The command window: rows 5 to 24, the whole width; also what stream mode writes.
constexpr int command_window_top = 5, command_window_bottom = 24;
// Makes the command window the text window (the cursor at its top-left corner).
void use_command_window();

// Row 4 (current directory or the file in use) and the last-update text of row 25,
// then clears the command window.
void status_refresh(const datafile::DataFile& file);

// After the file in use changed (opened or closed): the second key-hint form, which
// goes with every file in use also when none was in use before, rows 4 and 25 (the
// last-update text over the hint), and the position text when a file is in use.
// The command window is cleared unless keeps_window.
void file_change_redraw(const datafile::DataFile& file, bool keeps_window);

// Row 4 and the last-update text again, the command window left as it is (after
// a setting the file line shows changed).
void file_line_redraw(const datafile::DataFile& file);

// The session's settings that differ from the start (SET), on row 2 inside the
// title's box, right-aligned before its right edge; empty: none (the room blank).
void settings_line(std::string_view text);

// "FilePos:" and the current record number or "EOF" at column 68 of row 4.
void position_refresh(const datafile::DataFile& file);

}  // namespace screen
