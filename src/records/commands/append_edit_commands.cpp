// records/commands/append_edit_commands.cpp: APPEND and EDIT, the commands of the record form.
// APPEND alone adds one record entered in the form; APPEND with FROM hands over to
// the record transfer. EDIT runs the form on a record and the ones after it,
// writing each saved record back at its place. A record reaches the file whole or
// not at all: a failed write is undone (cut off, or the old bytes put back).
#include <cstring>
#include <string>

#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "platform/console.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/engines/journaled_writes.h"
#include "records/engines/record_conversion.h"
#include "records/engines/record_transfer.h"
#include "records/forms/record_form.h"
#include "records/input/conventions.h"
#include "screen/panel.h"

namespace records {
namespace {


// A record as the form edits it, and as it was read.
struct RecordPair {
  uint8_t edited[datafile::max_record_length];
  uint8_t original[datafile::max_record_length];
};

// The data file's name without its directory, for the form's title.
std::string short_name(datafile::DataFile& file) {
  platform::NameParts parts = platform::split_name(file.data_name);
  return parts.name + parts.extension;
}

// A line in the command window for a record written, in stream mode only: there
// the form itself is not shown, and a script's output tells what was stored.
void report_written(std::string_view text) {
  if (!platform::is_stream()) return;
  {
    platform::stream_quiet_begin();
    platform::clear_window();
    platform::stream_quiet_end();
  }
  platform::goto_xy(2, 1);
  platform::write(text);
  platform::new_line();
}

void clear_form() {
  platform::stream_quiet_begin();
  platform::clear_window();
  platform::stream_quiet_end();
}

// The writes of one APPEND or EDIT: each saved record a step of the change, the
// undo journal ahead of it unless the session keeps none.
void begin_form_writes(session::Session& session, JournaledWrites& writes, std::string_view command) {
  begin_writes(writes, session.settings.is_undo_on, session.file, command);
  writes.is_quiet = true;  // the form goes first, then the message
}

void append_one_record(session::Session& session) {
  datafile::DataFile& file = session.file;
  if (!require_writable_file(file) || !require_whole_records(file)) return;
  uint8_t edited[datafile::max_record_length];
  put_empty_record(file.table, edited);
  FormOutcome outcome = record_form(file.table, cat("New record of ", short_name(file)), edited);
  JournaledWrites writes;
  begin_form_writes(session, writes, "APPEND");
  // False when the record could not be written (message kept); the file is then
  // as it was.
  bool is_written = outcome.is_saved && append_in_place(writes, edited, 1);
  close_writes(writes);
  clear_form();
  screen::status_refresh(file);  // the size changed, and the form's rows go
  int64_t recno = datafile::record_count(file);
  if (is_written) datafile::set_data_position(file, (recno - 1) * file.table.record_length);
  screen::position_refresh(file);
  if (is_written) report_written(cat("Record ", std::to_string(recno), " added...."));
  report_failure(writes);
}

// The record number EDIT starts at; false (message shown) when there is none.
bool first_record_to_edit(datafile::DataFile& file, const Arguments& arguments, int64_t& recno) {
  std::string_view typed = trimmed(arguments.view());
  int64_t records = datafile::record_count(file);
  if (typed.empty()) {
    recno = datafile::current_recno(file);
    if (recno <= records) return true;
    fail("End of file....");
    return false;
  }
  if (datafile::read_whole64(typed, recno) != datafile::NumberReading::number) {
    fail(cat("Numeric data expected...(see ", typed, ")..."));
    return false;
  }
  if (recno >= 1 && recno <= records) return true;
  fail("Record out of range....");
  return false;
}

bool read_record(datafile::DataFile& file, int64_t recno, uint8_t* original) {
  int64_t place = (recno - 1) * file.table.record_length;
  if (platform::read_at(file.data_file, place, original, file.table.record_length) ==
      file.table.record_length)
    return true;
  return false;
}

}  // namespace

void append_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  if (trimmed(arguments.view()).empty()) {
    append_one_record(session);
    return;
  }
  record_transfer(file, arguments, session.settings.is_undo_on);  // "Sintax error..." unless it has the FROM form
}

void edit_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file) || !require_writable_file(file)) return;
  int64_t recno = 0;
  if (!first_record_to_edit(file, arguments, recno)) return;
  int64_t stop_at = -1;  // where the position goes; -1: the end of the file
  bool is_write_failed = false, is_read_failed = false;
  RecordPair record;
  JournaledWrites writes;
  begin_form_writes(session, writes, "EDIT");
  for (; recno <= datafile::record_count(file); ++recno) {
    if (!read_record(file, recno, record.original)) {
      is_read_failed = true;
      stop_at = (recno - 1) * file.table.record_length;
      break;
    }
    std::memcpy(record.edited, record.original, file.table.record_length);
    FormOutcome outcome = record_form(file.table, cat("Record ", std::to_string(recno), " of ", short_name(file)), record.edited);
    bool is_changed =
        outcome.is_saved && std::memcmp(record.edited, record.original, file.table.record_length) != 0;
    // A record cut by a full disk is put back as it was, one that cannot be
    // flushed too (the message kept for after the form).
    if (is_changed && !write_record_in_place(writes, recno - 1, record.edited, record.original)) {
      is_write_failed = true;
    } else if (is_changed) {
      report_written(cat("Record ", std::to_string(recno), " saved...."));
    }
    if (outcome.is_escaped || outcome.is_refused || is_write_failed) {
      stop_at = (recno - 1) * file.table.record_length;
      break;
    }
  }
  close_writes(writes);
  clear_form();
  report_failure(writes);
  if (is_read_failed) fail(cat("Cannot read file ", file.data_name, "...."));
  datafile::set_data_position(file, stop_at < 0 ? datafile::data_size(file) : stop_at);
  screen::position_refresh(file);
}

}  // namespace records
