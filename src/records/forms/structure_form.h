// records/forms/structure_form.h: the screen form in which a structure is entered or
// changed (CREATE, USE of a new file, and MODIFY STRUCTURE).
// One row per field: name, type letter, size (asked for S and X only; the other types fix
// it) and the offset, computed back to back. The form refuses what the structure
// file cannot hold: a bad name or type, a duplicate name, more than 50 fields, an
// offset over 255, a record over 1000 bytes.
//
// Modes of a row: the name cell, then the type cell, then (S, X) the size cell.
// Enter, Down and a filled cell go on; Up and Left out of a cell go back. An empty
// name on the row after the last field saves; emptied on a field's row it deletes
// that field. Esc in any cell cancels the whole form.
// A name cell left as it was shown keeps the stored name byte for byte (whatever
// its case or characters); only a typed name is upper-cased and checked.
// Stream mode: each cell is one line of the script (name, type letter, then the
// size for S and X); an empty line keeps the cell as it is, and on the row after the
// last field saves. A refused cell ends the form unsaved with the error flag set,
// so that the script's next line is read as a command; an Esc in a cell's line
// cancels the form, the rest of that line with it.
#pragma once
#include <string_view>

#include "datafile/field_table.h"
#include "datafile/open_file.h"
#include "records/engines/record_conversion.h"

namespace records {

// Runs the form in the command window on a copy of table, titled with the
// structure file's name. True when the user saved: table then holds the fields
// with their offsets, and origins (when given) where each came from. False on
// Esc: table is unchanged. For a review (a structure made from a declaration) the
// form starts on the empty row after the last field, so that Enter keeps the
// structure as it is (a script's empty line) and Esc drops it; the fields above
// can still be changed.
enum class FormStart { first_field, after_last_field };
bool structure_form(std::string_view structure_name, datafile::FieldTable& table,
                    FieldOrigins* origins = nullptr, FormStart start = FormStart::first_field);

}  // namespace records
