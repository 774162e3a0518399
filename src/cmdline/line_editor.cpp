// cmdline/line_editor.cpp: the command-line editor and its key table.
#include "cmdline/line_editor.h"

#include "cmdline/history.h"
#include "cmdline/navigation.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/script_input.h"

namespace cmdline {
namespace {

constexpr int first_row_length = 78;  // positions 1..78 lie on the start row

struct EditorState {
  CommandLine line;        // always 157 characters
  int start_row = 1;     // window row of the line's first row
  int position = 1;      // cursor position 1..157 (158 ends the input)
  CommandHistory* history = nullptr;  // the lines Up/Down recall, and where Enter stores
  int browse = 1;        // history slot shown by Up/Down, 1..20
  bool is_insert = true;
  bool is_done = false;
  LineEditorServices services;
};

void wait_for_key(const EditorState& editor) {
  if (editor.services.wait_for_key != nullptr) editor.services.wait_for_key();
}

void place_cursor(const EditorState& editor) {
  if (editor.position <= first_row_length)
    platform::goto_xy(editor.position + 2, editor.start_row);
  else
    platform::goto_xy(editor.position - first_row_length, editor.start_row + 1);
}

// The line is text the user types: quoted parts are stored as they are, so it
// shows in the data code page.
void display(const EditorState& editor) {
  platform::goto_xy(3, editor.start_row);
  platform::data_text_begin();
  platform::write(editor.line.view());
  platform::data_text_end();
}

// Deletes the character at position p; a blank enters at the end.
void delete_at(CommandLine& line, int p) {
  line.remove(p, 1);
  line += ' ';
}

// At the keyboard a character typed at the last position ends the line. A
// script's line ends only at its line end: what lies past 157 characters is
// passed over and told, so that the cut-off part never runs as a line of its own.
void type_character(EditorState& editor, char character) {
  if (editor.position > line_length) {
    navigation.is_overlong = true;
    return;
  }
  if (!editor.is_insert) editor.line.remove(editor.position, 1);
  editor.line.insert(character, editor.position);
  editor.line.set_length(line_length);
  display(editor);
  if (++editor.position == line_length + 1 && !platform::reads_lines()) editor.is_done = true;
}

void recall(EditorState& editor, int slot) {
  editor.browse = slot;
  editor.line = history_slot(*editor.history, slot);
  display(editor);
}

// F3, as the key-hint line offers it: the line entered last comes back, with the
// cursor after its text, ready to be run again or extended. The browse position
// stays, so Up and Down go on from where they were.
void put_back_last_line(EditorState& editor) {
  int slot = history_newest(*editor.history);
  if (slot == 0) return;
  editor.line = history_slot(*editor.history, slot);
  int end = line_length;
  while (end > 0 && editor.line[end] == ' ') --end;
  editor.position = end < line_length ? end + 1 : line_length;
  display(editor);
}

void extended_key(EditorState& editor, const CommandLine& initial, uint8_t code) {
  switch (code) {
    case platform::key::down:
      if (editor.position < first_row_length) {
        editor.position += 80;
        navigation.is_step_forward = true;
      } else {
        editor.position = 1;
        if (editor.browse < history_slots) recall(editor, editor.browse + 1);
      }
      break;
    case platform::key::up:
      if (editor.position > 80) {
        editor.position -= 80;
        navigation.is_step_back = true;
      } else if (editor.position > first_row_length) {
        // Columns 1 and 2 of the second row have nothing above them.
        editor.position = 1;
        navigation.is_step_back = true;
      } else {
        editor.position = 1;
        if (editor.browse > 1) recall(editor, editor.browse - 1);
      }
      break;
    case platform::key::left:
      if (editor.position > 1)
        --editor.position;
      else
        navigation.is_step_back = true;
      break;
    case platform::key::right:
      if (++editor.position == line_length + 1) editor.is_done = true;
      break;
    case platform::key::f1:
      // The help puts the screen back itself; the line is not redisplayed.
      if (editor.services.show_help != nullptr)
        editor.services.show_help(editor.line.view(), editor.position);
      break;
    case platform::key::f3:
      put_back_last_line(editor);
      break;
    case platform::key::f4:
      editor.position = 1;
      editor.line = initial;
      display(editor);
      break;
    default:
      break;  // F2, F5-F10, Home, End, page keys, Ins, Del: nothing
  }
}

void handle_key(EditorState& editor, const CommandLine& initial, uint8_t code) {
  switch (code) {
    case platform::key::escape:
      editor.is_done = true;
      navigation.is_escape = true;
      break;
    case platform::key::ctrl_p: platform::set_printing(!platform::is_printing()); break;
    case platform::key::ctrl_v: editor.is_insert = !editor.is_insert; break;
    case platform::key::ctrl_g:
      delete_at(editor.line, editor.position);
      display(editor);
      break;
    case platform::key::backspace:
      if (editor.position > 1) {
        delete_at(editor.line, editor.position - 1);
        --editor.position;
        display(editor);
      }
      break;
    case platform::key::enter: editor.is_done = true; break;
    case platform::key::extended:
      wait_for_key(editor);
      extended_key(editor, initial, platform::read_key());
      break;
    default:
      if (platform::is_typed_byte(code)) type_character(editor, static_cast<char>(code));
      break;
  }
}

// The start row: the cursor's row, or the row above it after a scroll when the
// prompt stands on the window's last row, so both rows of the line are visible.
int choose_start_row() {
  platform::WindowRect window = platform::current_window();
  int last_row = window.bottom - window.top + 1;
  int row = platform::where_y();
  if (row < last_row) return row;
  int column = platform::where_x();
  platform::write_char(10);
  platform::goto_xy(column, last_row - 1);
  return last_row - 1;
}

bool second_row_blank(const CommandLine& line) {
  for (int p = first_row_length + 1; p <= line_length; ++p)
    if (line[p] != ' ') return false;
  return true;
}

}  // namespace

void line_editor(CommandHistory& history, const CommandLine& initial, CommandLine& line,
                 const LineEditorServices& services) {
  clear_navigation();
  EditorState editor;
  editor.services = services;
  editor.history = &history;
  editor.browse = history.fill;
  editor.line = initial;
  editor.line.set_length(line_length);
  editor.start_row = choose_start_row();
  display(editor);
  while (!editor.is_done) {
    place_cursor(editor);
    wait_for_key(editor);
    handle_key(editor, initial, platform::read_key());
  }
  place_cursor(editor);
  bool on_start_row = editor.position <= first_row_length;
  if (on_start_row && !second_row_blank(editor.line)) platform::new_line();
  platform::new_line();
  line = editor.line;
  history_store(history, line);
}

}  // namespace cmdline
