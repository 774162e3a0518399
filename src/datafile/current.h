// datafile/current.h: the file in use and the services every command uses on it:
// field lookup and fetch, record read, structure load, file closing (the mark list
// has its own owner: datafile/marks.h).
// Record numbers, counts and byte positions are 64-bit; record numbers are 1-based.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/marks.h"
#include "platform/files.h"
#include "platform/text.h"

namespace datafile {

constexpr int value_area_size = 256;

struct CurrentFile {
  std::string data_name;               // full name of the data file; empty: no file in use
  std::string structure_name;          // directory + name + ".str"
  platform::File data_file;            // open while a file is in use (byte units)
  platform::File structure_file;       // open while a file is in use (22-byte units)
  FieldTable table;                    // the structure file's fields
  uint8_t record[max_record_length];   // the record last read
  uint16_t bytes_read = 0;             // bytes obtained by the last record read
  uint8_t value[value_area_size];      // one field's stored bytes (field fetch)
  std::string mark_name;               // the mark list NAME.mrk; empty: none
  platform::File mark_file;            // open while mark_name is not empty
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

// Writes count bytes of whole records (record_length each) over records that exist,
// at byte position; old_bytes holds what those count bytes were. A write that
// stops part way (a full disk) leaves the records before the stop new and puts
// the one it cut in two back as it was, so every record is whole, old or new.
// False on a failure (nothing shown).
bool write_records_in_place(platform::File& file, int64_t position, const uint8_t* new_bytes,
                            const uint8_t* old_bytes, int64_t count, int record_length);

// Reloads the field table from the structure file; adds the sizes to counter.
void structure_load(uint16_t& counter);

// Closes the files in use, empties the names, then runs the file change handler.
void file_closing();

// Runs after a file came into use or the file in use was closed: the screen layer
// redraws the panel's file rows there (the shell installs it at start). None: no
// redraw. keeps_window: the command window stays as it is, as after an open that
// failed once the old file was closed (the window holds the failure's message).
void set_file_change_handler(void (*handler)(bool keeps_window));
void file_changed(bool keeps_window = false);

// The data file's position in bytes, its size, and the record arithmetic.
int64_t data_position();
void set_data_position(int64_t byte_position);
int64_t data_size();
bool at_end_of_file();
int64_t record_count();        // size / record length (a partial record does not count)
int64_t current_recno();       // position / record length + 1

}  // namespace datafile
