// records/commands/modify_command.cpp: MODIFY STRUCTURE: the structure form on the file in
// use; on saving, every record is rewritten in the new structure (each field from
// the one it was made from in the form, see record_conversion.h) and the old data file and structure are kept
// as NAME.BAK and NAME.sbk.
// Order of the steps, and what a failure at each leaves:
//   1. every record converted into a temporary file: a value that does not fit
//      stops here, and nothing has changed;
//   2. the new data file and structure put in place as one change (rewrite.h), the
//      old ones kept as NAME.BAK and NAME.sbk: on a failure, or after a kill, data
//      and structure are both the old ones or both the new ones.
// The file in use stays open and locked throughout; its handles pass to the new
// files and the field table is reloaded from the new structure.
#include <string>

#include "cmdline/message.h"
#include "datafile/in_use.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/destination.h"
#include "records/input/question.h"
#include "records/engines/record_conversion.h"
#include "records/engines/record_walk.h"
#include "records/forms/structure_form.h"
#include "screen/panel.h"

namespace records {
namespace {

// The files the rewrite makes: the converted records and the new structure.
struct NewFiles {
  datafile::Rewrite data, structure;
};

// The same fields, each made from the one in its place (a field deleted and added
// again under its name is a new, empty one).
bool is_same_structure(const datafile::FieldTable& a, const datafile::FieldTable& b,
                       const FieldOrigins& origins) {
  if (a.field_count != b.field_count) return false;
  for (int i = 0; i < a.field_count; ++i) {
    const datafile::FieldDescriptor &x = a.fields[i], &y = b.fields[i];
    if (x.name.view() != y.name.view() || x.type != y.type || x.size != y.size || x.offset != y.offset ||
        origins.of[i] != i)
      return false;
  }
  return true;
}

// The backup names, usable and agreed to; false when the command stops.
bool backups_agreed(datafile::DataFile& file, const std::string& data_backup, const std::string& structure_backup) {
  for (const std::string* backup : {&data_backup, &structure_backup}) {
    if (datafile::is_in_use_here(file, *backup)) {
      fail(cat("Cannot keep a backup as ", *backup, "...."));
      return false;
    }
    if (!datafile::require_not_in_use_elsewhere(file, *backup)) return false;
  }
  for (const std::string* backup : {&data_backup, &structure_backup})
    if (!may_overwrite(*backup)) return false;
  return true;
}

void report_fault(ConversionFault fault, const datafile::FieldTable& table, int field, int64_t recno) {
  std::string_view name = table.fields[field].name.view();
  std::string record = std::to_string(recno);
  if (fault == ConversionFault::out_of_range)
    fail(cat("Value out of range for field ", name, " in record ", record, "...."));
  else if (fault == ConversionFault::not_whole)
    fail(cat("Whole number expected for field ", name, " in record ", record, "...."));
  else if (fault == ConversionFault::not_hex)
    fail(cat("Hexadecimal digits expected for field ", name, " in record ", record, "...."));
  else if (fault == ConversionFault::no_conversion)
    fail(cat("Raw bytes and numbers do not convert: field ", name, " in record ", record, "...."));
  else
    fail(cat("Not a number for field ", name, " in record ", record, "...."));
}

// Step 1: every record of the file in use into the new data file; a walk that
// could not read them all (message shown) stops the command.
bool convert_records(datafile::DataFile& file, const datafile::FieldTable& old_table, const datafile::FieldTable& table,
                     const FieldOrigins& origins, datafile::Rewrite& converted) {
  Conversion planned;
  plan_conversion(old_table, table, origins, planned);
  uint8_t out[datafile::max_record_length];
  RecordRange every{0, datafile::record_count(file)};
  WalkResult walked = walk_records(file_in_use(file), every, nullptr, [&](const condition::RecordView& view) {
    int field = 0;
    ConversionFault fault = convert_record(planned, view.record, out, field);
    if (fault != ConversionFault::none) {
      report_fault(fault, table, field, view.recno);
      return Step::fail;
    }
    // A write that failed (a full disk) is reported by the commit; going on would
    // only read the rest of a file that cannot be written.
    return datafile::rewrite_append(converted, out, table.record_length) ? Step::next : Step::stop;
  });
  return walked.end != WalkEnd::failed;
}

// Steps 2 and 3, one change: after a crash the next USE finds both files old or
// both new. The old files also stay under their kept names (second names of the
// backups' files: no space) for UNDO.
bool put_in_place(datafile::DataFile& file, bool is_journal_on, const std::string& data_backup,
                  const std::string& structure_backup, const datafile::FieldTable& table, NewFiles& made) {
  uint8_t bytes[datafile::max_fields * datafile::descriptor_size];
  datafile::rewrite_append(made.structure, bytes, datafile::encode_structure(table, bytes));
  datafile::CommitSet set;
  set.owner = file.data_name;
  datafile::add_to_commit(set, made.data, data_backup);
  datafile::add_to_commit(set, made.structure, structure_backup);
  datafile::KeptChange kept;
  std::string paths[datafile::undo_roles] = {file.data_name, file.structure_name, ""};
  if (!datafile::begin_kept_change(kept, is_journal_on, file.data_name, file.table.record_length, paths)) return false;
  int64_t records = datafile::record_count(file);
  bool is_committed = datafile::commit_set(set);
  datafile::end_kept_change(kept, is_committed, "MODIFY", records, file.data_file);
  return is_committed;
}

void rewrite_in(datafile::DataFile& file, bool is_journal_on, const datafile::FieldTable& old_table,
                const datafile::FieldTable& table,
                const FieldOrigins& origins, const std::string& data_backup,
                const std::string& structure_backup) {
  int64_t recno = datafile::current_recno(file);
  int64_t records = datafile::record_count(file);
  NewFiles made;
  bool is_done = datafile::begin_rewrite(file, file.data_name, made.data) &&
                 datafile::begin_rewrite(file, file.structure_name, made.structure) &&
                 convert_records(file, old_table, table, origins, made.data) &&
                 put_in_place(file, is_journal_on, data_backup, structure_backup, table, made);
  datafile::abandon_rewrite(made.data);
  datafile::abandon_rewrite(made.structure);
  if (is_done) {
    file.table.field_count = table.field_count;
    datafile::structure_load(file, file.table.record_length);
  }
  // The same record stays current, in whichever structure the file now has.
  datafile::set_data_position(file, (recno - 1) * file.table.record_length);
  if (is_done) screen::status_refresh(file);  // the size changed; a failure's message stays
  screen::position_refresh(file);
  if (is_done) cmdline::message(cat(std::to_string(records), " records converted...."));
}

}  // namespace

void modify_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_writable_file(file)) return;
  std::string_view word = trimmed(arguments.view());
  if (!is_keyword(word, "STRUCTURE")) {
    fail(word.empty() ? std::string("Sintax error...") : cat("Sintax error..( see ", word, "..."));
    return;
  }
  std::string data_backup = datafile::companion_name(file.data_name, ".BAK");
  std::string structure_backup = datafile::companion_name(file.data_name, ".sbk");
  if (!backups_agreed(file, data_backup, structure_backup)) return;
  datafile::FieldTable old_table = file.table;
  datafile::FieldTable table = old_table;
  FieldOrigins origins;
  bool is_saved = structure_form(file.structure_name, table, &origins);
  screen::status_refresh(file);
  screen::position_refresh(file);
  if (!is_saved || is_same_structure(old_table, table, origins)) return;
  rewrite_in(file, session.settings.is_undo_on, old_table, table, origins, data_backup, structure_backup);
}

}  // namespace records
