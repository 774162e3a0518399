// records/commands/copy_command.cpp: the two forms of COPY.
// COPY TO name [FIELD list] [scope] [FOR c]: the qualifying records, with the
// selected fields only (in structure order, back to back), into a new data file
// whose structure lists those fields at their new offsets.
// COPY TO name CSV ...: the same selection as a CSV file (csv_transfer.h).
// COPY src dst: any file copied byte for byte, no file in use needed; dst may be
// a directory, which receives a file of the source's name.
// COPY STRUCTURE TO name.pas: records/commands/pascal_commands.h.
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "datafile/in_use.h"
#include "datafile/open_file.h"
#include "datafile/recovery.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"
#include "records/commands/commands.h"
#include "records/commands/pascal_commands.h"
#include "records/input/conventions.h"
#include "records/engines/csv_transfer.h"
#include "records/engines/destination.h"
#include "records/input/question.h"
#include "records/engines/record_walk.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

// {===== COPY TO

// The selected fields in structure order, offsets back to back; source_offsets
// keeps where each one lies in a record of the file in use.
datafile::FieldTable selected_structure(const datafile::FieldTable& in_use, const FieldSelection& selected,
                                        uint8_t source_offsets[]) {
  datafile::FieldTable table;
  int offset = 0;
  for (int i = 1; i <= in_use.field_count; ++i) {
    if (!selected.is_selected[i]) continue;
    datafile::FieldDescriptor field = in_use.field(i);
    source_offsets[table.field_count] = field.offset;
    field.offset = static_cast<uint8_t>(offset);
    offset += field.size;
    table.fields[table.field_count++] = field;
  }
  table.record_length = static_cast<uint16_t>(offset);
  return table;
}

// Every selected field starts at most at the offset it had, so the offsets fit.
bool copy_records(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition, const datafile::FieldTable& table,
                  const uint8_t source_offsets[], Destination& copy) {
  uint8_t record[datafile::max_record_length];
  return walk_in_use(file, range, &condition, [&](const condition::RecordView& view) {
           for (int f = 0; f < table.field_count; ++f)
             std::memcpy(record + table.fields[f].offset, view.record + source_offsets[f], table.fields[f].size);
           append_record(copy, record, table.record_length);
           return Step::next;
         }) == WalkEnd::finished;
}

// Does every record go over as it is? Every field kept at its offset (so in
// order, with no gap), no condition.
bool is_whole_record_copy(datafile::DataFile& file, const CommandInput& input, const datafile::FieldTable& table,
                          const uint8_t source_offsets[]) {
  if (!input.clauses.for_text.empty() || table.record_length != file.table.record_length) return false;
  for (int f = 0; f < table.field_count; ++f)
    if (table.fields[f].offset != source_offsets[f]) return false;
  return true;
}

// The range's bytes copied by the kernel, the position then placed as a walk over
// the range places it.
bool copy_whole_records(datafile::DataFile& file, const RecordRange& range, Destination& destination) {
  const int64_t length = file.table.record_length;
  int64_t before = datafile::data_position(file);
  int64_t copied = platform::copy_range(file.data_file, range.first * length, destination.data.file, 0,
                                        range.count * length);
  if (copied < 0) {
    fail(cat("Cannot write file ", destination.data_name, "...."));
    return false;
  }
  if (copied < range.count * length) {
    fail(cat("Cannot read file ", file.data_name, "...."));
    return false;
  }
  destination.records = range.count;
  place_after_walk(file, WalkResult{WalkEnd::finished, range.first + range.count}, before);
  return true;
}

void copy_to(datafile::DataFile& file, const Str& typed, const Arguments& rest) {
  CommandInput input;
  if (!require_file_in_use(file) ||
      !build_input(file, rest, scope_clause | field_clause | for_clause, input))
    return;
  const RecordRange& range = input.range;
  uint8_t source_offsets[datafile::max_fields];
  datafile::FieldTable table = selected_structure(file.table, input.selection, source_offsets);
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = datafile::encode_structure(table, structure);
  write_destination(file, typed, structure, structure_size, "copied", [&](Destination& destination) {
    return is_whole_record_copy(file, input, table, source_offsets)
               ? copy_whole_records(file, range, destination)
               : copy_records(file, range, input.condition, table, source_offsets, destination);
  });
}

