// records/commands/structure_check.h: CHECK of DISPLAY STRUCTURE: the records of a scope
// that meet a condition read once, each field's value asked whether its type can
// hold it (datafile/value_check.h); per field the count and the first record
// numbers, and the records that hold any such value, put in the mark list with
// MARK. One walk of the file, a few counters: the memory does not follow it.
#pragma once
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/marks.h"
#include "records/input/command_input.h"
#include "records/commands/commands.h"

namespace records {

struct CheckInput {
  CommandInput input;    // the scope and the FOR condition
  bool is_marking = false;
  bool is_undo_on = true;  // the marks MARK adds keep an undo journal
};

// Reads "[scope] [FOR condition] [MARK]"; false (message shown) when the command
// stops. MARK needs a file that can be written.
bool prepare_check(datafile::DataFile& file, const Arguments& arguments, CheckInput& check);

// Walks the records, then gives the rows that tell what was found, ending in
// "N records have values their field cannot hold...." or "Every value fits its
// field." (and with MARK "N records marked...", the marks in place); false when
// the walk or the marking failed (message shown). The position stays where it was.
bool check_values(datafile::DataFile& file, CheckInput& check, std::vector<std::string>& rows);

}  // namespace records
