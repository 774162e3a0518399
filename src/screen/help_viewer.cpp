// screen/help_viewer.cpp: the help window, its pages and the help index.
// Everything is shown in the framed window of slot 1 at rows 3-18, columns 15-64;
// between two pages the window is always restored before it is drawn again, so
// the saved background stays the screen the user left.
#include "screen/help_viewer.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/help_pages.h"
#include "screen/help_viewer_test_hooks.h"
#include "screen/panel.h"
#include "screen/windows.h"

namespace screen {
namespace {

namespace key = platform::key;

constexpr int window_top = 3, window_left = 15, window_height = 16, window_width = 50;
constexpr int text_column = 16;   // page line i goes to row i + 3
constexpr int screen_lines = 14;  // page lines one screen shows
constexpr int arrow_column = 64;
constexpr uint8_t arrow_down = 25, arrow_up = 24;
constexpr uint8_t selection_attribute = 15;  // bright white on black

void draw_help_window() {
  window_service(window_top, window_left, window_height, window_width, 1, draw_window);
}

void restore_help_window() {
  window_service(window_top, window_left, window_height, window_width, 1, restore_window);
}

void ink_on_paper() {
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
}

void write_title() {
  platform::text_colour(platform::highlight_colour());
  platform::goto_xy(37 - help_page.title.length() / 2, window_top);
  platform::write(cat(' ', help_page.title, ' '));
}

// Page lines first..last on rows 4 onwards, in the paper colour.
void write_lines(int first, int last) {
  platform::text_colour(platform::colours().paper);
  for (int i = first; i <= last; ++i) {
    platform::goto_xy(text_column, window_top + 1 + i - first);
    platform::write(window_line(i));
  }
}

void write_arrow(int row, uint8_t arrow) {
  platform::text_colour(platform::highlight_colour());
  platform::goto_xy(arrow_column, row);
  platform::write_char(arrow);
}

// A key through the key wait; for an extended key, its second code.

void wait_for_escape() {
  WholeKey pressed;
  do pressed = read_whole_key();
  while (pressed.is_extended || pressed.code != key::escape);
}

void show_long_page_screen(bool is_first) {
  draw_help_window();
  write_title();
  int n = help_page.line_count;
  if (is_first) {
    write_arrow(window_top + screen_lines, arrow_down);
    write_lines(1, screen_lines);
  } else {
    write_arrow(window_top + 1, arrow_up);
    write_lines(screen_lines + 1, n);
  }
}

// The two screens of a long page. Its keys are read without the key wait, so
// the clock stands still while it is shown.
void browse_long_page() {
  show_long_page_screen(true);
  for (;;) {
    uint8_t code = platform::read_key();
    if (code == key::escape) return;
    if (code != key::extended) continue;
    uint8_t second = platform::read_key();
    if (second != key::down && second != key::up) continue;
    restore_help_window();
    show_long_page_screen(second == key::up);
  }
}

void display_page() {
  platform::text_colour(platform::colours().paper);
  platform::text_background(platform::colours().ink);
  int n = help_page.line_count;
  if (n <= screen_lines) {
    draw_help_window();
    write_title();
    write_lines(1, n);
    wait_for_escape();
  } else {
    browse_long_page();
  }
  restore_help_window();
  ink_on_paper();
}

// {================ the help index ================}

// The index lines that hold names, with their slots.
struct IndexSelection {
  int line = 7;  // 7, 9, 10, 11, 12 or 14
  int slot = 1;  // 1-based within the line
};

int slots_on(int line) { return line == 7 ? 6 : line == 14 ? 7 : 5; }
int slot_width(int line) { return line == 7 ? 7 : line == 14 ? 6 : 8; }
bool is_keyword_line(int line) { return line == 7 || (line >= 9 && line <= 12) || line == 14; }

int line_below(int line) { return line == 7 ? 9 : line == 12 ? 14 : line == 14 ? 7 : line + 1; }
int line_above(int line) { return line == 9 ? 7 : line == 14 ? 12 : line == 7 ? 14 : line - 1; }

IndexSelection moved(IndexSelection at, uint8_t code) {
  switch (code) {
    case key::right:
      if (++at.slot > slots_on(at.line)) at = {line_below(at.line), 1};
      break;
    case key::left:
      if (--at.slot < 1) {
        at.line = line_above(at.line);
        at.slot = slots_on(at.line);
      }
      break;
    case key::up:
      // Line 14 has seven slots, the lines above it five or six.
      if (at.line == 7 && at.slot == 1) at.slot = 7;
      if (at.line == 14 && at.slot > 5) at.slot = 5;
      at.line = line_above(at.line);
      break;
    case key::down:
      if (at.line == 14 && at.slot == 7) at.slot = 6;
      at.line = line_below(at.line);
      if (at.line >= 9 && at.line <= 12 && at.slot > 5) at.slot = 5;
      break;
  }
  return at;
}

std::string_view slot_text(IndexSelection at) {
  int width = slot_width(at.line);
  return window_line(at.line).copy(width * (at.slot - 1) + 1, width);
}

int slot_column(IndexSelection at) { return slot_width(at.line) * (at.slot - 1) + text_column; }

void recolour_name(IndexSelection at, uint8_t attribute) {
  std::string_view name = slot_text(at);
  size_t end = name.find(' ');
  int length = static_cast<int>(end == std::string_view::npos ? name.size() : end);
  box_recolouring(at.line + window_top, slot_column(at), 1, length, attribute);
}

void write_index() {
  draw_help_window();
  platform::text_background(platform::colours().ink);
  write_title();
  for (int i = 1; i <= help_page.line_count; ++i) {
    platform::text_colour(is_keyword_line(i) ? platform::highlight_colour() : platform::colours().paper);
    platform::goto_xy(text_column, window_top + i);
    platform::write(window_line(i));
  }
}

// Runs the index. Enter: true, with the chosen slot text (blanks included) in
// chosen. Esc: false, and the help ends.
bool run_index(Str& chosen) {
  compose_index_page();
  write_index();
  platform::text_colour(platform::highlight_colour());
  const uint8_t keyword_attribute = platform::text_attribute();
  IndexSelection at;
  WholeKey pressed;
  for (;;) {
    recolour_name(at, selection_attribute);
    platform::goto_xy(slot_column(at), at.line + window_top);  // the cursor shows the choice too
    do pressed = read_whole_key();
    while (!pressed.is_extended && pressed.code != key::enter && pressed.code != key::escape);
    if (!pressed.is_extended) break;
    if (pressed.code == key::right || pressed.code == key::left || pressed.code == key::up ||
        pressed.code == key::down) {
      recolour_name(at, keyword_attribute);
      at = moved(at, pressed.code);
    }
  }
  restore_help_window();
  if (pressed.code == key::escape) {
    ink_on_paper();
    return false;
  }
  chosen = slot_text(at);
  return true;
}

Str without_blanks(const Str& text) {
  Str kept;
  for (int i = 1; i <= text.length(); ++i)
    if (text[i] != ' ') kept += text[i];
  return kept;
}

void show_help(Str word) {
  if (help_topic_lookup(word) == 0 && !run_index(word)) return;
  word = without_blanks(word);
  int topic = help_topic_lookup(word);
  // Every topic has a page; MD, CD and RD of the index have pages of their own.
  bool is_composed = topic != 0 ? compose_topic_page(topic) : compose_word_page(word);
  if (is_composed) display_page();
  ink_on_paper();
}

}  // namespace

Str word_at_cursor(std::string_view line, int position) {
  int length = static_cast<int>(line.size());
  if (position < 1 || position > length || line[position - 1] == ' ') return Str();
  int start = position;
  while (start > 1 && line[start - 1] != ' ') --start;
  if (line[start - 1] == ' ') ++start;
  int end = position;
  while (end < length && line[end] != ' ') ++end;
  Str word;
  for (int i = start; i <= end; ++i) word += upper_ascii(line[i - 1]);
  return word;
}

void help_viewer(std::string_view line, int cursor_position) {
  // The help is a passing window: nothing of it belongs to the stream output.
  platform::stream_quiet_begin();
  window_preparation();
  platform::window(1, 1, platform::screen_columns, platform::screen_rows);
  show_help(word_at_cursor(line, cursor_position));
  use_command_window();
  platform::stream_quiet_end();
}

}  // namespace screen
