// datafile/current.cpp: the file in use and the small services every command uses
// on it: field lookup and fetch, record read, structure load, mark test, closing.
// The services report nothing and leave the error flag alone.
#include "datafile/current.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "datafile/panel.h"

namespace datafile {

CurrentFile current;

namespace {
constexpr int mark_block_entries = 1000;
}  // namespace

int64_t decode_mark_entry(const uint8_t* bytes) {
  return static_cast<uint32_t>(get_i32(bytes));
}

void encode_mark_entry(int64_t recno, uint8_t* bytes) {
  put_i32(bytes, static_cast<int32_t>(static_cast<uint32_t>(recno)));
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

const std::pair<int64_t, int64_t>* MarkSet::find(int64_t recno) const {
  auto found = std::lower_bound(entries.begin(), entries.end(), recno,
                                [](const std::pair<int64_t, int64_t>& entry, int64_t r) { return entry.first < r; });
  if (found == entries.end() || found->first != recno) return nullptr;
  return &*found;
}

void read_mark_set(platform::File& file, MarkSet& marks) {
  marks.entries.clear();
  if (!file.is_open()) return;
  uint8_t block[mark_block_entries * mark_entry_size];
  int64_t place = 0;
  for (int64_t position = 0;; position += sizeof block) {
    int64_t got = platform::read_at(file, position, block, sizeof block);
    int entries = got > 0 ? static_cast<int>(got / mark_entry_size) : 0;
    for (int j = 0; j < entries; ++j) marks.entries.emplace_back(decode_mark_entry(block + j * mark_entry_size), ++place);
    if (entries < mark_block_entries) break;
  }
  // Sorted by number, then place: the first of equal numbers is the first entry.
  std::sort(marks.entries.begin(), marks.entries.end());
  auto same_number = [](const auto& a, const auto& b) { return a.first == b.first; };
  marks.entries.erase(std::unique(marks.entries.begin(), marks.entries.end(), same_number), marks.entries.end());
}

namespace {

// The mark list read once and kept while it stays as it was: the "*" of a
// condition asks for every record, and a read of the whole list per record would
// make a listing of a million records with many marks quadratic.
struct MarkCache {
  bool is_valid = false;
  int descriptor = -1;            // the handle the entries were read through
  platform::FileStamp stamp;      // the list's state when they were read
  MarkSet marks;
};
MarkCache mark_cache;

}  // namespace

void mark_list_changed() { mark_cache.is_valid = false; }

void refresh_mark_list() {
  if (current.mark_name.empty() || !current.mark_file.is_open()) {
    mark_cache.is_valid = false;
    mark_cache.marks.entries.clear();
    return;
  }
  // Every entry written before this is seen: any write changes the list's size
  // or time of change, and kova's own writers also say so.
  platform::FileStamp stamp;
  bool is_unchanged = platform::file_stamp(current.mark_file, stamp) && mark_cache.is_valid &&
                      mark_cache.descriptor == current.mark_file.descriptor && mark_cache.stamp == stamp;
  if (is_unchanged) return;
  read_mark_set(current.mark_file, mark_cache.marks);
  mark_cache.descriptor = current.mark_file.descriptor;
  mark_cache.stamp = stamp;
  mark_cache.is_valid = true;
}

const MarkSet& marks_in_use() {
  refresh_mark_list();
  return mark_cache.marks;
}

bool is_in_mark_list(int64_t recno) { return mark_cache.marks.contains(recno); }

bool mark_test(int64_t recno) {
  current.mark_position = -1;
  const std::pair<int64_t, int64_t>* entry = marks_in_use().find(recno);
  if (entry == nullptr) return false;
  current.mark_position = entry->second;
  return true;
}

void file_closing() {
  if (!current.data_name.empty()) platform::close_file(current.data_file);
  if (!current.structure_name.empty()) platform::close_file(current.structure_file);
  platform::close_file(current.mark_file);
  current.data_name = "";
  current.structure_name = "";
  current.mark_name = "";
  current.is_read_only = false;
  status_refresh();
  write_key_hint(key_hint_second());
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
