// screen/field_editors_test_hooks.h: the editors as one call each (draw, edit
// until the field is left, store the result), the form the editor tests drive
// them in; the forms and the grid drive the key handlers of field_editors.h.
#pragma once
#include <cstdint>

#include "platform/text.h"
#include "screen/field_editors.h"

namespace screen {

// The real editor over a 6-byte real: value in fixed point with decimals places
// (decimals below width). A value left without typing a character comes back
// exactly as it came in; a typed text that is no number beeps and the field
// starts again from value. (number_editor makes the same editor for the real types.)
FieldEditor real_number_editor(double value, int row, int column, int width, int decimals);

void integer_editor(int16_t value, int row, int column, int width, int16_t& result);
void word_editor(uint16_t value, int row, int column, int width, uint16_t& result);
void byte_editor(uint8_t value, int row, int column, int width, uint8_t& result);
void long_editor(int32_t value, int row, int column, int width, int32_t& result);
void real_editor(double value, uint8_t row, uint8_t column, uint8_t width, uint8_t decimals,
                 double& result);
// The string editor works in result: it holds every state of the text.
void string_editor(Str value, int row, int column, int width, Str& result, int row_width = 0);

}  // namespace screen