// {===== COPY src dst

// A typed name as a full path (no extension added), spelt as the file system
// spells what exists.
std::string full_path(std::string_view typed) {
  return platform::resolve_existing(datafile::completed_name(typed, ""));
}

// Source and destination of COPY src dst, checked; false when the command stops.
bool copy_names(datafile::DataFile& file, std::string_view arguments, std::string& source, std::string& target) {
  const int length = static_cast<int>(arguments.size());
  int blank = cmdline::word_end(arguments);  // 1-based
  if (arguments.empty() || blank > length || cmdline::word_end(arguments, blank + 1) <= length) {
    fail(arguments.empty() ? std::string("File name expected....") : cat("Sintax error..( see ", arguments, "..."));
    return false;
  }
  source = full_path(arguments.substr(0, blank - 1));
  target = full_path(arguments.substr(blank));
  if (platform::is_directory(target))
    target = platform::resolve_existing(target + "/" + platform::split_name(source).name +
                                        platform::split_name(source).extension);
  if (!datafile::require_regular_file(source)) return false;
  if (!platform::is_regular_file(source)) {
    fail(cat("File ", source, " not found...."));
    return false;
  }
  if (platform::same_file(source, target)) {
    fail("Source and destination file are the same...");
    return false;
  }
  if (datafile::is_in_use_here(file, target)) {
    fail(cat("Cannot overwrite the file in use..( see ", target, "..."));
    return false;
  }
  // Another program's files: the target would change under it, and the source may
  // be in the middle of a write. Reading this kova's own file in use is safe.
  for (const std::string* name : {&target, &source}) {
    if (!datafile::require_not_in_use_elsewhere(file, *name)) return false;
  }
  if (platform::file_exists(target) && !platform::is_regular_file(target)) {
    fail(cat("Cannot create file ", target, "...."));
    return false;
  }
  return true;
}

// The source's bytes into the rewrite's file; a write that failed is the
// commit's to tell, as for every rewrite.
bool copy_bytes(const std::string& source, datafile::Rewrite& copy) {
  platform::File from;
  if (!platform::open_file(source, platform::OpenMode::read, from)) {
    fail(cat("Cannot open file ", source, "...."));
    return false;
  }
  platform::CopyFault fault = platform::copy_whole_file(from, copy.file);
  platform::close_file(from);
  if (fault == platform::CopyFault::read) return fail(cat("Cannot read file ", source, "...."));
  if (fault == platform::CopyFault::write) copy.is_failed = true;
  return true;
}

void copy_file(datafile::DataFile& file, std::string_view arguments) {
  std::string source, target;
  if (!copy_names(file, arguments, source, target)) return;
  // The question first: no temporary file waits for an answer.
  bool exists = platform::file_exists(target);
  if (exists && !ask_overwrite(target)) return;
  datafile::remove_stale_temporaries_of(target);  // a killed copy's
  datafile::Rewrite copy;
  if (!datafile::begin_rewrite(file, target, copy, !exists)) return;
  if (copy.is_new_target) platform::copy_permissions(source, copy.file);
  if (!copy_bytes(source, copy) || !datafile::commit_rewrite(copy)) {
    datafile::abandon_rewrite(copy);
    return;
  }
  // A data file copied over keeps no undo of what it held.
  datafile::drop_undo(target);
  cmdline::message("1 file copied....");
}

}  // namespace

void copy_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  Arguments rest = arguments;
  Str typed;
  if (!cut_word_clause(rest, "TO", typed)) return copy_file(file, trimmed(rest.view()));
  FirstWord structure = first_word(rest.view());
  if (is_keyword(structure.word, "STRUCTURE")) {
    if (structure.rest.empty()) return copy_structure_to(file, typed);
    fail(cat("Sintax error..( see ", structure.rest, "..."));
  } else if (cut_word(rest, "CSV")) {
    copy_to_csv(file, typed, rest);
  } else {
    copy_to(file, typed, rest);
  }
}

}  // namespace records
