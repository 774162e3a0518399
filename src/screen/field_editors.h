// screen/field_editors.h: the six typed field editors of the record forms.
// Each draws a value at (row, column) of the current text window, lets the user
// type over it, stores the converted value in result, redraws the field and
// returns; cmdline::navigation tells how the field was left (Esc, Up/Left out of
// the first cell, Down). The numeric editors show colons when the delimiter switch
// (screen::is_delimited) is on; the string editor always does.
#pragma once
#include <cstdint>

#include "platform/text.h"

namespace screen {


// The delimiter switch: numeric fields are shown between colons while it is on.
extern bool is_delimited;

// Widest value field of the whole-number editors and of the real editor.
constexpr int whole_field_capacity = 20;
constexpr int real_field_capacity = 12;

// Whole numbers, read as every typed value of their field type. A value out of
// range, or a text that is no number, beeps and the field starts again: from
// value (integer, word) or from the rejected text (byte, long integer).
void integer_editor(int16_t value, int row, int column, int width, int16_t& result);
void word_editor(uint16_t value, int row, int column, int width, uint16_t& result);
void byte_editor(uint8_t value, int row, int column, int width, uint8_t& result);
void long_editor(int32_t value, int row, int column, int width, int32_t& result);

// The real editor shows value in fixed point with decimals places (decimals below
// width). A value left without typing a character comes back exactly as it came in;
// a typed text that is no number beeps and the field starts again from value.
void real_editor(double value, uint8_t row, uint8_t column, uint8_t width, uint8_t decimals,
                 double& result);

// Edits a text in place in width cells, in overwrite mode (Ctrl-V switches to
// insert); result keeps the last state of the text, with no conversion. A text
// wider than row_width cells (0: one row) is one text shown over several rows,
// each between colons: typing and deleting shift all of it, and Up and Down move
// between its rows before they leave the field from its first or last row.
void string_editor(Str value, int row, int column, int width, Str& result, int row_width = 0);

}  // namespace screen
