// datafile/open_file.cpp: completing names, checking structures and opening the
// file in use. A structure is checked whole before the field table takes it, so no
// descriptor can point outside the record buffer.
#include "datafile/open_file.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "datafile/data_file.h"
#include "datafile/marks.h"
#include "datafile/in_use.h"
#include "platform/files.h"

namespace datafile {
namespace {

constexpr int64_t largest_structure = int64_t{max_fields} * descriptor_size;

StructureFault check_descriptor(const uint8_t* bytes) {
  if (bytes[0] > 15) return StructureFault::name_too_long;
  char type = static_cast<char>(bytes[17]);
  int fixed_size = type_size(type);
  if (bytes[16] != 1 || fixed_size < 0) return StructureFault::unknown_type;
  if (!is_size_allowed(type, bytes[18])) return StructureFault::wrong_size;
  return StructureFault::none;
}

using cmdline::fail;

}  // namespace

std::string completed_name(std::string_view typed, std::string_view extension) {
  std::string name = cmdline::unquoted_name(typed);
  if (platform::split_name(name).extension.empty()) name += extension;
  if (name.empty() || name[0] != '/') {
    std::string directory = platform::current_directory();
    if (directory.empty() || directory.back() != '/') directory += '/';
    name = directory + name;
  }
  return name;
}

std::string complete_data_name(std::string_view typed, std::string_view extension) {
  return platform::resolve_existing(completed_name(typed, extension));
}

std::string companion_as_typed(std::string_view data_name, std::string_view extension) {
  platform::NameParts parts = platform::split_name(data_name);
  return parts.directory + parts.name + std::string(extension);
}

std::string companion_name(std::string_view data_name, std::string_view extension) {
  return platform::resolve_existing(companion_as_typed(data_name, extension));
}

bool is_companion_extension(std::string_view extension) {
  return equal_ignoring_case(extension, ".str") || equal_ignoring_case(extension, ".mrk");
}

bool require_usable_name(std::string_view data_name) {
  platform::NameParts parts = platform::split_name(data_name);
  if (is_companion_extension(parts.extension)) {
    fail(cat("Invalid file name..( see ", parts.name + parts.extension, "..."));
    return false;
  }
  // The longest names made beside it: a companion's extension (4 characters)
  // where the data file's is shorter, and a temporary file of the commit record,
  // "." + name + ".kova-intent" + "." + 6 characters + "~".
  constexpr int made_name_room = 21;
  std::string longest = parts.directory + parts.name + (parts.extension.size() < 4 ? ".str" : parts.extension);
  if (platform::fits_name_limits(longest, made_name_room)) return true;
  fail("File name too long....");
  return false;
}

StructureFault check_structure(const uint8_t* bytes, int64_t size) {
  if (size == 0) return StructureFault::empty;
  if (size % descriptor_size != 0) return StructureFault::truncated;
  if (size > largest_structure) return StructureFault::too_many_fields;
  int count = static_cast<int>(size / descriptor_size);
  int record_length = 0;
  for (int i = 0; i < count; ++i) {
    StructureFault fault = check_descriptor(bytes + i * descriptor_size);
    if (fault != StructureFault::none) return fault;
    record_length += bytes[i * descriptor_size + 18];
  }
  if (record_length > max_record_length) return StructureFault::record_too_long;
  for (int i = 0; i < count; ++i) {
    const uint8_t* descriptor = bytes + i * descriptor_size;
    if (descriptor[19] + descriptor[18] > record_length) return StructureFault::field_outside_record;
  }
  return StructureFault::none;
}

bool require_regular_file(std::string_view name) {
  std::string path(name);
  if (!platform::file_exists(path) || platform::is_regular_file(path)) return true;
  fail(cat("File ", name, " is not a regular file...."));
  return false;
}

bool read_whole_file(const std::string& name, int64_t largest, std::string_view what, std::string& text) {
  if (!require_regular_file(name)) return false;
  platform::File file;
  if (!platform::open_file(name, platform::OpenMode::read, file)) {
    if (!platform::file_exists(name)) return fail(cat("File ", name, " not found...."));
    return fail(cat("Cannot open file ", name, "...."));
  }
  int64_t size = platform::file_size(file);
  bool is_read = size >= 0 && size <= largest;
  if (is_read) {
    text.resize(static_cast<size_t>(size));
    is_read = platform::read_at(file, 0, text.data(), size) == size;
  }
  platform::close_file(file);
  if (size > largest) return fail(cat("File ", name, " is too large for ", what, "...."));
  if (!is_read) return fail(cat("Cannot read file ", name, "...."));
  return true;
}

namespace {

// Reads and checks a structure file, saying nothing.
StructureRead load_structure(std::string_view structure_name, FieldTable& table) {
  platform::File file;
  if (!platform::open_file(std::string(structure_name), platform::OpenMode::read, file))
    return StructureRead::missing;
  uint8_t bytes[largest_structure + 1];
  int64_t size = platform::file_size(file);
  int64_t got = platform::read_at(file, 0, bytes, sizeof bytes);
  platform::close_file(file);
  // Over 50 descriptors: only the size tells, the bytes read stop at 51.
  StructureFault fault = got < 0 ? StructureFault::truncated
                         : size > largest_structure ? StructureFault::too_many_fields
                                                    : check_structure(bytes, got);
  if (fault != StructureFault::none) return StructureRead::invalid;
  table.field_count = static_cast<int>(got / descriptor_size);
  table.record_length = 0;
  for (int i = 0; i < table.field_count; ++i) {
    decode_descriptor(bytes + i * descriptor_size, table.fields[i]);
    table.record_length = static_cast<uint16_t>(table.record_length + table.fields[i].size);
  }
  return StructureRead::ok;
}

}  // namespace

StructureRead read_structure(std::string_view structure_name, FieldTable& table) {
  if (!require_regular_file(structure_name)) return StructureRead::invalid;
  StructureRead read = load_structure(structure_name, table);
  if (read == StructureRead::invalid) fail(cat("Invalid structure file ", structure_name, "...."));
  return read;
}

int record_length_of(std::string_view structure_name) {
  FieldTable table;
  if (!platform::is_regular_file(std::string(structure_name))) return 0;
  return load_structure(structure_name, table) == StructureRead::ok ? table.record_length : 0;
}

namespace {

// Opens the named pair as the file in use, with nothing open before.
bool open_closed(DataFile& current, std::string_view data_name, std::string_view structure_name) {
  FieldTable table;
  StructureRead read = read_structure(structure_name, table);
  if (read == StructureRead::missing) fail(cat("Cannot open file ", structure_name, "...."));
  if (read != StructureRead::ok) return false;
  std::string data_path(data_name);
  if (!require_regular_file(data_name)) return false;
  bool is_read_only = false;
  if (!platform::open_file(data_path, platform::OpenMode::read_write, current.data_file)) {
    is_read_only = platform::open_file(data_path, platform::OpenMode::read, current.data_file);
    if (!is_read_only) {
      fail(cat("Cannot open file ", data_name, "...."));
      return false;
    }
  }
  if (!platform::lock_file(current.data_file)) {
    platform::close_file(current.data_file);
    fail(in_use_elsewhere_message(data_name));
    return false;
  }
  if (!platform::open_file(std::string(structure_name), platform::OpenMode::read,
                           current.structure_file)) {
    platform::close_file(current.data_file);
    fail(cat("Cannot open file ", structure_name, "...."));
    return false;
  }
  current.data_name = data_name;
  current.structure_name = structure_name;
  current.is_read_only = is_read_only;
  current.table.field_count = table.field_count;
  structure_load(current, current.table.record_length);
  open_mark_list(current);
  file_changed(current);
  return true;
}

}  // namespace

bool open_data_file(DataFile& file, std::string_view data_name, std::string_view structure_name) {
  close_quietly(file);
  if (open_closed(file, data_name, structure_name)) return true;
  // The old file is closed already, so the panel must not go on naming it; the
  // failure message stays in the window.
  file_changed(file, true);
  return false;
}

}  // namespace datafile
