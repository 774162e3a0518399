// screen/panel.cpp: the status panel, the clock and the key wait.
// Everything here writes outside the command window, so none of it reaches the
// stream output; the panel is drawn on the grid all the same.
#include "screen/panel.h"

#include <algorithm>

#include "datafile/data_file.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "screen/panel_test_hooks.h"
#include "screen/screen_image.h"
#include "screen/windows.h"

namespace screen {
namespace {

// Clock memory: the hour and minute last drawn.
// What the clock last drew; -1 is nothing, so a wait's first tick draws the whole
// time (remembering 0 there left the hour or minute blank or stale at 0).
struct ClockMemory {
  int hour = -1;
  int minute = -1;
};

// What the panel on the screen shows now, which a redraw changes only where it
// must: the one screen's panel.
struct PanelDrawn {
  ClockMemory clock;
  // The column where the position text last started: a long record number starts
  // it left of column 68, and a shorter text after it must not leave that part.
  int position_from = 68;
};
PanelDrawn drawn;

const char* const day_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Draws a two-character number at a clock place, straight into the cells.
void draw_clock_number(int column, int value) {
  std::string digits = right_aligned(std::to_string(value), 2);
  uint8_t attribute = platform::text_attribute();
  for (int i = 0; i < 2; ++i)
    platform::write_cell(2, column + i, platform::Cell{static_cast<uint8_t>(digits[i]), attribute});
}

// The window and the cursor in it, put back when the panel rows are drawn.
struct KeptCursor {
  platform::WindowRect window = platform::current_window();
  int column = platform::where_x(), row = platform::where_y();
  ~KeptCursor() {
    platform::window(window.left, window.top, window.right, window.bottom);
    platform::goto_xy(column, row);
  }
};

void use_whole_screen() { platform::window(1, 1, platform::screen_columns, platform::screen_rows); }

void write_label(std::string_view text) {
  platform::text_colour(platform::colours().ink);
  platform::write(text);
}

void write_value(std::string_view text) {
  platform::text_colour(platform::highlight_colour());
  platform::write(text);
}

// A path as the file line shows it: one too long for its room keeps its end (the
// file's own name) behind "...", so what follows it on the line stays readable.
std::string shown_path(std::string_view path, size_t room) {
  if (path.size() <= room) return std::string(path);
  if (room <= 3) return std::string(path.substr(path.size() - room));
  return "..." + std::string(path.substr(path.size() - (room - 3)));
}

void write_file_line(const datafile::DataFile& file) {
  std::string records = std::to_string(datafile::record_count(file));
  // Up to the column before the position text (68, or further left for a record
  // number of many digits), so that the two never overlap.
  size_t widest_position = 8 + std::max<size_t>(records.size(), 3);
  size_t line_room = std::min<size_t>(68, platform::screen_columns + 1 - widest_position) - 2;
  std::string length = std::to_string(file.table.record_length);
  // The code page the file's texts are read in, which SET CODEPAGE changes.
  std::string page = std::to_string(platform::data_code_page());
  size_t fixed = 5 + 6 + records.size() + 12 + length.size() + 2 + 4 + page.size();
  write_label("File:");
  write_value(shown_path(file.data_name, line_room > fixed ? line_room - fixed : 0));
  write_label(std::string_view("\x04Size:"));
  write_value(records);
  write_label(" records of ");
  write_value(length);
  write_label(" B");
  write_label(std::string_view("\x04" "CP:"));
  write_value(page);
  platform::DateTime changed;
  if (!platform::file_modified(file.data_name, changed)) return;
  platform::goto_xy(34, 25);
  write_label("\x04Last update for current file:");
  write_value(two_digit(changed.day) + "." + two_digit(changed.month) + "." +
              std::to_string(changed.year) + "/" + two_digit(changed.hour) + ":" +
              two_digit(changed.minute));
}

// A single-line frame on the screen, kept in the screen image as well.
void box_drawing(int top, int left, int width, int height, uint8_t attribute) {
  frame_drawing(top, left, width, height, attribute);
  int right = left + width - 1, bottom = top + height - 1;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      if (row == top || row == bottom || column == left || column == right)
        image_cell(row, column) = platform::read_cell(row, column);
}

// Redraws the hour and minute when they changed, the second always.
void clock_tick() {
  platform::DateTime time = platform::now();
  if (time.hour != drawn.clock.hour) draw_clock_number(71, time.hour);
  if (time.minute != drawn.clock.minute) draw_clock_number(74, time.minute);
  draw_clock_number(77, time.second);
  drawn.clock.hour = time.hour;
  drawn.clock.minute = time.minute;
}

// Row 4 (current directory or the file in use) and the last-update text of row 25;
// the window, its cursor and what it shows stay as they are.
void file_line_refresh(const datafile::DataFile& file) {
  KeptCursor kept;
  use_whole_screen();
  platform::goto_xy(1, 4);
  platform::clear_to_eol();
  drawn.position_from = 68;
  if (!datafile::is_open(file)) {
    // The whole row is free with no file in use; the notice must not wrap off it.
    const std::string_view label = "Current dir : ", notice = " No file in use ";
    size_t room = platform::screen_columns - label.size() - notice.size();
    platform::write(std::string(label) + shown_path(platform::current_directory(), room));
    platform::text_colour(platform::colours().ink + 16);
    platform::write(notice);
  } else {
    write_file_line(file);
  }
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
}

// Writes a key-hint form at column 2 of row 25 in the window colour.
void write_key_hint(std::string_view hint) {
  KeptCursor kept;
  use_whole_screen();
  platform::text_colour(platform::colours().paper);
  platform::text_background(platform::colours().ink);
  platform::goto_xy(2, 25);
  platform::write(hint);
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
}

}  // namespace

void use_command_window() {
  platform::window(1, command_window_top, platform::screen_columns, command_window_bottom);
}

void panel_setup() {
  drawn.clock = ClockMemory{};  // as at program start: nothing drawn yet
  for (auto& row : image)
    for (auto& cell : row) cell = platform::Cell{' ', 0};
  copy_image_to_screen();
  uint8_t attribute = platform::text_attribute();
  box_drawing(1, 1, 44, 3, attribute);
  box_drawing(1, 45, 36, 3, attribute);
  use_whole_screen();
  platform::goto_xy(73, 2);
  platform::write(":");
  platform::goto_xy(76, 2);
  platform::write(".");
  platform::DateTime today = platform::now();
  platform::goto_xy(46, 2);
  platform::write(right_aligned(day_names[today.day_of_week % 7], 8) + " " +
                  right_aligned(std::to_string(today.day), 2) + "/" +
                  right_aligned(std::to_string(today.month), 2) + "/" +
                  std::to_string(today.year) + " time");
  clock_tick();
  write_key_hint(key_hint_first());
}

void title_line(std::string_view text) {
  text = text.substr(0, 50);
  platform::text_background(platform::colours().paper);
  platform::goto_xy(3, 2);
  write_value(text.substr(0, 10));
  if (text.size() > 10) {
    platform::goto_xy(13, 2);
    write_label(text.substr(10));
  }
  platform::goto_xy(79, 25);
}

void key_wait() { key_wait_or([] { return false; }); }

bool key_wait_or(bool (*is_interrupted)()) {
  drawn.clock = ClockMemory{};
  do {
    clock_tick();
    if (is_interrupted()) return false;
  } while (!platform::key_wait_ms(100));
  return true;
}

WholeKey read_whole_key() {
  key_wait();
  uint8_t code = platform::read_key();
  if (code != platform::key::extended) return {code, false};
  return {platform::read_key(), true};
}

void skip_rest_of_line() {
  for (;;) {
    WholeKey key = read_whole_key();
    if (!key.is_extended && key.code == platform::key::enter) return;
  }
}

bool page_prompt_escaped() {
  platform::write("Press <ESC> for quit or any key for continue...");
  WholeKey key = read_whole_key();
  return !key.is_extended && key.code == platform::key::escape;
}

void status_refresh(const datafile::DataFile& file) {
  file_line_refresh(file);
  use_command_window();
  platform::clear_window();
}

void file_change_redraw(const datafile::DataFile& file, bool keeps_window) {
  write_key_hint(key_hint_second());
  if (keeps_window)
    file_line_refresh(file);
  else
    status_refresh(file);
  if (datafile::is_open(file)) position_refresh(file);
}

void file_line_redraw(const datafile::DataFile& file) {
  file_line_refresh(file);
  if (datafile::is_open(file)) position_refresh(file);
}

void settings_line(std::string_view text) {
  // Columns 24-43: the title's box after its title, up to its frame.
  constexpr int first = 24, last = 43;
  text = text.substr(0, last - first + 1);
  std::string row = std::string(last - first + 1 - text.size(), ' ') + std::string(text);
  uint8_t attribute = static_cast<uint8_t>((platform::text_attribute() & 0x70) | (platform::highlight_colour() & 0x0F));
  for (int column = first; column <= last; ++column)
    platform::write_cell(2, column, platform::Cell{static_cast<uint8_t>(row[column - first]), attribute});
}

void position_refresh(const datafile::DataFile& file) {
  // Written straight into the cells: a long record number must not wrap into
  // the command window. It starts at column 68, further left when it needs more
  // room than the row has; the cells a longer text used before are cleared.
  std::string value =
      datafile::at_end_of_file(file) ? std::string("EOF") : std::to_string(datafile::current_recno(file));
  const std::string label = "FilePos:";
  int length = static_cast<int>(label.size() + value.size());
  int start = std::min(68, platform::screen_columns + 1 - length);
  for (int column = drawn.position_from; column < start; ++column)
    platform::write_cell(4, column, platform::Cell{' ', platform::text_attribute()});
  drawn.position_from = start;
  uint8_t label_attribute = platform::text_attribute();
  uint8_t value_attribute =
      static_cast<uint8_t>((label_attribute & 0x70) | (platform::highlight_colour() & 0x0F));
  for (int column = start; column <= platform::screen_columns; ++column) {
    int i = column - start;
    uint8_t character = i < length ? static_cast<uint8_t>((label + value)[i]) : ' ';
    uint8_t attribute = i < static_cast<int>(label.size()) || i >= length ? label_attribute
                                                                           : value_attribute;
    platform::write_cell(4, column, platform::Cell{character, attribute});
  }
}

std::string two_digit(int n) {
  std::string digits = std::to_string(n);
  return digits.size() == 1 ? "0" + digits : digits;
}

std::string key_hint_first() {
  return std::string(" F1:Help\x04\x18:PreviousCmds \x04" "F4:InitCmd") + std::string(39, ' ') +
         "Q&V ";
}

std::string key_hint_second() {
  return std::string(" F1:Help\x04" "F3:LastCmd\x04" "F4:InitCmd") + std::string(44, ' ') +
         "Q&V ";
}

}  // namespace screen
