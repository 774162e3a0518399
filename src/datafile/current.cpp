// datafile/current.cpp: the file in use and the small services every command uses
// on it: field lookup and fetch, record read, structure load, closing.
// The services report nothing and leave the error flag alone.
#include "datafile/current.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace datafile {

CurrentFile current;

namespace {
void (*file_change_handler)(bool keeps_window) = nullptr;
}  // namespace

void set_file_change_handler(void (*handler)(bool keeps_window)) { file_change_handler = handler; }

void file_changed(bool keeps_window) {
  if (file_change_handler != nullptr) file_change_handler(keeps_window);
}

bool is_file_in_use() { return !current.data_name.empty(); }

bool field_lookup(std::string_view name, int& position) { return current.table.find(name, position); }

void field_fetch(int i) {
  const FieldDescriptor& descriptor = field(i);
  // A field is validated to lie inside the record when the file is opened; the
  // clip keeps a table loaded some other way inside the buffer all the same.
  int count = descriptor.size;
  if (descriptor.offset + count > max_record_length) count = max_record_length - descriptor.offset;
  std::memcpy(current.value, current.record + descriptor.offset, count);
}

void record_read() {
  int64_t got = platform::read_next(current.data_file, current.record, current.table.record_length);
  current.bytes_read = got > 0 ? static_cast<uint16_t>(got) : 0;
}

bool write_records_in_place(platform::File& file, int64_t position, const uint8_t* new_bytes,
                            const uint8_t* old_bytes, int64_t count, int record_length) {
  int64_t written = 0;
  if (platform::write_at(file, position, new_bytes, count, &written)) return true;
  // The bytes of the cut record that did reach the file lie in space the file
  // already has, so writing the old ones over them needs no more room.
  int64_t torn_start = written / record_length * record_length;
  if (written > torn_start)
    platform::write_at(file, position + torn_start, old_bytes + torn_start, written - torn_start);
  return false;
}

void structure_load(uint16_t& counter) {
  counter = 0;
  current.structure_file.position = 0;
  uint8_t bytes[descriptor_size];
  for (int i = 1; i <= max_fields; ++i) {
    if (platform::read_next(current.structure_file, bytes, descriptor_size) != descriptor_size) break;
    decode_descriptor(bytes, field(i));
    counter = static_cast<uint16_t>(counter + field(i).size);
  }
}

void file_closing() {
  if (!current.data_name.empty()) platform::close_file(current.data_file);
  if (!current.structure_name.empty()) platform::close_file(current.structure_file);
  platform::close_file(current.mark_file);
  current.data_name = "";
  current.structure_name = "";
  current.mark_name = "";
  current.is_read_only = false;
  file_changed();
}

int64_t data_position() { return current.data_file.position; }

void set_data_position(int64_t byte_position) {
  current.data_file.position = byte_position < 0 ? 0 : byte_position;
}

int64_t data_size() {
  int64_t size = platform::file_size(current.data_file);
  return size < 0 ? 0 : size;
}

bool at_end_of_file() { return data_position() >= data_size(); }

int64_t record_count() {
  if (current.table.record_length == 0) return 0;
  return data_size() / current.table.record_length;
}

int64_t current_recno() {
  if (current.table.record_length == 0) return 1;
  return data_position() / current.table.record_length + 1;
}

}  // namespace datafile
