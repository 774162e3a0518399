// records/commands/pascal_commands.h: the structure of a data file to and from the
// Pascal declaration of its record: CREATE name FROM source.pas [TYPE t] [ALIGN n]
// and COPY STRUCTURE TO name.pas (datafile/pascal_declarations.h reads and writes
// the declarations), and the steps they share with CREATE.
#pragma once
#include <string>
#include <string_view>

#include "datafile/data_file.h"
#include "records/commands/commands.h"
#include "records/forms/structure_form.h"

namespace records {

// The files a CREATE makes, and whether each existed when it was asked about.
struct NewFileNames {
  std::string data, structure;
  bool has_data = false, has_structure = false;
};
// The names CREATE's argument gives, checked as every new data file's are; false
// (message shown) when the command stops.
bool new_file_names(datafile::DataFile& file, std::string_view arguments, NewFileNames& names);
// The structure form on table, then the screen as it was; true when saved.
bool reviewed_structure(datafile::DataFile& file, const NewFileNames& names, datafile::FieldTable& table,
                        FormStart start);

// CREATE name FROM source (arguments without the FROM clause, source its value):
// the structure of a record type of a Pascal source, asking which compiler wrote
// the file when the compilers lay the record out differently, reviewed in the
// structure form; written beside an existing data file (kept as it is, then the
// fit check of DISPLAY STRUCTURE CHECK runs on it) or with a new empty one.
// Nothing is written on any refusal, an Esc, or an answer that drops it.
void create_from(session::Session& session, const Arguments& arguments, const Str& source);

// COPY STRUCTURE TO name: the Pascal declaration of the file in use's record
// (".PAS" when the name has none), asked before it replaces a file.
void copy_structure_to(datafile::DataFile& file, const Str& typed);

}  // namespace records
