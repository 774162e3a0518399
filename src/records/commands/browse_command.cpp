// records/commands/browse_command.cpp: BROWSE [FIELD list] [FOR c] [LOCK n] [NOEDIT], the
// grid's keys, and the editing of a cell.
//
// Keys: Up/Down a record, PgUp/PgDn a page, Ctrl-Home/Ctrl-End the first/last
// record; Left/Right and Tab/Shift-Tab a cell, Home/End the first/last field;
// Enter or F2 edits the cell; F5 goes to a record number; F7 asks a FOR and
// locates it, F8 continues; Ctrl-T marks or unmarks the record; F1 the help page;
// Esc leaves, the record under the cursor the current one. Other keys do nothing.
//
// A cell is edited with its field's editor over the cell. Enter (or leaving the
// cell with Up, Down or Left) writes the record in place, whole, as EDIT writes;
// Esc puts the old value back and writes nothing; a value the field refuses is
// shown and edited again. The screen before BROWSE comes back when it ends.
#include <cstring>
#include <string>
#include <vector>

#include "cmdline/line_editor.h"
#include "cmdline/message.h"
#include "cmdline/navigation.h"
#include "cmdline/scanner.h"
#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/script_input.h"
#include "records/commands/commands.h"
#include "records/engines/journaled_writes.h"
#include "records/engines/record_marks.h"
#include "records/forms/browse_grid.h"
#include "records/forms/field_cell.h"
#include "records/input/command_input.h"
#include "records/input/conventions.h"
#include "records/input/word_clauses.h"
#include "screen/field_editors.h"
#include "screen/help_viewer.h"
#include "screen/panel.h"

