// datafile/data_file.cpp: the small services every command uses on a data file:
// record read, structure load, closing, position.
// The services report nothing and leave the error flag alone.
#include "datafile/data_file.h"

namespace datafile {

namespace {
// Set once by the shell at start: the screen layer is above this one, so the
// redraw reaches it through this hook, the same for every file change.
void (*file_change_handler)(const DataFile& file, bool keeps_window) = nullptr;
}  // namespace

void set_file_change_handler(void (*handler)(const DataFile& file, bool keeps_window)) {
  file_change_handler = handler;
}

void file_changed(const DataFile& file, bool keeps_window) {
  if (file_change_handler != nullptr) file_change_handler(file, keeps_window);
}

bool is_open(const DataFile& file) { return !file.data_name.empty(); }

void record_read(DataFile& file) {
  int64_t got = platform::read_next(file.data_file, file.record, file.table.record_length);
  file.bytes_read = got > 0 ? static_cast<uint16_t>(got) : 0;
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

bool write_record_back(platform::File& file, int64_t position, const uint8_t* record, const uint8_t* old_record,
                       int record_length) {
  if (!write_records_in_place(file, position, record, old_record, record_length, record_length)) return false;
  if (platform::flush_file(file)) return true;
  platform::write_at(file, position, old_record, record_length);
  return false;
}

void structure_load(DataFile& file, uint16_t& counter) {
  counter = 0;
  file.structure_file.position = 0;
  uint8_t bytes[descriptor_size];
  for (int i = 1; i <= max_fields; ++i) {
    if (platform::read_next(file.structure_file, bytes, descriptor_size) != descriptor_size) break;
    decode_descriptor(bytes, file.table.field(i));
    counter = static_cast<uint16_t>(counter + file.table.field(i).size);
  }
}

void close_quietly(DataFile& file) {
  platform::close_file(file.data_file);
  platform::close_file(file.structure_file);
  platform::close_file(file.mark_file);
  file.data_name = "";
  file.structure_name = "";
  file.mark_name = "";
  file.is_read_only = false;
  ++file.generation;
}

void file_closing(DataFile& file) {
  close_quietly(file);
  file_changed(file);
}

int64_t data_position(const DataFile& file) { return file.data_file.position; }

void set_data_position(DataFile& file, int64_t byte_position) {
  file.data_file.position = byte_position < 0 ? 0 : byte_position;
}

int64_t data_size(const DataFile& file) {
  int64_t size = platform::file_size(file.data_file);
  return size < 0 ? 0 : size;
}

bool at_end_of_file(const DataFile& file) { return data_position(file) >= data_size(file); }

int64_t record_count(const DataFile& file) {
  if (file.table.record_length == 0) return 0;
  return data_size(file) / file.table.record_length;
}

int64_t current_recno(const DataFile& file) {
  if (file.table.record_length == 0) return 1;
  return data_position(file) / file.table.record_length + 1;
}

}  // namespace datafile
