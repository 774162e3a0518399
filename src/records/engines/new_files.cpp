// records/engines/new_files.cpp: the new data file and structure as one rewrite set.
#include "records/engines/new_files.h"

#include <string>

#include "datafile/marks.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"
#include "records/input/conventions.h"

namespace records {

bool write_new_files(datafile::DataFile& in_use, NewFile data, NewFile structure, const datafile::FieldTable& table) {
  datafile::Rewrite data_rewrite, structure_rewrite;
  uint8_t bytes[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = datafile::encode_structure(table, bytes);
  datafile::CommitSet set;
  set.owner = std::string(data.name.empty() ? structure.name : data.name);
  if (!data.name.empty()) {
    if (!datafile::begin_rewrite(in_use, data.name, data_rewrite, !data.may_replace)) return false;
    datafile::add_to_commit(set, data_rewrite);
    set.dropped = datafile::mark_list_to_drop(data.name);
  }
  if (!structure.name.empty()) {
    if (!datafile::begin_rewrite(in_use, structure.name, structure_rewrite, !structure.may_replace)) {
      datafile::abandon_set(set);
      return false;
    }
    datafile::rewrite_append(structure_rewrite, bytes, structure_size);
    datafile::add_to_commit(set, structure_rewrite);
  }
  if (!datafile::commit_set(set)) return false;
  // A data file made new has no change to undo.
  if (!data.name.empty()) datafile::drop_undo(data.name);
  return true;
}

bool require_directory_of(std::string_view path) {
  std::string directory = platform::split_name(path).directory;
  if (directory.empty() || platform::is_directory(directory)) return true;
  if (directory.size() > 1) directory.pop_back();
  fail(cat("Can't find directory ", directory, "..."));
  return false;
}

}  // namespace records
