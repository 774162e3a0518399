// platform/directory.cpp: reading a directory's entries with their sizes, and the
// DOS-style name patterns DIR uses on them.
// Entries come back in name order, so a listing reads the same on every run.
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/text.h"

namespace platform {
namespace {

// "*" any run, "?" any one character; ASCII letters ignore case.
bool glob_match(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matches_pattern(std::string_view name, std::string_view pattern) {
  NameParts entry = split_name(name), wanted = split_name(pattern);
  if (!glob_match(entry.name, wanted.name)) return false;
  // ".*" also takes names without an extension, as "*.*" always has.
  if (wanted.extension == ".*") return true;
  return glob_match(entry.extension, wanted.extension);
}

namespace {

// Every entry of directory; with_sizes: each one's size (a question to the file
// system per entry), otherwise only where the entry does not tell its kind.
bool read_entries(const std::string& directory, bool with_sizes, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  std::string os_directory = cp437_to_utf8(directory.empty() ? std::string(".") : directory);
  DIR* handle = opendir(os_directory.c_str());
  if (!handle) return false;
  if (os_directory.back() != '/') os_directory += '/';
  while (dirent* found = readdir(handle)) {
    DirectoryEntry entry;
    std::string os_name = found->d_name;
    bool is_told = found->d_type != DT_UNKNOWN && found->d_type != DT_LNK;
    struct stat info;
    if (!with_sizes && is_told) {
      entry.is_directory = found->d_type == DT_DIR;
    } else if (stat((os_directory + os_name).c_str(), &info) == 0 ||
               lstat((os_directory + os_name).c_str(), &info) == 0) {
      entry.is_directory = S_ISDIR(info.st_mode);
      entry.size = entry.is_directory ? 0 : static_cast<int64_t>(info.st_size);
    }
    entry.name = kova_name_of(os_name);
    entry.is_hidden = !os_name.empty() && os_name[0] == '.';
    entries.push_back(entry);
  }
  closedir(handle);
  return true;
}

}  // namespace

bool list_directory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
  if (!read_entries(directory, true, entries)) return false;
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

bool list_names(const std::string& directory, std::vector<DirectoryEntry>& entries) {
  return read_entries(directory, false, entries);
}

}  // namespace platform
