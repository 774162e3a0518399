// datafile/intent.cpp: the intent record's text, and putting it in place and
// removing it.
#include "datafile/intent.h"

#include <cstdlib>

namespace datafile {

std::string record_directory_of(const std::string& record_name) {
  std::string directory = platform::split_name(record_name).directory;
  return directory.empty() ? "./" : directory;
}

std::string intent_name(std::string_view owner) {
  platform::NameParts parts = platform::split_name(owner);
  return parts.directory + "." + parts.name + parts.extension + ".kova-intent";
}

namespace {

// A file in the record's own directory is stored by its name alone, so a record
// still fits its files when the directory is reached by another path (a disk
// mounted elsewhere after a power cut, a directory moved or restored).
std::string stored_name(const std::string& path, const std::string& record_directory) {
  if (path.empty()) return path;
  platform::NameParts parts = platform::split_name(path);
  std::string directory = parts.directory.empty() ? "." : parts.directory;
  return platform::same_file(directory, record_directory) ? parts.name + parts.extension : path;
}

std::string intent_text(const Intent& intent, const std::string& record_directory) {
  auto line = [&](char tag, const std::string& path) {
    return std::string(1, tag) + " " + stored_name(path, record_directory) + "\n";
  };
  std::string text = "kova intent\n";
  for (const IntentFile& file : intent.files)
    text += line('F', file.path) + line('T', file.temporary) + line('S', file.second) + line('B', file.backup);
  if (!intent.dropped.empty()) text += line('D', intent.dropped) + line('S', intent.dropped_second);
  if (!intent.appended.empty())
    text += line('A', intent.appended) + "Z " + std::to_string(intent.appended_size) + "\n";
  return text + "end\n";
}

// One line after the first; false when the record cannot be trusted.
bool parse_line(const std::string& line, const std::string& record_directory, Intent& intent,
                std::string*& last_second) {
  if (line.size() < 2 || line[1] != ' ') return false;
  std::string value = line.substr(2);
  if (line[0] != 'Z' && !value.empty() && value.find('/') == std::string::npos) value = record_directory + value;
  switch (line[0]) {
    case 'F': intent.files.push_back({value, {}, {}, {}}); last_second = &intent.files.back().second; return true;
    case 'T': if (intent.files.empty()) return false; intent.files.back().temporary = value; return true;
    case 'S': if (!last_second) return false; *last_second = value; return true;
    case 'B': if (intent.files.empty()) return false; intent.files.back().backup = value; return true;
    case 'D': intent.dropped = value; last_second = &intent.dropped_second; return true;
    case 'A': intent.appended = value; return true;
    case 'Z':
      if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
      intent.appended_size = std::strtoll(value.c_str(), nullptr, 10);
      return true;
    default: return false;
  }
}

}  // namespace

bool parse_intent(const std::string& text, const std::string& record_directory, Intent& intent) {
  size_t at = 0;
  std::string* last_second = nullptr;
  bool is_first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // a torn last line, and no end after it
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (is_first) {
      if (line != "kova intent") return false;
      is_first = false;
    } else if (line == "end") {
      return true;
    } else if (!parse_line(line, record_directory, intent, last_second)) {
      return false;
    }
  }
  return false;
}

bool put_intent(std::string_view owner, const Intent& intent, platform::File& handle) {
  std::string name = intent_name(owner), temporary, text = intent_text(intent, record_directory_of(name));
  if (!platform::create_temporary_beside(name, handle, temporary)) return false;
  bool is_put = platform::lock_file(handle) &&
                platform::write_at(handle, 0, text.data(), static_cast<int64_t>(text.size())) &&
                platform::flush_file(handle) && platform::rename_no_replace(temporary, name);
  if (!is_put) {
    platform::close_file(handle);
    platform::remove_file(temporary);
    return false;
  }
  // Until its name is on the disk, the record guards nothing the renames change.
  if (platform::flush_directory_of(name)) return true;
  platform::remove_file(name);
  platform::close_file(handle);
  return false;
}

bool remove_intent(std::string_view owner, platform::File& handle) {
  std::string name = intent_name(owner);
  bool is_removed = platform::remove_file(name) && platform::flush_directory_of(name);
  platform::close_file(handle);
  return is_removed;
}

void remove_seconds(const Intent& intent) {
  for (const IntentFile& file : intent.files)
    if (!file.second.empty()) platform::remove_file(file.second);
  if (!intent.dropped_second.empty()) platform::remove_file(intent.dropped_second);
}

}  // namespace datafile
