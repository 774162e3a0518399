// support/hidden_files.h: the hidden entries kova leaves beside data files on
// purpose, told from those it must never leave: a data file's undo journal
// ".NAME.DAT.kova-undo" and the files it keeps (".NAME.DAT.kova-undo.DAT", ".str",
// ".mrk") stay until the next change; temporary files and intent records do not.
#pragma once
#include <string>
#include <vector>

namespace support {

// Is name (no directory) an undo journal or one of its kept files?
bool is_undo_file(const std::string& name);
// The hidden entries of directory that are neither: what a change must not leave.
std::vector<std::string> stray_hidden_entries(const std::string& directory);
// The undo journals and kept files of directory.
std::vector<std::string> undo_entries(const std::string& directory);

}  // namespace support
