// records/engines/destination.cpp: naming, checking and putting in place the files of a
// destination: the data file, its structure and the old mark list's removal go in
// one change (datafile/rewrite.h). A structure identical to the one already there
// is left alone.
#include "records/engines/destination.h"

#include <algorithm>
#include <string>

#include "datafile/in_use.h"
#include "datafile/recovery.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"
#include "records/input/conventions.h"
#include "records/engines/new_files.h"
#include "records/input/question.h"

namespace records {

// A name the command may write: not a file in use here or in another program,
// not a directory or device.
bool is_writable_name(const datafile::DataFile& in_use, const std::string& name) {
  if (datafile::is_in_use_here(in_use, name)) {
    fail("Source and destination file are the same...");
    return false;
  }
  if (!datafile::require_not_in_use_elsewhere(in_use, name)) return false;
  if (platform::file_exists(name) && !platform::is_regular_file(name)) {
    fail(cat("Cannot create file ", name, "...."));
    return false;
  }
  return true;
}

namespace {

// The bytes of an existing file, when it is small enough to be a structure file.
bool has_bytes(const std::string& name, const uint8_t* bytes, int64_t size) {
  platform::File file;
  if (!platform::open_file(name, platform::OpenMode::read, file)) return false;
  uint8_t old[datafile::max_fields * datafile::descriptor_size + 1];
  bool is_same = platform::file_size(file) == size &&
                 platform::read_at(file, 0, old, sizeof old) == size &&
                 std::equal(bytes, bytes + size, old);
  platform::close_file(file);
  return is_same;
}

}  // namespace

bool begin_destination(datafile::DataFile& in_use, std::string_view typed, const uint8_t* structure_bytes, int64_t structure_size,
                       Destination& destination) {
  destination.records = 0;
  if (typed.empty()) {
    fail("File name expected....");
    return false;
  }
  destination.data_name = datafile::complete_data_name(typed);
  destination.structure_name = datafile::companion_name(destination.data_name, ".str");
  if (!is_writable_name(in_use, destination.data_name) || !is_writable_name(in_use, destination.structure_name))
    return false;
  if (!datafile::require_usable_name(destination.data_name) || !require_directory_of(destination.data_name))
    return false;
  if (destination.data_name == destination.structure_name ||
      platform::same_file(destination.data_name, destination.structure_name)) {
    fail(cat("Invalid file name..( see ", typed, "..."));
    return false;
  }
  if (!datafile::recover_file(destination.data_name)) return false;
  std::copy(structure_bytes, structure_bytes + structure_size, destination.structure_bytes);
  destination.structure_size = structure_size;
  destination.is_structure_kept = has_bytes(destination.structure_name, structure_bytes, structure_size);
  // The questions come first: no temporary file waits for an answer.
  if (!may_overwrite(destination.data_name) ||
      (!destination.is_structure_kept && !may_overwrite(destination.structure_name, "Structure file ")))
    return false;
  if (!datafile::begin_rewrite(in_use, destination.data_name, destination.data)) return false;
  if (!destination.is_structure_kept &&
      !datafile::begin_rewrite(in_use, destination.structure_name, destination.structure)) {
    datafile::abandon_rewrite(destination.data);
    return false;
  }
  return true;
}

void append_record(Destination& destination, const uint8_t* record, int length) {
  datafile::rewrite_append(destination.data, record, length);
  ++destination.records;
}

bool commit_destination(Destination& destination) {
  datafile::CommitSet set;
  set.owner = destination.data_name;
  datafile::add_to_commit(set, destination.data);
  if (!destination.is_structure_kept) {
    datafile::rewrite_append(destination.structure, destination.structure_bytes, destination.structure_size);
    datafile::add_to_commit(set, destination.structure);
  }
  set.dropped = datafile::mark_list_to_drop(destination.data_name);
  if (!datafile::commit_set(set)) return false;
  // Nor does its undo journal still fit it.
  datafile::drop_undo(destination.data_name);
  return true;
}

bool structure_in_use_bytes(datafile::DataFile& file, uint8_t* bytes, int64_t& size) {
  size = int64_t{file.table.field_count} * datafile::descriptor_size;
  if (platform::read_at(file.structure_file, 0, bytes, size) == size) return true;
  fail(cat("Cannot read file ", file.structure_name, "...."));
  return false;
}

void abandon_destination(Destination& destination) {
  datafile::abandon_rewrite(destination.data);
  datafile::abandon_rewrite(destination.structure);
}

}  // namespace records
