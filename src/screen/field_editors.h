// screen/field_editors.h: the six typed field editors (integer, word, byte, long
// integer, real, string), which edit fields of every type. Each is a state that takes one key at a time:
// handle_key() acts on the key and draws what it changed, and tells whether the
// field goes on being edited or how it was left; draw() shows the field as it
// stands. Whoever owns the key loop (the record form, the structure form, the
// grid of BROWSE) drives them; edit_field() is that loop for a field edited on its
// own. The numeric editors show colons when the delimiter switch (is_delimited)
// is on; the string editor always does.
#pragma once
#include <cstdint>

#include "cmdline/navigation.h"
#include "datafile/numbers.h"
#include "platform/text.h"
#include "screen/panel.h"

namespace screen {

// The delimiter switch: numeric fields are shown between colons while it is on.
// A setting of the run that the editors here and the forms above them read, below
// the session: the one screen shows numbers one way.
extern bool is_delimited;

// Widest value field of the whole-number editors and of the real editor.
constexpr int whole_field_capacity = 20;
constexpr int real_field_capacity = 12;

// What a key did to a field.
enum class EditOutcome : uint8_t {
  go_on,      // the field is still being edited
  done,       // left with Enter, by typing into its last cell or Right past it
  moved,      // left with Up, Down or Left out of its first cell: see left_with
  cancelled,  // left with Esc; what was typed stands in the result all the same
};

enum class EditorType : uint8_t { integer, word, byte, whole_long, real, string };

// One attempt at a numeric field: the edit text and a 0-based cursor in the value cells.
struct NumericAttempt {
  int colon_offset = 0;             // 1 when the colons are shown
  Text<whole_field_capacity> text;  // the edit text
  int cursor = 0;
  bool is_first_key = true;  // no character accepted yet
};

struct FieldEditor {
  EditorType type = EditorType::integer;
  int row = 0, column = 0, width = 1;  // where the field is drawn, and its value cells
  int decimals = 0;                    // the real editor's places
  int row_width = 1;                   // the string editor's cells per screen row
  // The numeric editors: the field type the value is read as, the value passed
  // in, the text a new attempt starts from (after a refused value), and the
  // attempt under way.
  char field_type = 'I';
  datafile::Number value;
  Text<whole_field_capacity> restart_text;
  NumericAttempt attempt;
  // The string editor works in its text, with a 1-based cursor.
  int text_cursor = 1;
  bool is_insert = false;
  // How the field was left, gathered over its attempts (a refused value keeps
  // the flags an earlier attempt set). Valid once a key gave another outcome
  // than go_on.
  cmdline::NavigationFlags left_with;
  bool is_left = false;
  // The results: the number the field was left with, exactly, and for the old
  // letters as a whole number (B I W L) or a double (R); or the text.
  datafile::Number result;
  int64_t whole_result = 0;
  double real_result = 0;
  Str text;
};

// Whole numbers (type integer, word, byte or whole_long), read as every typed
// value of their field type. A value out of range, or a text that is no number,
// beeps and the field starts again: from value (integer, word) or from the
// refused text (byte, long integer).
FieldEditor whole_number_editor(EditorType type, int64_t value, int row, int column, int width);
// The editor of a numeric field of any type over its value: the whole types
// edit as the old whole type nearest them (T as I; U J Q K as L: a refused text
// stays to be corrected), with their own range; the other types (R F D E Y) in the
// real editor, with decimals places. A value is read as every typed value of its
// field type.
FieldEditor number_editor(char field_type, const datafile::Number& value, int row, int column, int width,
                          int decimals);
// Edits a text in place in width cells, in overwrite mode (Ctrl-V switches to
// insert); the result is the last state of the text, with no conversion. A text
// wider than row_width cells (0: one row) is one text shown over several rows,
// each between colons: typing and deleting shift all of it, and Up and Down move
// between its rows before they leave the field from its first or last row.
FieldEditor string_field_editor(const Str& value, int row, int column, int width, int row_width = 0);

// The field as the editor shows it now (as it is first shown, before a key).
void draw(const FieldEditor& editor);
// The text cursor where the next key acts.
void place_cursor(const FieldEditor& editor);
// Acts on one key; the numeric editors convert and store their value when the
// key leaves the field, or beep and start a new attempt when it is refused.
EditOutcome handle_key(FieldEditor& editor, WholeKey key);

// Reads a key for an editor: the key wait (the clock running), then the click.
WholeKey read_editor_key();
// The key loop of a field edited on its own: draw, then keys until the field is
// left; cmdline::navigation then tells how, as it does after the line editor.
EditOutcome edit_field(FieldEditor& editor);

}  // namespace screen
