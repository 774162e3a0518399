// screen/field_editors.cpp: the integer family (integer, word, byte, long integer),
// the real editor and the string editor. The numeric editors share one key loop
// over a 0-based cursor; the string editor works in its result with a 1-based one.
#include "screen/field_editors.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cmdline/navigation.h"
#include "datafile/numbers.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "screen/panel.h"

namespace screen {

bool is_delimited = true;

namespace {

using cmdline::navigation;
namespace key = platform::key;

// Second codes the numeric editors also take for Left and Right.
constexpr uint8_t alternative_left = 107, alternative_right = 109;

using EditorKey = WholeKey;

// The click after every key: a tone of random pitch. On the PC it lasted 25 ms;
// the terminal has no tone generator, so it takes no time here.
void click() {
  platform::sound(platform::random(1000));
  platform::no_sound();
}

EditorKey read_editor_key() {
  EditorKey pressed = read_whole_key();
  click();
  return pressed;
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

// {================ the numeric key loop ================}

// One attempt at a numeric field. cursor is 0-based within the value cells.
struct NumericField {
  int row = 0, column = 0, width = 0;
  int colon_offset = 0;             // 1 when the colons are shown
  Text<whole_field_capacity> text;  // the edit text
  int cursor = 0;
  bool is_first_key = true;    // no character accepted yet
  bool accepts_point = false;  // the real editor's "."
  int point_cell = -1;         // the real editor's decimal-point cell, else -1
  int point_character = 0;     // 1-based place of "." after the first key, else 0
};

void draw_value_cells(const NumericField& field) {
  platform::goto_xy(field.column + field.colon_offset, field.row);
  platform::write(field.text);
}

bool is_typable(const NumericField& field, uint8_t code) {
  return code == '+' || code == '-' || is_digit(static_cast<char>(code)) ||
         (field.accepts_point && code == '.');
}

void type_character(NumericField& field, char character) {
  platform::write_char(static_cast<uint8_t>(character));
  int place = field.cursor + 1;  // 1-based place in the edit text
  if (place <= field.text.length()) field.text.remove(place, 1);
  field.text.insert(character, place);
  ++field.cursor;
  if (!field.is_first_key) return;
  // The first character blanks the rest of the field.
  field.is_first_key = false;
  field.text.set_length(field.cursor);
  field.text.set_length(field.width);
  if (field.point_character >= 1 && field.point_character <= field.text.length())
    field.text[field.point_character] = '.';
  draw_value_cells(field);
}

void finish(NumericField& field) { field.cursor = field.width; }

void act_on_ordinary(NumericField& field, uint8_t code) {
  if (code == key::escape) {
    navigation.is_escape = true;
    finish(field);
    return;
  }
  // On the decimal-point cell only "." and Enter do something.
  if (field.cursor == field.point_cell && code != '.' && code != key::enter) return;
  if (code == key::enter)
    finish(field);
  else if (is_typable(field, code))
    type_character(field, static_cast<char>(code));
}

void act_on_extended(NumericField& field, uint8_t code) {
  switch (code) {
    case key::down:
      navigation.is_step_forward = true;
      finish(field);
      break;
    case key::left:
    case alternative_left:
      if (field.cursor > 0) {
        --field.cursor;
      } else {
        navigation.is_step_back = true;
        finish(field);
      }
      break;
    case key::right:
    case alternative_right:
      if (field.cursor < field.width) ++field.cursor;
      break;
    case key::up:
      navigation.is_step_back = true;
      finish(field);
      break;
    default: {
      // F1..F10 land on cells 1..10; other codes land where (k - 59) mod 256 fits.
      int cell = (code - key::f1) & 0xFF;
      if (cell <= field.width - 1) field.cursor = cell;
      break;
    }
  }
}

void edit_until_finished(NumericField& field) {
  while (field.cursor != field.width) {
    platform::goto_xy(field.column + field.colon_offset + field.cursor, field.row);
    EditorKey pressed = read_editor_key();
    if (pressed.is_extended)
      act_on_extended(field, pressed.code);
    else
      act_on_ordinary(field, pressed.code);
  }
}

NumericField start_field(std::string_view shown, int row, int column, int width) {
  NumericField field;
  field.row = row;
  field.column = column;
  field.width = width;
  field.colon_offset = screen::is_delimited ? 1 : 0;
  field.text = right_aligned<whole_field_capacity>(shown, width);
  write_field(row, column, field.text, field.colon_offset == 1);
  return field;
}

// {================ the integer family ================}

struct IntegerFamily {
  char type;                    // the field type whose values the editor reads
  bool restarts_from_rejected;  // else from the value passed in
};

constexpr IntegerFamily integer_family{'I', false};
constexpr IntegerFamily word_family{'W', false};
constexpr IntegerFamily byte_family{'B', true};
constexpr IntegerFamily long_family{'L', true};

Text<whole_field_capacity> decimal(int64_t value) {
  char digits[24];
  auto written = std::to_chars(digits, digits + sizeof digits, value);
  return Text<whole_field_capacity>(std::string_view(digits, written.ptr - digits));
}

int64_t integer_family_editor(const IntegerFamily& family, int64_t value, int row, int column,
                              int width) {
  width = std::clamp(width, 1, whole_field_capacity);
  cmdline::clear_navigation();
  Text<whole_field_capacity> shown = decimal(value);
  for (;;) {
    NumericField field = start_field(shown, row, column, width);
    edit_until_finished(field);
    Text<whole_field_capacity> typed = stripped_and_cut(field.text);
    // Read as every typed value of the field's type. A value out of range, or a
    // text that is no number ("5-3"), is rejected: beep and start again; the
    // navigation flags keep what was set.
    double number = 0;
    if (datafile::read_field_number(family.type, typed.view(), number) != datafile::NumberReading::number) {
      platform::write_char(key::bell);
      if (family.restarts_from_rejected) shown = typed;
      continue;
    }
    int64_t result = static_cast<int64_t>(number);
    write_field(row, column, right_aligned<whole_field_capacity>(decimal(result), width),
                screen::is_delimited);
    return result;
  }
}

// {================ the real editor ================}

// value in fixed point with decimals places, right-aligned in width, at most 12
// characters (a longer form keeps its first 12).
Text<real_field_capacity> fixed_point(double value, int decimals, int width) {
  return right_aligned<real_field_capacity>(datafile::fixed_point_text(value, decimals), width);
}

}  // namespace

void integer_editor(int16_t value, int row, int column, int width, int16_t& result) {
  result = static_cast<int16_t>(integer_family_editor(integer_family, value, row, column, width));
}

void word_editor(uint16_t value, int row, int column, int width, uint16_t& result) {
  result = static_cast<uint16_t>(integer_family_editor(word_family, value, row, column, width));
}

void byte_editor(uint8_t value, int row, int column, int width, uint8_t& result) {
  result = static_cast<uint8_t>(integer_family_editor(byte_family, value, row, column, width));
}

void long_editor(int32_t value, int row, int column, int width, int32_t& result) {
  result = static_cast<int32_t>(integer_family_editor(long_family, value, row, column, width));
}

void real_editor(double value, uint8_t row, uint8_t column, uint8_t width, uint8_t decimals,
                 double& result) {
  int cells = std::clamp<int>(width, 1, real_field_capacity);
  cmdline::clear_navigation();
  for (;;) {
    NumericField field = start_field(fixed_point(value, decimals, cells), row, column, cells);
    field.accepts_point = true;
    field.point_cell = cells - decimals - 1;
    field.point_character = cells - decimals;
    edit_until_finished(field);
    Text<whole_field_capacity> typed = stripped_and_cut(field.text);
    int second_point = typed.pos_from(".", typed.pos('.') + 1);
    if (typed.pos('.') > 0 && second_point > 0) typed.set_length(second_point - 1);
    double stored = value;
    // A value the user never typed in is kept exactly: reading back its rounded
    // display would change stored data nobody touched. A typed text that is no
    // number ("-", "1-2") is rejected as the whole-number editors reject one: a
    // beep and a new attempt from the value.
    if (!field.is_first_key && !typed.empty() && !(typed == ".") &&
        datafile::read_field_number('R', typed.view(), stored) != datafile::NumberReading::number) {
      platform::write_char(key::bell);
      continue;
    }
    result = stored;
    write_field(row, column, fixed_point(stored, decimals, cells), screen::is_delimited);
    return;
  }
}

// {================ the string editor ================}

namespace {

struct StringField {
  int row, column, width;
  int row_width;   // cells per screen row; a longer text goes on in the rows below
  int cursor = 1;  // 1-based place in the result
  bool is_insert = false;
  bool is_done = false;
};

// The text in the field's cells: on one row as it stands, or over several rows
// with ":" before and after each row's part.
void write_rows(const StringField& field, const Str& text) {
  if (field.row_width >= field.width) {
    write_field(field.row, field.column, text, true);
    return;
  }
  for (int first = 1, row = field.row; first <= text.length(); first += field.row_width, ++row)
    write_field(row, field.column, text.copy(first, field.row_width), true);
}

void write_right_aligned(const StringField& field, const Str& text) {
  write_rows(field, right_aligned<255>(text, field.width));
}

void place_cursor(const StringField& field) {
  int index = field.cursor - 1;
  platform::goto_xy(field.column + 1 + index % field.row_width, field.row + index / field.row_width);
}

int row_of(const StringField& field, int place) { return (place - 1) / field.row_width; }

void step_right(StringField& field) {
  if (++field.cursor == field.width + 1) field.is_done = true;
}

void leave(StringField& field) {
  field.cursor = field.width;
  field.is_done = true;
}

void act_on_string_key(StringField& field, EditorKey pressed, Str& text) {
  if (pressed.is_extended) {
    switch (pressed.code) {
      case key::down:  // a text over several rows: the row below first
        if (row_of(field, field.cursor) < row_of(field, field.width)) {
          field.cursor = std::min(field.cursor + field.row_width, field.width);
          break;
        }
        navigation.is_step_forward = true;
        leave(field);
        break;
      case key::up:
        if (field.cursor > field.row_width) {
          field.cursor -= field.row_width;
          break;
        }
        navigation.is_step_back = true;
        leave(field);
        break;
      case key::right:
        step_right(field);
        break;
      case key::left:
        if (field.cursor > 1) {
          --field.cursor;
        } else {
          navigation.is_step_back = true;
          leave(field);
        }
        break;
      default: {
        int place = (pressed.code - 58) & 0xFF;  // F1..F10 give places 1..10
        if (place >= 1 && place <= field.width) field.cursor = place;
        break;
      }
    }
    return;
  }
  uint8_t code = pressed.code;
  if (code == key::escape) {
    navigation.is_escape = true;
    leave(field);
  } else if (code == key::ctrl_v) {
    field.is_insert = !field.is_insert;
  } else if (code == key::ctrl_g) {
    text.remove(field.cursor, 1);
    text += ' ';
    write_rows(field, text);
  } else if (code == key::backspace) {
    if (field.cursor <= 1) return;
    text = cat(text.copy(1, field.cursor - 2),
               text.copy(field.cursor, field.width - field.cursor + 1), ' ');
    --field.cursor;
    write_right_aligned(field, text);
  } else if (code == key::enter) {
    leave(field);
  } else if (platform::is_typed_byte(code)) {
    if (!field.is_insert) text.remove(field.cursor, 1);
    text.insert(static_cast<char>(code), field.cursor);
    if (text.length() > field.width) text.set_length(field.width);
    write_right_aligned(field, text);
    step_right(field);
  }
}

}  // namespace

void string_editor(Str value, int row, int column, int width, Str& result, int row_width) {
  cmdline::clear_navigation();
  result = value;
  width = std::clamp(width, 1, 255);
  StringField field{row, column, width, row_width < 1 || row_width > width ? width : row_width};
  write_rows(field, result);
  while (!field.is_done) {
    place_cursor(field);
    act_on_string_key(field, read_editor_key(), result);
  }
}

}  // namespace screen
