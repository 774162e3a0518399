// records/forms/field_cell.h: one field of a record as a cell the user types in: the
// editor of the field's type over its stored value, and the rules that put what
// was typed back into the field's bytes. The record form and the grid of BROWSE
// both edit through here, so a value is taken, or refused, the same way in each.
//
// A field is stored again only when its value changed: one the user left alone
// keeps its bytes exactly (a real is not rounded by its display, the bytes after a
// string's text stay). A changed string is stored without trailing blanks, the
// blanks that fill its cells not being part of it. A text's bytes that the
// console would obey instead of show (platform::is_console_control) are shown as
// a middle dot, and a dot left standing where such a byte was is that byte still.
#pragma once
#include <cstdint>
#include <string>

#include "datafile/descriptor.h"
#include "platform/text.h"
#include "screen/field_editors.h"

namespace records {

// The characters of a C or S field as its editor gets them (an X field's digits):
// padded to width, the console's controls shown as a middle dot.
Str cell_text(const datafile::FieldDescriptor& field, const uint8_t* bytes, int width);

// The decimals a real (R F D E, and Y) is shown with in the real editor's 12
// cells: those of its shortest exact text, at least 2, as many as fit. is_exact:
// that display reads back to the value.
int real_decimals(const datafile::FieldDescriptor& field, const uint8_t* bytes, bool& is_exact);

// The editor of the field's type over the value in bytes, its value cells width
// wide at (row, column) of the text window (column is where a colon goes): a
// whole type's editor with its range, the real editor for R F D E and Y. A C
// field is a text of one character. A text wider than row_width (0: one row) goes
// on in the rows below.
screen::FieldEditor field_editor(const datafile::FieldDescriptor& field, const uint8_t* bytes, int row,
                                 int column, int width, int row_width = 0);

// Puts what editor was left with into the field's bytes. False, with the text
// to show in refusal, when the value does not fit the field, or the field holds
// raw bytes (X), which no one types.
bool store_edited(const datafile::FieldDescriptor& field, const screen::FieldEditor& editor, uint8_t* bytes,
                  std::string& refusal);

// A line typed for the field (stream mode, where no editor runs over the value):
// an empty line keeps the field, any other line is its new value, read as every
// typed value of its type (a text cut to the field, C its first character).
// False, with the text to show in refusal, when it is no value of the field.
bool store_typed_line(const datafile::FieldDescriptor& field, Str typed, uint8_t* bytes, std::string& refusal);

}  // namespace records
