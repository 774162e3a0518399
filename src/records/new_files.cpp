// records/new_files.cpp: temporary files, flush, renames.
#include "records/new_files.h"

#include <string>

#include "platform/files.h"
#include "records/conventions.h"

namespace records {
namespace {

// A file written under a temporary name, waiting to be renamed over its name.
struct Pending {
  std::string path;       // empty: nothing to write
  std::string temporary;
};

// A name beside path that no entry has yet.
std::string temporary_name(const std::string& path) {
  std::string name = path + ".new";
  for (int i = 1; platform::file_exists(name) && i < 1000; ++i) name = path + ".new" + std::to_string(i);
  return name;
}

bool write_temporary(Pending& pending, const uint8_t* bytes, int64_t size) {
  pending.temporary = temporary_name(pending.path);
  platform::File file;
  if (!platform::open_file(pending.temporary, platform::OpenMode::create, file)) return false;
  bool is_written = (size == 0 || platform::write_at(file, 0, bytes, size)) && platform::flush_file(file);
  platform::close_file(file);
  return is_written;
}

void discard(const Pending& pending) {
  if (!pending.temporary.empty()) platform::remove_file(pending.temporary);
}

bool refuse(const Pending& failed, const Pending& first, const Pending& second) {
  discard(first);
  discard(second);
  fail(cat("Cannot create file ", failed.path, "...."));
  return false;
}

}  // namespace

bool write_new_files(std::string_view data_name, std::string_view structure_name,
                     const datafile::FieldTable& table) {
  Pending data{std::string(data_name), {}}, structure{std::string(structure_name), {}};
  uint8_t bytes[datafile::max_fields * datafile::descriptor_size];
  for (int i = 0; i < table.field_count; ++i)
    datafile::encode_descriptor(table.fields[i], bytes + i * datafile::descriptor_size);
  int64_t structure_size = int64_t{table.field_count} * datafile::descriptor_size;
  if (!data.path.empty() && !write_temporary(data, nullptr, 0)) return refuse(data, data, structure);
  if (!structure.path.empty() && !write_temporary(structure, bytes, structure_size))
    return refuse(structure, data, structure);
  if (!data.path.empty() && !platform::rename_file(data.temporary, data.path))
    return refuse(data, data, structure);
  if (!structure.path.empty() && !platform::rename_file(structure.temporary, structure.path))
    return refuse(structure, Pending{}, structure);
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
