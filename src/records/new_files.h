// records/new_files.h: writing the files of a new data file: its empty data file
// and its structure file. Both are written to temporary files in the same
// directory and flushed before either is renamed over its name, the data file
// first: a failure before the renames leaves every existing file untouched and
// nothing new behind; a failure between them leaves the old structure beside an
// empty data file, which the user had agreed to empty.
#pragma once
#include <string_view>

#include "datafile/open_file.h"

namespace records {

// Writes an empty data file (data_name not empty) and the structure file of table
// (structure_name not empty). "Cannot create file NAME...." and the error flag on
// a failure.
bool write_new_files(std::string_view data_name, std::string_view structure_name,
                     const datafile::FieldTable& table);

// Does the directory that would hold path exist? "Can't find directory DIR..."
// (error flag set) when it does not.
bool require_directory_of(std::string_view path);

}  // namespace records
