// records/commands/use_command.cpp: USE, which closes the file in use and opens another.
// A missing data file or structure file is created only when the user asks for
// it, and nothing is created before the structure is saved: answering N, Esc in
// the structure form or a failure leaves no new file and no file in use. A data
// file that is not a whole number of records is opened with a note saying so.
#include <string>

#include "datafile/open_file.h"
#include "datafile/recovery.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/new_files.h"
#include "records/input/question.h"
#include "records/forms/structure_form.h"
#include "screen/panel.h"

namespace records {
namespace {

// The structure of a data file that has none yet, entered in the form. False when
// the user does not want one or leaves the form with Esc.
bool new_structure(datafile::DataFile& file, const std::string& structure_name, datafile::FieldTable& table) {
  if (!ask_yes_no(cat("Structure file ", structure_name, " not found. Create it ? (Y/N)")))
    return false;
  bool is_saved = structure_form(structure_name, table);
  screen::status_refresh(file);  // the form's rows go; no file is in use yet
  return is_saved;
}

// Reads an existing structure file; false (message shown) when it cannot be used.
bool usable_structure(const std::string& structure_name, datafile::FieldTable& table) {
  datafile::StructureRead read = datafile::read_structure(structure_name, table);
  if (read == datafile::StructureRead::missing) fail(cat("Cannot open file ", structure_name, "...."));
  return read == datafile::StructureRead::ok;
}

// A structure that does not fit its data file shows only as records of garbage;
// the bytes past the last whole record are the sign of it, told once here. The
// file is opened all the same: the structure file may be what needs the fix.
void note_partial_record(datafile::DataFile& file) {
  int64_t tail = datafile::data_size(file) % file.table.record_length;
  if (tail == 0) return;
  cmdline::message(cat("File ", file.data_name, " has ", std::to_string(tail),
                       " bytes after its last whole record: is the structure right?...."));
}

}  // namespace

void use_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  datafile::file_closing(file);
  std::string_view typed;
  if (!argument_file_name(arguments.view(), typed) || typed.empty()) return;
  std::string data_name = datafile::complete_data_name(typed);
  std::string structure_name = datafile::companion_name(data_name, ".str");
  if (!datafile::require_usable_name(data_name) || !require_directory_of(data_name)) return;
  if (!datafile::recover_file(data_name)) return;
  bool has_data = platform::file_exists(data_name);
  bool has_structure = platform::file_exists(structure_name);
  if (!has_data && !ask_yes_no(cat("File ", data_name, " not found. Create it ? (Y/N)"))) return;
  datafile::FieldTable table;
  if (!has_structure) {
    if (!new_structure(file, structure_name, table)) return;
  } else if (!has_data && !usable_structure(structure_name, table)) {
    return;  // a data file is made only for a structure that can be used
  }
  // An entry that appeared while the form was open is not replaced.
  if (!write_new_files(file, {has_data ? "" : data_name}, {has_structure ? "" : structure_name}, table))
    return;
  if (datafile::open_data_file(file, data_name, structure_name)) note_partial_record(file);
}

}  // namespace records
