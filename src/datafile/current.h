// datafile/current.h: the file in use and the services every command uses on it:
// field lookup and fetch, record read, structure load, mark test, file closing.
// Record numbers, counts and byte positions are 64-bit; record numbers are 1-based.
// The mark list stores each number in 32 bits, so only records up to
// largest_markable_recno can be marked.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "platform/files.h"
#include "platform/text.h"

namespace datafile {

constexpr int value_area_size = 256;

struct CurrentFile {
  std::string data_name;               // full name of the data file; empty: no file in use
  std::string structure_name;          // directory + name + ".str"
  std::string other_name;              // the file of a FROM or TO clause
  platform::File data_file;            // open while a file is in use (byte units)
  platform::File structure_file;       // open while a file is in use (22-byte units)
  FieldTable table;                    // the structure file's fields
  uint8_t record[max_record_length];   // the record last read
  uint16_t bytes_read = 0;             // bytes obtained by the last record read
  uint8_t value[value_area_size];      // one field's stored bytes (field fetch)
  std::string mark_name;               // the mark list NAME.mrk; empty: none
  platform::File mark_file;            // open while mark_name is not empty
  int64_t mark_position = -1;          // 1-based entry of the last mark test, or -1
  bool is_read_only = false;           // the data file could only be opened for reading
};

extern CurrentFile current;

// Field i (1-based).
inline FieldDescriptor& field(int i) { return current.table.field(i); }

bool is_file_in_use();

// Field lookup: exact, case-sensitive. Found: true and position 1..field_count;
// not found: false and position = field_count (0 on an empty table).
bool field_lookup(std::string_view name, int& position);

// Copies field i's stored bytes to the start of the field value area.
void field_fetch(int i);

// Reads record_length bytes at the data file's position into the record buffer
// (fewer at the end of the file); the position advances by what was read.
void record_read();

// Reloads the field table from the structure file; adds the sizes to counter.
void structure_load(uint16_t& counter);

// A mark list entry: a record number as an unsigned 32-bit little-endian number.
constexpr int mark_entry_size = 4;
constexpr int64_t largest_markable_recno = 0xFFFFFFFF;
int64_t decode_mark_entry(const uint8_t* bytes);
// recno must lie within 1..largest_markable_recno.
void encode_mark_entry(int64_t recno, uint8_t* bytes);

// A mark list read into memory: the marked record numbers in order, each with the
// 1-based place of its first entry in the list.
struct MarkSet {
  std::vector<std::pair<int64_t, int64_t>> entries;  // (record number, place)
  // The entry of recno, or nullptr.
  const std::pair<int64_t, int64_t>* find(int64_t recno) const;
  bool contains(int64_t recno) const { return find(recno) != nullptr; }
};
// Reads the whole mark list open as file (empty when it is not open).
void read_mark_set(platform::File& file, MarkSet& marks);
// The mark list of the file in use, read again first if it changed.
const MarkSet& marks_in_use();

// Is record recno in the mark list? Sets current.mark_position.
bool mark_test(int64_t recno);
// Reads the mark list again if it changed since it was last read; then
// is_in_mark_list answers from memory, for a listing that asks about every record.
void refresh_mark_list();
bool is_in_mark_list(int64_t recno);
// Tells the mark test that the mark list was just written (it also notices any
// change of the list's size or time of change by itself).
void mark_list_changed();

// Closes the files in use, empties the names, refreshes rows 4 and 25.
void file_closing();

// The data file's position in bytes, its size, and the record arithmetic.
int64_t data_position();
void set_data_position(int64_t byte_position);
int64_t data_size();
bool at_end_of_file();
int64_t record_count();        // size / record length (a partial record does not count)
int64_t current_recno();       // position / record length + 1

}  // namespace datafile
