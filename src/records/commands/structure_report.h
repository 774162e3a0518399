// records/commands/structure_report.h: DISPLAY STRUCTURE and LIST STRUCTURE, the structure
// of the file in use set against its bytes: each field with its place in the
// record, the record length, the file size and the record count, then what does
// not fit (bytes of the record in no field, fields that overlap, a file that is no
// whole number of records, with the record lengths that would fit it); with CHECK
// also the stored values their types cannot hold, and with MARK those records
// put in the mark list. DISPLAY pages on the terminal as LIST does; both go to the
// printer under the print toggle.
#pragma once
#include <string_view>

#include "datafile/data_file.h"
#include "records/commands/commands.h"

namespace records {

// Is arguments the structure form (its first word STRUCTURE, or four or more of
// its first letters)? Then rest is what follows it.
bool is_structure_form(const Arguments& arguments, Arguments& rest);

// The report on the file in use, paged on the terminal when is_paged, then CHECK
// when rest asks for it (its MARK keeping an undo journal when is_undo_on); false
// when the command failed.
bool structure_command(datafile::DataFile& file, const Arguments& rest, bool is_paged, bool is_undo_on);

}  // namespace records
