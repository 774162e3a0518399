// records/commands/create_command.cpp: CREATE name, a new data file with a structure
// entered in the form. Existing files of that name are replaced only after a Y/N
// question each, and only once the structure is saved; until then the file in use
// stays in use. CREATE name FROM source: records/commands/pascal_commands.h.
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
#include "records/commands/pascal_commands.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

// The panel and the window as they were before the form, the file in use kept.
void restore_screen(datafile::DataFile& file) {
  screen::status_refresh(file);
  if (datafile::is_open(file)) screen::position_refresh(file);
}

}  // namespace

bool new_file_names(datafile::DataFile& file, std::string_view arguments, NewFileNames& names) {
  std::string_view typed;
  if (!argument_file_name(arguments, typed)) return false;
  if (typed.empty()) return fail("File name expected....");
  names.data = datafile::complete_data_name(typed);
  names.structure = datafile::companion_name(names.data, ".str");
  if (!datafile::require_usable_name(names.data) || !require_directory_of(names.data) ||
      !datafile::require_not_in_use_elsewhere(file, names.data))  // another program's file stays
    return false;
  if (datafile::role_in_use(file, names.data) != datafile::UseRole::data && !datafile::recover_file(names.data))
    return false;
  // What existed when the user was asked may be replaced; nothing that appears later.
  names.has_data = platform::file_exists(names.data);
  names.has_structure = platform::file_exists(names.structure);
  return true;
}

bool reviewed_structure(datafile::DataFile& file, const NewFileNames& names, datafile::FieldTable& table,
                        FormStart start) {
  bool is_saved = structure_form(names.structure, table, nullptr, start);
  restore_screen(file);
  return is_saved;
}

void create_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  Arguments rest = arguments;
  Str source;
  if (cut_word_clause(rest, "FROM", source)) return create_from(session, rest, source);
  NewFileNames names;
  if (!new_file_names(file, arguments.view(), names)) return;
  if (!may_overwrite(names.data) || !may_overwrite(names.structure, "Structure file ")) return;
  datafile::FieldTable table;
  if (!reviewed_structure(file, names, table, FormStart::first_field)) return;
  if (!write_new_files(file, {names.data, names.has_data}, {names.structure, names.has_structure}, table)) return;
  datafile::open_data_file(file, names.data, names.structure);
}

}  // namespace records
