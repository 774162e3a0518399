// records/engines/new_files.h: writing the files of a new data file: its empty data file
// and its structure file, through the whole-file rewrite (datafile/rewrite.h) as
// one change, in which the old mark list of a data file made new is removed: a new
// file starts with no marks. A failure leaves every existing file untouched and
// nothing new behind; so does a kill, once the next USE has completed or undone
// the change.
#pragma once
#include <string_view>

#include "datafile/data_file.h"
#include "datafile/open_file.h"

namespace records {

// One file to write: no name, not written; an entry that has the name is replaced
// only with may_replace (the user agreed), else the file is refused.
struct NewFile {
  std::string_view name;
  bool may_replace = false;
};

// Writes an empty data file and the structure file of table. "Cannot create file
// NAME...." and the error flag on a failure, also when an entry that may not be
// replaced appeared meanwhile.
bool write_new_files(datafile::DataFile& in_use, NewFile data, NewFile structure, const datafile::FieldTable& table);

// Does the directory that would hold path exist? "Can't find directory DIR..."
// (error flag set) when it does not.
bool require_directory_of(std::string_view path);

}  // namespace records
