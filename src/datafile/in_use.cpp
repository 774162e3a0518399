// datafile/in_use.cpp: the files in use, here and in another program.
// Another kova locks only its data file; its structure and mark list are found
// from a companion's name: the data files beside it with the same name part.
#include "datafile/in_use.h"

#include <string>
#include <vector>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/open_file.h"
#include "datafile/undo_format.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace datafile {

namespace {

// The data file whose undo file name is (".NAME.DAT.kova-undo", a kept file or a
// temporary of the journal); empty when it is none.
std::string undo_owner_of(const std::string& typed) {
  platform::NameParts parts = platform::split_name(platform::resolve_existing(typed));
  std::string entry = parts.name + parts.extension;
  size_t mark = entry.find(".kova-undo");
  if (entry.size() < 2 || entry[0] != '.' || mark == std::string::npos || mark < 2) return {};
  std::string data = parts.directory + entry.substr(1, mark - 1);
  return is_undo_file_of(data, entry) ? data : std::string();
}

std::string directory_of(const std::string& path) {
  std::string directory = platform::split_name(path).directory;
  return directory.empty() ? "." : directory;
}

bool is_undo_file_in_use(const DataFile& in_use, const std::string& typed) {
  std::string name = platform::resolve_existing(typed);
  platform::NameParts parts = platform::split_name(name);
  return is_undo_file_of(in_use.data_name, parts.name + parts.extension) &&
         platform::same_file(directory_of(name), directory_of(undo_journal_name(in_use.data_name)));
}

}  // namespace

UseRole role_in_use(const DataFile& in_use, std::string_view path) {
  if (!is_open(in_use) || path.empty()) return UseRole::none;
  std::string name(path);
  if (is_undo_file_in_use(in_use, name)) return UseRole::undo;
  if (platform::same_file(in_use.data_file, name)) return UseRole::data;
  if (platform::same_file(in_use.structure_file, name)) return UseRole::structure;
  if (in_use.mark_file.is_open() && platform::same_file(in_use.mark_file, name)) return UseRole::marks;
  // A name that does not exist is at most the mark list not made yet: the spelling
  // of that list (a read of the directory when it is missing, costly in a large
  // one) is asked for only when the name can be it. The spelling only changes the
  // case, which the same-place test ignores.
  const bool exists = platform::file_exists(name);
  if (!exists && !platform::same_place(companion_as_typed(platform::link_target(in_use.data_name), ".mrk"), name))
    return UseRole::none;
  std::string marks = mark_list_name(in_use.data_name);
  if (exists) return platform::same_file(marks, name) ? UseRole::marks : UseRole::none;
  // A mark list not made yet: the entry DELETE will make under that name.
  if (!platform::file_exists(marks) && platform::same_place(marks, name)) return UseRole::marks;
  return UseRole::none;
}

namespace {

// Is path the data file, the structure or the mark list of a data file that
// another program holds locked? Never true for this kova's own files.
bool is_in_use_elsewhere(const DataFile& in_use, std::string_view path) {
  if (path.empty() || is_in_use_here(in_use, path)) return false;
  std::string name(path);
  if (platform::is_locked_elsewhere(name)) return true;
  std::string undo_owner = undo_owner_of(name);
  if (!undo_owner.empty()) return platform::is_locked_elsewhere(platform::resolve_existing(undo_owner));
  platform::NameParts parts = platform::split_name(name);
  if (!is_companion_extension(parts.extension)) return false;
  // The data files this could be the structure or mark list of.
  std::vector<platform::DirectoryEntry> entries;
  if (!platform::list_names(parts.directory, entries)) return false;
  for (const platform::DirectoryEntry& entry : entries) {
    if (entry.is_directory || !equal_ignoring_case(platform::split_name(entry.name).name, parts.name)) continue;
    std::string data_name = parts.directory + entry.name;
    if (role_in_use(in_use, data_name) == UseRole::data) continue;  // this kova's own lock
    if (platform::is_locked_elsewhere(data_name)) return true;
  }
  return false;
}

}  // namespace

std::string in_use_elsewhere_message(std::string_view path) {
  return cat("File ", path, " is in use by another program....");
}

bool require_not_in_use_elsewhere(const DataFile& in_use, std::string_view path) {
  return !is_in_use_elsewhere(in_use, path) || cmdline::fail(in_use_elsewhere_message(path));
}

}  // namespace datafile
