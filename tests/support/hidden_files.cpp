// support/hidden_files.cpp: telling kova's undo files from stray hidden entries.
#include "support/hidden_files.h"

#include <algorithm>
#include <filesystem>

namespace support {
namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> hidden_entries(const std::string& directory, bool wants_undo_files) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.' && is_undo_file(name) == wants_undo_files) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool is_undo_file(const std::string& name) {
  if (name.size() < 2 || name[0] != '.' || name[1] == '.') return false;  // "..X.kova-undo.ABCDEF": a temporary
  for (const char* end : {".kova-undo", ".kova-undo.DAT", ".kova-undo.str", ".kova-undo.mrk"})
    if (ends_with(name, end)) return true;
  return false;
}

std::vector<std::string> stray_hidden_entries(const std::string& directory) { return hidden_entries(directory, false); }

std::vector<std::string> undo_entries(const std::string& directory) { return hidden_entries(directory, true); }

}  // namespace support
