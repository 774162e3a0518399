// platform/directory.h: the entries of a directory, with sizes and hidden entries,
// and the DOS-style name patterns ("*", "?") that DIR matches them with.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry {
  std::string name;     // code page 437
  int64_t size = 0;     // bytes (0 for a directory)
  bool is_directory = false;
  bool is_hidden = false;  // starts with "."
};

// All entries of directory (empty: the current one), "." and ".." included, in
// name order. False when the directory cannot be read.
bool list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries);
// The same entries in no order and without sizes: only an entry whose kind the
// directory does not tell (a link, or a file system that does not say) is looked
// at, so a name is found in a directory of thousands of files without asking
// about each of them.
bool list_names(const std::string& directory, std::vector<DirectoryEntry>& entries);

// Does name match pattern? "*" matches any run of characters, "?" any one
// character; letters compare ignoring ASCII case. "*.*" matches every name, with
// or without an extension.
bool matches_pattern(std::string_view name, std::string_view pattern);

}  // namespace platform
