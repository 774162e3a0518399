// records/commands/undo_command.cpp: UNDO and UNDO ?: the last change of the file in use,
// as its undo journal holds it (datafile/undo_restore.h), taken back or told.
// One level: the journal goes with the UNDO, and a second UNDO has nothing to do.
// The files in use stay open and locked; a change that replaced whole files
// hands the kept ones over, and the field table and the marks are read again.
#include <string>

#include "datafile/data_file.h"
#include "datafile/marks.h"
#include "datafile/undo_restore.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "screen/panel.h"

namespace records {
namespace {

datafile::UndoFiles files_of(datafile::DataFile& file) {
  datafile::UndoFiles files;
  files.in_use = &file;
  files.data_name = file.data_name;
  files.structure_name = file.structure_name;
  files.marks_name = file.mark_name.empty() ? datafile::mark_list_name(file.data_name) : file.mark_name;
  files.data = &file.data_file;
  files.structure = &file.structure_file;
  files.marks = &file.mark_file;
  return files;
}

std::string described(const datafile::UndoChange& change) {
  return cat("The last change (", change.command, ", ", std::to_string(change.count), " records)");
}

// After UNDO the files in use are what the journal kept: the structure and the
// mark list are read again, and the current record stays where it was while
// the file still has it.
void reload_after_undo(datafile::DataFile& file, int64_t recno) {
  file.table.field_count = static_cast<int>(platform::file_size(file.structure_file) / datafile::descriptor_size);
  datafile::structure_load(file, file.table.record_length);
  // A list UNDO removed (the first list of a DELETE) is closed, one put back is
  // opened by its name again.
  platform::close_file(file.mark_file);
  file.mark_name.clear();
  datafile::open_mark_list(file);
  datafile::mark_list_changed(file);
  int64_t place = (recno - 1) * file.table.record_length;
  datafile::set_data_position(file, place < datafile::data_size(file) ? place : datafile::data_size(file));
  screen::status_refresh(file);
  screen::position_refresh(file);
}

}  // namespace

void undo_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  std::string_view word = trimmed(arguments.view());
  if (!word.empty() && word != "?") {
    fail(cat("Sintax error..( see ", word, "..."));
    return;
  }
  if (!(word == "?" ? require_file_in_use(file) : require_writable_file(file))) return;
  datafile::UndoFiles files = files_of(file);
  datafile::UndoChange change;
  if (word == "?") {
    switch (datafile::check_last_change(files, change)) {
      case datafile::UndoCheck::nothing: cmdline::message("Nothing to undo...."); break;
      case datafile::UndoCheck::ready: cmdline::message(cat(described(change), " can be undone....")); break;
      case datafile::UndoCheck::unfit: datafile::report_unfit_journal(file.data_name); break;
    }
    return;
  }
  int64_t recno = datafile::current_recno(file);
  bool is_undone = false;
  datafile::UndoCheck check = datafile::undo_last_change(files, change, is_undone);
  if (check == datafile::UndoCheck::nothing) cmdline::message("Nothing to undo....");
  if (check != datafile::UndoCheck::ready) return;
  if (change.is_left_for_use) {
    // Nothing may change it before the next USE finishes the UNDO.
    std::string name = file.data_name;
    datafile::file_closing(file);
    fail(cat("Cannot write file ", name, ": the next USE of it finishes the UNDO...."));
    return;
  }
  reload_after_undo(file, recno);
  if (is_undone) cmdline::message(cat(described(change), " was undone...."));
}

}  // namespace records
