// screen/field_editors.cpp: the integer family (integer, word, byte, long integer),
// the real editor and the string editor, each one key at a time. The numeric
// editors share one key handler over a 0-based cursor; the string editor works in
// its text with a 1-based one.
#include "screen/field_editors.h"
#include "screen/field_editors_test_hooks.h"

#include <algorithm>
#include <cmath>

#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/system.h"

namespace screen {

bool is_delimited = true;

namespace {

namespace key = platform::key;

// Second codes the numeric editors also take for Left and Right.
constexpr uint8_t alternative_left = 107, alternative_right = 109;

// The click after every key: a tone of random pitch. On the PC it lasted 25 ms;
// the terminal has no tone generator, so it takes no time here.
void click() {
  platform::sound(platform::random(1000));
  platform::no_sound();
}

template <int N>
Text<N> right_aligned(std::string_view text, int width) {
  return Text<N>(::right_aligned(text, static_cast<size_t>(std::max(0, width))));
}

// ":" text ":" at (column, row), the colons only when asked for.
// The value is a stored text or a number: it shows in the data code page.
void write_field(int row, int column, std::string_view text, bool with_colons) {
  platform::goto_xy(column, row);
  if (with_colons) platform::write(":");
  platform::data_text_begin();
  platform::write(text);
  platform::data_text_end();
  if (with_colons) platform::write(":");
}

// Leading blanks stripped, then the text cut before its first blank.
template <int N>
Text<N> stripped_and_cut(const Text<N>& text) {
  std::string_view rest = text.view();
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
  return Text<N>(rest.substr(0, rest.find(' ')));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_real(const FieldEditor& editor) { return editor.type == EditorType::real; }

EditOutcome outcome_of(const cmdline::NavigationFlags& left) {
  if (left.is_escape) return EditOutcome::cancelled;
  if (left.is_step_back || left.is_step_forward) return EditOutcome::moved;
  return EditOutcome::done;
}

// {================ the numeric key handler ================}

// The real editor's decimal-point cell (a 0-based cursor), and the 1-based place
// of "." in the edit text after the first key; -1 and 0 for the whole numbers.
int point_cell(const FieldEditor& editor) { return is_real(editor) ? editor.width - editor.decimals - 1 : -1; }
int point_character(const FieldEditor& editor) { return is_real(editor) ? editor.width - editor.decimals : 0; }

void draw_value_cells(const FieldEditor& editor) {
  platform::goto_xy(editor.column + editor.attempt.colon_offset, editor.row);
  platform::write(editor.attempt.text);
}

bool is_typable(const FieldEditor& editor, uint8_t code) {
  return code == '+' || code == '-' || is_digit(static_cast<char>(code)) || (is_real(editor) && code == '.');
}

// A new attempt from text, drawn as the field first shows.
void start_attempt(FieldEditor& editor, std::string_view text) {
  editor.attempt = NumericAttempt{};
  editor.attempt.colon_offset = is_delimited ? 1 : 0;
  editor.attempt.text = right_aligned<whole_field_capacity>(text, editor.width);
}

void type_character(FieldEditor& editor, char character) {
  NumericAttempt& field = editor.attempt;
  place_cursor(editor);
  platform::write_char(static_cast<uint8_t>(character));
  int place = field.cursor + 1;  // 1-based place in the edit text
  if (place <= field.text.length()) field.text.remove(place, 1);
  field.text.insert(character, place);
  ++field.cursor;
  if (!field.is_first_key) return;
  // The first character blanks the rest of the field.
  field.is_first_key = false;
  field.text.set_length(field.cursor);
  field.text.set_length(editor.width);
  int point = point_character(editor);
  if (point >= 1 && point <= field.text.length()) field.text[point] = '.';
  draw_value_cells(editor);
}

void finish(FieldEditor& editor) { editor.attempt.cursor = editor.width; }

void act_on_ordinary(FieldEditor& editor, uint8_t code) {
  if (code == key::escape) {
    editor.left_with.is_escape = true;
    finish(editor);
    return;
  }
  // On the decimal-point cell only "." and Enter do something.
  if (editor.attempt.cursor == point_cell(editor) && code != '.' && code != key::enter) return;
  if (code == key::enter)
    finish(editor);
  else if (is_typable(editor, code))
    type_character(editor, static_cast<char>(code));
}

void act_on_extended(FieldEditor& editor, uint8_t code) {
  int& cursor = editor.attempt.cursor;
  switch (code) {
    case key::down:
      editor.left_with.is_step_forward = true;
      finish(editor);
      break;
    case key::left:
    case alternative_left:
      if (cursor > 0) {
        --cursor;
      } else {
        editor.left_with.is_step_back = true;
        finish(editor);
      }
      break;
    case key::right:
    case alternative_right:
      if (cursor < editor.width) ++cursor;
      break;
    case key::up:
      editor.left_with.is_step_back = true;
      finish(editor);
      break;
    default: {
      // F1..F10 land on cells 1..10; other codes land where (k - 59) mod 256 fits.
      int cell = (code - key::f1) & 0xFF;
      if (cell <= editor.width - 1) cursor = cell;
      break;
    }
  }
}

// value in fixed point with decimals places, right-aligned in width, at most 12
// characters (a longer form keeps its first 12).
Text<real_field_capacity> fixed_point(const datafile::Number& value, int decimals, int width) {
  return right_aligned<real_field_capacity>(datafile::fixed_point_value_text(value, decimals), width);
}

char field_type_of(EditorType type) {
  switch (type) {
    case EditorType::integer: return 'I';
    case EditorType::word: return 'W';
    case EditorType::byte: return 'B';
    case EditorType::whole_long: return 'L';
    default: return 'R';
  }
}

// The result, and its forms for the old letters.
void set_result(FieldEditor& editor, const datafile::Number& result) {
  editor.result = result;
  editor.real_result = static_cast<double>(datafile::real_of(result));
  datafile::Int128 whole = 0;
  editor.whole_result = datafile::whole_of(result, whole) ? static_cast<int64_t>(whole) : 0;
}

// A typed text read as the field's number; false when it is none of it.
bool read_typed(const FieldEditor& editor, std::string_view typed, datafile::Number& value) {
  uint8_t stored[16];
  if (datafile::read_field_number(editor.field_type, typed, stored) != datafile::NumberReading::number)
    return false;
  value = datafile::decode_value(editor.field_type, stored);
  return true;
}

// A whole number read as every typed value of the field's type. A value out of
// range, or a text that is no number ("5-3"), is refused: beep and start again,
// from the value (integer, word) or from the refused text (byte, long integer).
bool finish_whole(FieldEditor& editor) {
  Text<whole_field_capacity> typed = stripped_and_cut(editor.attempt.text);
  datafile::Number number;
  if (!read_typed(editor, typed.view(), number)) {
    platform::write_char(key::bell);
    bool restarts_from_refused = editor.type == EditorType::byte || editor.type == EditorType::whole_long;
    if (restarts_from_refused) editor.restart_text = typed;
    return false;
  }
  set_result(editor, number);
  write_field(editor.row, editor.column,
              right_aligned<whole_field_capacity>(datafile::exact_value_text(number), editor.width), is_delimited);
  return true;
}

bool finish_real(FieldEditor& editor) {
  Text<whole_field_capacity> typed = stripped_and_cut(editor.attempt.text);
  int second_point = typed.pos_from(".", typed.pos('.') + 1);
  if (typed.pos('.') > 0 && second_point > 0) typed.set_length(second_point - 1);
  datafile::Number stored = editor.value;
  // A value the user never typed in is kept exactly: reading back its rounded
  // display would change stored data nobody touched. A typed text that is no
  // number ("-", "1-2") is refused as the whole-number editors refuse one: a
  // beep and a new attempt from the value.
  if (!editor.attempt.is_first_key && !typed.empty() && !(typed == ".") && !read_typed(editor, typed.view(), stored)) {
    platform::write_char(key::bell);
    return false;
  }
  set_result(editor, stored);
  write_field(editor.row, editor.column, fixed_point(stored, editor.decimals, editor.width), is_delimited);
  return true;
}

EditOutcome handle_numeric_key(FieldEditor& editor, WholeKey pressed) {
  if (pressed.is_extended)
    act_on_extended(editor, pressed.code);
  else
    act_on_ordinary(editor, pressed.code);
  if (editor.attempt.cursor != editor.width) return EditOutcome::go_on;
  bool is_stored = is_real(editor) ? finish_real(editor) : finish_whole(editor);
  if (!is_stored) {
    start_attempt(editor, editor.restart_text.view());
    draw(editor);
    return EditOutcome::go_on;
  }
  editor.is_left = true;
  return outcome_of(editor.left_with);
}

// {================ the string key handler ================}

// The text in the field's cells: on one row as it stands, or over several rows
// with ":" before and after each row's part.
void write_rows(const FieldEditor& field, const Str& text) {
  if (field.row_width >= field.width) {
    write_field(field.row, field.column, text, true);
    return;
  }
  for (int first = 1, row = field.row; first <= text.length(); first += field.row_width, ++row)
    write_field(row, field.column, text.copy(first, field.row_width), true);
}

void write_right_aligned(const FieldEditor& field, const Str& text) {
  write_rows(field, right_aligned<255>(text, field.width));
}

int row_of(const FieldEditor& field, int place) { return (place - 1) / field.row_width; }

void step_right(FieldEditor& field) {
  if (++field.text_cursor == field.width + 1) field.is_left = true;
}

void leave(FieldEditor& field) {
  field.text_cursor = field.width;
  field.is_left = true;
}

void act_on_string_extended(FieldEditor& field, uint8_t code) {
  switch (code) {
    case key::down:  // a text over several rows: the row below first
      if (row_of(field, field.text_cursor) < row_of(field, field.width)) {
        field.text_cursor = std::min(field.text_cursor + field.row_width, field.width);
        break;
      }
      field.left_with.is_step_forward = true;
      leave(field);
      break;
    case key::up:
      if (field.text_cursor > field.row_width) {
        field.text_cursor -= field.row_width;
        break;
      }
      field.left_with.is_step_back = true;
      leave(field);
      break;
    case key::right:
      step_right(field);
      break;
    case key::left:
      if (field.text_cursor > 1) {
        --field.text_cursor;
      } else {
        field.left_with.is_step_back = true;
        leave(field);
      }
      break;
    default: {
      int place = (code - 58) & 0xFF;  // F1..F10 give places 1..10
      if (place >= 1 && place <= field.width) field.text_cursor = place;
      break;
    }
  }
}

void act_on_string_ordinary(FieldEditor& field, uint8_t code) {
  Str& text = field.text;
  int& cursor = field.text_cursor;
  if (code == key::escape) {
    field.left_with.is_escape = true;
    leave(field);
  } else if (code == key::ctrl_v) {
    field.is_insert = !field.is_insert;
  } else if (code == key::ctrl_g) {
    text.remove(cursor, 1);
    text += ' ';
    write_rows(field, text);
  } else if (code == key::backspace) {
    if (cursor <= 1) return;
    text = cat(text.copy(1, cursor - 2), text.copy(cursor, field.width - cursor + 1), ' ');
    --cursor;
    write_right_aligned(field, text);
  } else if (code == key::enter) {
    leave(field);
  } else if (platform::is_typed_byte(code)) {
    if (!field.is_insert) text.remove(cursor, 1);
    text.insert(static_cast<char>(code), cursor);
    if (text.length() > field.width) text.set_length(field.width);
    write_right_aligned(field, text);
    step_right(field);
  }
}

EditOutcome handle_string_key(FieldEditor& field, WholeKey pressed) {
  if (pressed.is_extended)
    act_on_string_extended(field, pressed.code);
  else
    act_on_string_ordinary(field, pressed.code);
  return field.is_left ? outcome_of(field.left_with) : EditOutcome::go_on;
}

}  // namespace

namespace {

EditorType editor_type_of(char field_type) {
  switch (field_type) {
    case 'B': return EditorType::byte;
    case 'I': case 'T': return EditorType::integer;
    case 'W': return EditorType::word;
    default: return datafile::is_whole_type(field_type) ? EditorType::whole_long : EditorType::real;
  }
}

}  // namespace

FieldEditor number_editor(char field_type, const datafile::Number& value, int row, int column, int width,
                          int decimals) {
  FieldEditor editor;
  editor.type = editor_type_of(field_type);
  editor.field_type = field_type;
  editor.row = row;
  editor.column = column;
  editor.value = value;
  set_result(editor, value);
  if (editor.type == EditorType::real) {
    editor.width = std::clamp(width, 1, real_field_capacity);
    editor.decimals = decimals;
    editor.restart_text = fixed_point(value, decimals, editor.width).view();
  } else {
    editor.width = std::clamp(width, 1, whole_field_capacity);
    editor.restart_text = datafile::exact_value_text(value);
  }
  start_attempt(editor, editor.restart_text.view());
  return editor;
}

FieldEditor whole_number_editor(EditorType type, int64_t value, int row, int column, int width) {
  return number_editor(field_type_of(type), datafile::real_number(value, datafile::NumberKind::real48), row,
                       column, width, 0);
}

FieldEditor real_number_editor(double value, int row, int column, int width, int decimals) {
  return number_editor('R', datafile::real_number(value, datafile::NumberKind::real48), row, column, width,
                       decimals);
}

FieldEditor string_field_editor(const Str& value, int row, int column, int width, int row_width) {
  FieldEditor editor;
  editor.type = EditorType::string;
  editor.row = row;
  editor.column = column;
  editor.width = std::clamp(width, 1, 255);
  editor.row_width = row_width < 1 || row_width > editor.width ? editor.width : row_width;
  editor.text = value;
  return editor;
}

void draw(const FieldEditor& editor) {
  if (editor.type == EditorType::string)
    write_rows(editor, editor.text);
  else
    write_field(editor.row, editor.column, editor.attempt.text, editor.attempt.colon_offset == 1);
}

void place_cursor(const FieldEditor& editor) {
  if (editor.type != EditorType::string) {
    platform::goto_xy(editor.column + editor.attempt.colon_offset + editor.attempt.cursor, editor.row);
    return;
  }
  int index = editor.text_cursor - 1;
  platform::goto_xy(editor.column + 1 + index % editor.row_width, editor.row + index / editor.row_width);
}

EditOutcome handle_key(FieldEditor& editor, WholeKey key) {
  if (editor.is_left) return outcome_of(editor.left_with);
  return editor.type == EditorType::string ? handle_string_key(editor, key) : handle_numeric_key(editor, key);
}

WholeKey read_editor_key() {
  WholeKey pressed = read_whole_key();
  click();
  return pressed;
}

namespace {

// The key loop; after_key() runs after every key the field takes.
template <typename AfterKey>
EditOutcome run_field(FieldEditor& editor, AfterKey after_key) {
  draw(editor);
  EditOutcome outcome = EditOutcome::go_on;
  while (outcome == EditOutcome::go_on) {
    place_cursor(editor);
    outcome = handle_key(editor, read_editor_key());
    after_key();
  }
  cmdline::navigation = editor.left_with;
  return outcome;
}

}  // namespace

EditOutcome edit_field(FieldEditor& editor) {
  return run_field(editor, [] {});
}

namespace {

template <typename Value>
void run_whole_editor(EditorType type, Value value, int row, int column, int width, Value& result) {
  FieldEditor editor = whole_number_editor(type, value, row, column, width);
  edit_field(editor);
  result = static_cast<Value>(editor.whole_result);
}

}  // namespace

void integer_editor(int16_t value, int row, int column, int width, int16_t& result) {
  run_whole_editor(EditorType::integer, value, row, column, width, result);
}

void word_editor(uint16_t value, int row, int column, int width, uint16_t& result) {
  run_whole_editor(EditorType::word, value, row, column, width, result);
}

void byte_editor(uint8_t value, int row, int column, int width, uint8_t& result) {
  run_whole_editor(EditorType::byte, value, row, column, width, result);
}

void long_editor(int32_t value, int row, int column, int width, int32_t& result) {
  run_whole_editor(EditorType::whole_long, value, row, column, width, result);
}

void real_editor(double value, uint8_t row, uint8_t column, uint8_t width, uint8_t decimals,
                 double& result) {
  FieldEditor editor = real_number_editor(value, row, column, width, decimals);
  edit_field(editor);
  result = editor.real_result;
}

void string_editor(Str value, int row, int column, int width, Str& result, int row_width) {
  FieldEditor editor = string_field_editor(value, row, column, width, row_width);
  // The string editor works in its result: it holds every state of the text.
  result = editor.text;
  run_field(editor, [&] { result = editor.text; });
}

}  // namespace screen
