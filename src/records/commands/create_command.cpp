// records/commands/create_command.cpp: CREATE name, a new data file with a structure
// entered in the form. Existing files of that name are replaced only after a Y/N
// question each, and only once the structure is saved; until then the file in use
// stays in use.
#include <string>

#include "datafile/data_file.h"
#include "datafile/in_use.h"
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

// The panel and the window as they were before the form, the file in use kept.
void restore_screen(datafile::DataFile& file) {
  screen::status_refresh(file);
  if (datafile::is_open(file)) screen::position_refresh(file);
}

}  // namespace

void create_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  std::string_view typed;
  if (!argument_file_name(arguments.view(), typed)) return;
  if (typed.empty()) {
    fail("File name expected....");
    return;
  }
  std::string data_name = datafile::complete_data_name(typed);
  std::string structure_name = datafile::companion_name(data_name, ".str");
  if (!datafile::require_usable_name(data_name) || !require_directory_of(data_name) ||
      !datafile::require_not_in_use_elsewhere(file, data_name))  // another program's file stays
    return;
  if (datafile::role_in_use(file, data_name) != datafile::UseRole::data && !datafile::recover_file(data_name)) return;
  // What existed when the user was asked may be replaced; nothing that appears later.
  bool has_data = platform::file_exists(data_name);
  bool has_structure = platform::file_exists(structure_name);
  if (!may_overwrite(data_name) || !may_overwrite(structure_name, "Structure file ")) return;
  datafile::FieldTable table;
  bool is_saved = structure_form(structure_name, table);
  restore_screen(file);
  if (!is_saved) return;
  if (!write_new_files(file, {data_name, has_data}, {structure_name, has_structure}, table)) return;
  datafile::open_data_file(file, data_name, structure_name);
}

}  // namespace records
