// datafile/in_use.h: is a path one of the files in use? The one answer that every
// command asks before it deletes, renames or writes over a file, or takes a file
// as the source or target of a transfer.
//
// A data file in use comes with two companions, its structure and its mark list,
// and its hidden undo journal with the files the journal keeps; all are in use
// together: in this kova (compared by file identity, the
// device and inode, since one file has many spellings; the mark list also by name
// while it does not exist yet, since DELETE will make it under that name), and in
// another program that holds the data file's lock (another kova's file in use).
#pragma once
#include <string_view>

#include "platform/text.h"

namespace datafile {

struct DataFile;

// Which of the files of in_use, this kova's file in use, path is: undo is its undo
// journal, a file it keeps (datafile/undo_format.h) or a temporary of the journal.
enum class UseRole { none, data, structure, marks, undo };
UseRole role_in_use(const DataFile& in_use, std::string_view path);
inline bool is_in_use_here(const DataFile& in_use, std::string_view path) {
  return role_in_use(in_use, path) != UseRole::none;
}

// "File NAME is in use by another program....", the refusal of every command.
std::string in_use_elsewhere_message(std::string_view path);
// True when no other program holds path (this kova's file in use, in_use, is not
// another program's); otherwise false with that refusal shown and the error flag
// set.
bool require_not_in_use_elsewhere(const DataFile& in_use, std::string_view path);

}  // namespace datafile