namespace records {
namespace {

namespace key = platform::key;
constexpr uint8_t ctrl_t = 20, tab = 9, shift_tab = 15, ctrl_home = 119, ctrl_end = 117;

// What one BROWSE works with, made when it starts.
struct Browse {
  CommandInput input;  // the clauses, the FIELD list and the FOR condition
  cmdline::CommandHistory* history = nullptr;  // the session's, which F7's prompt recalls and adds to
  BrowseGrid grid;
  condition::Condition located;  // F7's condition, for F8
  bool has_located = false;
  bool is_file_read_only = false;
  bool is_undo_on = true;  // the session's: the cells' writes keep an undo journal
  // The cells written since the grid opened or last toggled a mark: one change for
  // UNDO, each cell a step of it (a mark toggled is a change of its own).
  JournaledWrites writes;
  std::vector<platform::Cell> screen_before;  // the 25 x 80 screen BROWSE found
  int cursor_column = 1, cursor_row = 1;     // and its cursor in the command window
};

// {===== the screen around the grid

void save_screen(Browse& browse) {
  browse.cursor_column = platform::where_x();
  browse.cursor_row = platform::where_y();
  for (int row = 1; row <= platform::screen_rows; ++row)
    for (int column = 1; column <= platform::screen_columns; ++column)
      browse.screen_before.push_back(platform::read_cell(row, column));
}

void restore_screen(const Browse& browse) {
  platform::set_screen_size(platform::ScreenSize{});
  for (int row = 1; row <= platform::screen_rows; ++row)
    platform::copy_cells(row, 1, &browse.screen_before[(row - 1) * platform::screen_columns], platform::screen_columns);
}

// The terminal's size, within what the screen can be.
platform::ScreenSize wanted_size() {
  platform::ScreenSize size = platform::terminal_size();
  size.rows = std::max(size.rows, platform::screen_rows);
  size.columns = std::max(size.columns, platform::screen_columns);
  return size;
}

bool is_resized() { return !(wanted_size() == platform::screen_size()); }

// The current record of the grid becomes the file's, and row 4 says so.
void follow_current(const BrowseGrid& grid) {
  int64_t recno = current_recno(grid);
  datafile::DataFile& file = *grid.data;
  if (recno > 0) datafile::set_data_position(file, (recno - 1) * file.table.record_length);
  screen::position_refresh(file);
}

void redraw(Browse& browse) {
  draw_grid(browse.grid);
  follow_current(browse.grid);
}

// A message on the cell line; it stays until the next key. A failure the grid
// goes on from is shown the same way and does not fail BROWSE.
void show_message(const BrowseGrid& grid, std::string_view text) {
  draw_cell_line(grid);
  platform::window(1, cell_line_row(grid), grid.size.columns, grid.size.rows);
  platform::goto_xy(1, 1);
  platform::write(std::string(grid.size.columns - 1, ' '));
  platform::goto_xy(1, 1);
  cmdline::message(text);
  place_grid_cursor(grid);
}

// Where long work shows its progress and its messages: the cell line. A message
// left there stays shown.
void before_search(const BrowseGrid& grid) {
  platform::window(1, cell_line_row(grid), grid.size.columns, grid.size.rows);
  platform::goto_xy(1, 1);
}

bool after_search(const BrowseGrid& grid) {
  bool has_failed = cmdline::is_error;
  cmdline::is_error = false;
  place_grid_cursor(grid);
  return !has_failed;
}

// {===== moving

void after_move(Browse& browse, GridMove move) {
  if (!after_search(browse.grid)) return;  // the failure's message stays on the cell line
  if (move == GridMove::moved) {
    draw_page(browse.grid);
    draw_cell_line(browse.grid);
    follow_current(browse.grid);
  }
  if (move == GridMove::stopped) show_message(browse.grid, "Search stopped: the page is as it was....");
}

template <typename Move>
void run_move(Browse& browse, Move move) {
  before_search(browse.grid);
  GridMove result = move();
  after_move(browse, result);
}

void move_to_column(Browse& browse, int column) {
  go_to_column(browse.grid, column);
  draw_grid(browse.grid);
}

void resize(Browse& browse) {
  int64_t recno = current_recno(browse.grid);
  platform::set_screen_size(wanted_size());
  fit_to_screen(browse.grid);
  before_search(browse.grid);
  if (recno > 0) show_record(browse.grid, recno);
  after_search(browse.grid);
  redraw(browse);
}

// {===== searching (F5, F7, F8)

// Does the grid show record recno (its FOR lets it through)?
bool is_shown(Browse& browse, int64_t recno, bool& is_failed) {
  BrowseGrid& grid = browse.grid;
  if (grid.condition == nullptr) return true;
  int64_t found = 0;
  SearchResult result = search_forward(grid.file, RecordRange{recno - 1, 1}, grid.condition, nullptr, 1, &found);
  is_failed = result.end == SearchEnd::failed;
  return result.found == 1;
}

// A record found: the cursor goes to it, on the page shown when it is there.
void go_to_found(Browse& browse, int64_t recno) {
  BrowseGrid& grid = browse.grid;
  for (size_t k = 0; k < grid.recnos.size(); ++k)
    if (grid.recnos[k] == recno) {
      grid.row = static_cast<int>(k);
      after_move(browse, GridMove::moved);
      return;
    }
  before_search(grid);
  after_move(browse, show_record(grid, recno));
}

// Searches from index first to the end for the located condition among the
// records the grid shows.
void locate_from(Browse& browse, int64_t first) {
  BrowseGrid& grid = browse.grid;
  int64_t found = 0;
  before_search(grid);
  SearchResult result = first < grid.record_count
                            ? search_forward(grid.file, RecordRange{first, grid.record_count - first},
                                             &browse.located, grid.condition, 1, &found)
                            : SearchResult{};
  if (!after_search(grid)) return;
  if (result.end == SearchEnd::found)
    go_to_found(browse, found);
  else if (result.end == SearchEnd::stopped)
    show_message(grid, cat("Search stopped at record ", std::to_string(result.stopped_at), "...."));
  else
    show_message(grid, "No record found: the position is kept....");
}

// A line typed on the cell line after prompt, in a text field of width cells.
bool ask_on_cell_line(const BrowseGrid& grid, std::string_view prompt, int width, Str& typed) {
  draw_cell_line(grid);
  const int row = cell_line_row(grid);
  std::vector<platform::Cell> blank(grid.size.columns, platform::Cell{' ', platform::text_attribute()});
  platform::copy_cells(row, 1, blank.data(), grid.size.columns);
  platform::window(1, 1, grid.size.columns, grid.size.rows);
  platform::goto_xy(2, row);
  platform::write(prompt);
  Str blanks;
  blanks.set_length(width);
  screen::FieldEditor editor = screen::string_field_editor(blanks, row, 3 + static_cast<int>(prompt.size()), width);
  screen::edit_field(editor);
  typed = editor.text;
  return !editor.left_with.is_escape;
}

void go_to_record_number(Browse& browse) {
  BrowseGrid& grid = browse.grid;
  Str typed;
  bool is_given = ask_on_cell_line(grid, "Record number:", 20, typed);
  draw_grid(grid);
  std::string_view text = trimmed(typed.view());
  if (!is_given || text.empty()) return;
  int64_t recno = 0;
  if (datafile::read_whole64(text, recno) != datafile::NumberReading::number) {
    show_message(grid, cat("Numeric data expected...(see ", text, ")..."));
    return;
  }
  if (recno < 1 || recno > grid.record_count) {
    show_message(grid, "Record out of range....");
    return;
  }
  bool is_failed = false;
  before_search(grid);
  bool is_record_shown = is_shown(browse, recno, is_failed);
  if (!after_search(grid)) return;
  if (!is_record_shown) {
    show_message(grid, cat("Record ", std::to_string(recno), " does not satisfy the FOR condition...."));
    return;
  }
  go_to_found(browse, recno);
}

// The prompt's rows: the two of the line editor above the hints' row, as the
// command line has them (80 columns), and "FOR:" on the row above them.
void prompt_window() {
  platform::ScreenSize size = platform::screen_size();
  platform::window(1, size.rows - 2, platform::screen_columns, size.rows);
}

void help_in_prompt(std::string_view line, int position) {
  screen::help_viewer(line, position);
  prompt_window();
}

void ask_and_locate(Browse& browse) {
  BrowseGrid& grid = browse.grid;
  prompt_window();
  platform::clear_window();
  platform::write(" FOR:");
  platform::goto_xy(1, 2);
  cmdline::CommandLine blank, line;
  blank.set_length(cmdline::line_length);
  cmdline::line_editor(*browse.history, blank, line, {screen::key_wait, help_in_prompt});
  bool is_escaped = cmdline::navigation.is_escape;
  draw_grid(grid);
  Str text = trimmed(line.view());
  if (is_escaped || text.empty()) return;
  cmdline::upper_outside_quotes(text);
  cmdline::remove_outside_quotes(text, ' ');
  before_search(grid);
  condition::Condition located = condition::compile(text.view(), *grid.file.table);
  if (!after_search(grid)) return;  // the condition's message is on the cell line
  browse.located = std::move(located);
  browse.has_located = true;
  int64_t recno = current_recno(grid);
  locate_from(browse, recno > 0 ? recno - 1 : 0);
}

void continue_locate(Browse& browse) {
  if (!browse.has_located) {
    show_message(browse.grid, "CONTINUE without LOCATE....");
    return;
  }
  locate_from(browse, current_recno(browse.grid));
}

// {===== marks

bool refuse_change(Browse& browse) {
  if (browse.is_file_read_only) {
    show_message(browse.grid, cat("File ", browse.grid.data->data_name, " is read-only...."));
    return true;
  }
  if (browse.grid.is_read_only) {
    show_message(browse.grid, "The grid is read-only (NOEDIT)....");
    return true;
  }
  return false;
}

// The cells' writes from here on: a change of the file in use the journal calls
// BROWSE, its messages kept for the grid's own line.
void begin_cell_writes(Browse& browse) {
  begin_writes(browse.writes, browse.is_undo_on, *browse.grid.data, "BROWSE");
  browse.writes.is_quiet = true;
}

void toggle_mark(Browse& browse) {
  BrowseGrid& grid = browse.grid;
  int64_t recno = current_recno(grid);
  if (recno == 0 || refuse_change(browse)) return;
  datafile::DataFile& file = *grid.data;
  load_marks(file);
  before_search(grid);
  // The cells written before are a change of their own, the mark's another.
  close_writes(browse.writes);
  datafile::MarkUndo undo{browse.is_undo_on, "BROWSE"};
  if (is_marked(file, recno))
    recall_one_record(file, recno, undo);
  else
    mark_one_record(file, recno, undo);
  begin_cell_writes(browse);
  if (!after_search(grid)) return;
  draw_page(grid);
}

// {===== editing a cell

// The editor over the current cell: on the cell's row, its colons in the blanks
// around it; a number right-aligned as the column shows it; a text wider than
// the screen shows it in rows of the shown width, kept above the cell line.
screen::FieldEditor cell_editor(const BrowseGrid& grid, const datafile::FieldDescriptor& field,
                                const uint8_t* bytes) {
  const ListColumn& column = grid.layout.columns[grid.column];
  CellPlace place = current_cell_place(grid);
  if (datafile::is_numeric_type(field.type)) {
    int colon = screen::is_delimited ? 1 : 0;
    int capacity = datafile::is_whole_type(field.type) ? screen::whole_field_capacity : screen::real_field_capacity;
    int cells = std::min(column.width, capacity);
    return field_editor(field, bytes, place.row, place.x + column.width - cells - colon, cells);
  }
  int width = field.type == 'C' ? 1 : field.size - 1;
  int row_width = std::min(place.width, grid.size.columns - place.x);
  int rows = (width + row_width - 1) / row_width;
  int row = std::max(grid_first_row, std::min(place.row, cell_line_row(grid) - rows));
  return field_editor(field, bytes, row, place.x - 1, width, row_width);
}

// A cell written is a step of the grid's change: the record's old bytes in the
// undo journal first, as EDIT writes a record. A record that could not be put
// back leaves the grid read-only: the next USE puts it back.
bool write_record(Browse& browse, const uint8_t* edited) {
  BrowseGrid& grid = browse.grid;
  const int length = grid.file.table->record_length;
  uint8_t* shown = current_record(grid);
  if (std::memcmp(edited, shown, length) == 0) return true;
  if (!write_record_in_place(browse.writes, current_recno(grid) - 1, edited, shown)) {
    show_message(grid, browse.writes.failure);
    browse.writes.failure.clear();
    if (browse.writes.is_left_for_use) grid.is_read_only = true;
    return false;
  }
  std::memcpy(shown, edited, length);
  return true;
}

// Edits the current cell; the key that left it when that key moves the grid on
// (Up, Down, Left), else none.
bool edit_cell(Browse& browse, screen::WholeKey& moving_key) {
  BrowseGrid& grid = browse.grid;
  if (current_recno(grid) == 0 || grid.layout.count == 0) return false;
  if (grid.is_read_only) {
    draw_cell_line(grid);
    if (browse.is_file_read_only) refuse_change(browse);
    return false;
  }
  const ListColumn& column = grid.layout.columns[grid.column];
  const datafile::FieldDescriptor& field = grid.file.table->field(column.field);
  // Raw bytes are not typed into (the record form passes over them too): the
  // refusal at once, with no editor.
  std::string refusal;
  if (datafile::is_raw_type(field.type) && !store_edited(field, screen::FieldEditor{}, current_record(grid), refusal)) {
    show_message(grid, refusal);
    return false;
  }
  std::vector<uint8_t> edited(current_record(grid), current_record(grid) + grid.file.table->record_length);
  for (;;) {
    screen::FieldEditor editor = cell_editor(grid, field, edited.data() + column.offset);
    platform::window(1, 1, grid.size.columns, grid.size.rows);
    screen::draw(editor);
    screen::WholeKey pressed{};
    screen::EditOutcome outcome = screen::EditOutcome::go_on;
    while (outcome == screen::EditOutcome::go_on) {
      screen::place_cursor(editor);
      pressed = screen::read_editor_key();
      outcome = screen::handle_key(editor, pressed);
    }
    if (outcome == screen::EditOutcome::cancelled) {
      draw_grid(grid);
      return false;
    }
    if (!store_edited(field, editor, edited.data() + column.offset, refusal)) {
      draw_grid(grid);
      show_message(grid, refusal);
      continue;
    }
    bool is_written = write_record(browse, edited.data());
    draw_grid(grid);
    if (!is_written) return false;
    moving_key = pressed;
    return outcome == screen::EditOutcome::moved;
  }
}

// {===== the keys

enum class KeyResult { go_on, leave };

void act_on_extended(Browse& browse, uint8_t code);

void act_on_key(Browse& browse, screen::WholeKey pressed, KeyResult& result) {
  BrowseGrid& grid = browse.grid;
  if (pressed.is_extended) {
    act_on_extended(browse, pressed.code);
    return;
  }
  switch (pressed.code) {
    case key::escape: result = KeyResult::leave; break;
    case key::enter: {
      screen::WholeKey moving{};
      if (edit_cell(browse, moving)) act_on_key(browse, moving, result);
      break;
    }
    case tab: move_to_column(browse, grid.column + 1); break;
    case ctrl_t: toggle_mark(browse); break;
    default: break;  // any other key does nothing
  }
}

void act_on_extended(Browse& browse, uint8_t code) {
  BrowseGrid& grid = browse.grid;
  KeyResult unused = KeyResult::go_on;
  switch (code) {
    case key::up: run_move(browse, [&] { return move_cursor(grid, -1); }); break;
    case key::down: run_move(browse, [&] { return move_cursor(grid, 1); }); break;
    case key::page_up: run_move(browse, [&] { return scroll_page(grid, -grid.page_rows); }); break;
    case key::page_down: run_move(browse, [&] { return scroll_page(grid, grid.page_rows); }); break;
    case ctrl_home: run_move(browse, [&] { return show_first(grid); }); break;
    case ctrl_end: run_move(browse, [&] { return show_last(grid); }); break;
    case key::left: case shift_tab: move_to_column(browse, grid.column - 1); break;
    case key::right: move_to_column(browse, grid.column + 1); break;
    case key::home: move_to_column(browse, 0); break;
    case key::end: move_to_column(browse, grid.layout.count - 1); break;
    case key::f2: act_on_key(browse, screen::WholeKey{key::enter, false}, unused); break;
    case key::f5: go_to_record_number(browse); break;
    case key::f7: ask_and_locate(browse); break;
    case key::f8: continue_locate(browse); break;
    case key::f1:
      screen::help_viewer("BROWSE", 1);
      place_grid_cursor(grid);
      break;
    default: break;
  }
}

screen::WholeKey read_grid_key(Browse& browse) {
  for (;;) {
    place_grid_cursor(browse.grid);
    if (screen::key_wait_or(is_resized)) return screen::read_whole_key();
    resize(browse);
  }
}

void run_grid(Browse& browse) {
  BrowseGrid& grid = browse.grid;
  platform::set_screen_size(wanted_size());
  fit_to_screen(grid);
  draw_grid(grid);  // the frame at once; a long first search shows its progress in it
  before_search(grid);
  GridMove start = show_from(grid, datafile::current_recno(*grid.data));
  after_move(browse, start);  // a failure's message stays on the cell line
  KeyResult result = KeyResult::go_on;
  while (result == KeyResult::go_on) {
    screen::WholeKey pressed = read_grid_key(browse);
    draw_cell_line(grid);  // a message shown goes with the next key
    act_on_key(browse, pressed, result);
  }
}

// {===== the command's clauses

// LOCK n: a whole number of columns, 0 or more.
bool lock_clause(cmdline::ArgumentText& text, int& lock) {
  Str value;
  lock = 0;
  if (!cut_word_clause(text, "LOCK", value)) return true;
  int32_t number = 0;
  if (datafile::read_whole32(value.view(), number) == datafile::NumberReading::number && number >= 0) {
    lock = number;
    return true;
  }
  return fail(cat("LOCK requires a number of fields..( see ", value, "..."));
}

}  // namespace

void browse_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (platform::is_stream()) {
    fail("BROWSE needs a terminal: use LIST....");
    return;
  }
  // Its keys are no lines: a command file could only answer it by chance.
  if (platform::is_scripted()) {
    fail("BROWSE does not run from a command file: use LIST....");
    return;
  }
  if (!require_file_in_use(file)) return;
  cmdline::ArgumentText text = arguments;
  int lock = 0;
  if (!lock_clause(text, lock)) return;
  bool is_noedit = cut_word(text, "NOEDIT");
  Browse browse;
  browse.history = &session.history;
  CommandInput& input = browse.input;
  const datafile::FieldTable& table = file.table;
  if (!cut_clauses(text, field_clause | for_clause, input) || !select_fields(table, input)) return;
  condition::Condition* condition = nullptr;
  if (!input.clauses.for_text.empty()) {
    if (!prepare_condition(table, input)) return;
    condition = &input.condition;
  }
  const FieldSelection& selected = input.selection;
  std::vector<int> fields(selected.listed, selected.listed + selected.listed_count);
  if (fields.empty())
    for (int i = 1; i <= table.field_count; ++i) fields.push_back(i);
  browse.is_file_read_only = file.is_read_only;
  browse.is_undo_on = session.settings.is_undo_on;
  save_screen(browse);
  set_up_grid(browse.grid, file, fields.data(), static_cast<int>(fields.size()), condition, lock,
              is_noedit || browse.is_file_read_only);
  begin_cell_writes(browse);
  run_grid(browse);
  close_writes(browse.writes);
  restore_screen(browse);
  // Row 4 as drawn now, not as the screen before held it: the position may have
  // moved the text's start since.
  screen::file_line_redraw(file);
  screen::use_command_window();
  platform::goto_xy(browse.cursor_column, browse.cursor_row);
}

}  // namespace records
