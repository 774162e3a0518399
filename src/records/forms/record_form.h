// records/forms/record_form.h: the record form of APPEND and EDIT: the fields of one
// record in the editors of their types, in pages of the command window.
//
// Modes:
//  - A cell in its editor. Each field is a cell, a string longer than a row (60
//    characters) is one cell per row it spans, so all of it can be edited. Enter,
//    Down, typing into the last cell or Right past it go to the next cell; Up and
//    Left out of the first character go to the previous one (the first cell stays).
//    Moving to a field of another page draws that page.
//  - Leaving the last cell forward saves the record and ends the form.
//  - Esc in any cell keeps what was typed in that cell and asks "Save this record ?
//    (Y/N)": Y saves, N forgets every change; the form ends either way.
//  - Stream mode (no screen to type over): every field is one cell read as a line
//    of text; an empty line keeps the field, any other line is its new value
//    (numbers as the command line writes them, "$" hexadecimal included; a text cut
//    to the field; C takes the first character). A value that is not a number, or
//    out of the field's range, is refused with a message and ends the form unsaved
//    with the error flag set: the script's next line is a command again, never a
//    second try the script did not write. An Esc in a field's line ends the cell
//    as the key does, and the rest of that line goes with it: the save question
//    reads the next line. The form's drawing stays out of the stream; its
//    messages and the save question reach it.
//
// A field is stored again only when its value changed: one the user left alone
// keeps its bytes exactly (a real is not rounded by its display, the bytes after a
// string's text stay). A changed string is stored without trailing blanks, the
// blanks that fill its cells not being part of it. A real is shown with the
// decimals of its shortest exact text, at least 2 and no more than its 12 cells
// hold; when they cannot show it exactly, the exact text stands beside them.
#pragma once
#include <cstdint>
#include <string_view>

#include "datafile/field_table.h"

namespace records {

struct FormOutcome {
  bool is_saved = false;    // record holds the form's values
  bool is_escaped = false;  // the form was left with Esc (after the save question)
  bool is_refused = false;  // stream mode: a value was refused, which ends the form
};

// Runs the form on the record_length bytes of record, laid out by table, under
// title. record changes only when the outcome is saved.
FormOutcome record_form(const datafile::FieldTable& table, std::string_view title, uint8_t* record);

}  // namespace records
