// datafile/data_file.h: a data file opened with its structure and mark list, as
// the session holds the file in use, and the services every command uses on it:
// record read, structure load, position and record arithmetic, closing (the mark
// list has its own owner: datafile/marks.h). Each takes the file it works on; the
// session (session/session.h) owns the one that is in use.
// Record numbers, counts and byte positions are 64-bit; record numbers are 1-based.
#pragma once
#include <cstdint>
#include <string>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/marks.h"
#include "platform/files.h"

namespace datafile {

struct DataFile {
  std::string data_name;               // full name of the data file; empty: not open
  std::string structure_name;          // directory + name + ".str"
  platform::File data_file;            // open while the file is (byte units)
  platform::File structure_file;       // open while the file is (22-byte units)
  FieldTable table;                    // the structure file's fields
  uint8_t record[max_record_length];   // the record last read
  uint16_t bytes_read = 0;             // bytes obtained by the last record read
  std::string mark_name;               // the mark list NAME.mrk; empty: none
  platform::File mark_file;            // open while mark_name is not empty
  bool is_read_only = false;           // the data file could only be opened for reading
  MarkCache marks;                     // its marks as last read (datafile/marks.h)
  // Counts the openings, closings and handovers of the records or the structure
  // (PACK, MODIFY): state held from one command to the next (a located
  // condition) keeps the generation it was made for, and is stale in any other.
  uint64_t generation = 0;
};

bool is_open(const DataFile& file);

// Reads record_length bytes at the data file's position into the record buffer
// (fewer at the end of the file); the position advances by what was read.
void record_read(DataFile& file);

// Writes count bytes of whole records (record_length each) over records that exist,
// at byte position; old_bytes holds what those count bytes were. A write that
// stops part way (a full disk) leaves the records before the stop new and puts
// the one it cut in two back as it was, so every record is whole, old or new.
// False on a failure (nothing shown).
bool write_records_in_place(platform::File& file, int64_t position, const uint8_t* new_bytes,
                            const uint8_t* old_bytes, int64_t count, int record_length);
// One record written over itself, as EDIT and BROWSE write a record: one write of
// it, whole, then flushed; when either fails the record is put back as it was
// (old_record). False on a failure (nothing shown).
bool write_record_back(platform::File& file, int64_t position, const uint8_t* record, const uint8_t* old_record,
                       int record_length);

// Reloads the field table from the structure file; adds the sizes to counter.
void structure_load(DataFile& file, uint16_t& counter);

// Closes the file's three files and empties the names; file_closing then runs the
// file change handler, which an opening runs itself at its end.
void close_quietly(DataFile& file);
void file_closing(DataFile& file);

// Runs after the file in use came into use or was closed: the screen layer redraws
// the panel's file rows there (the shell installs it at start). None: no redraw.
// keeps_window: the command window stays as it is, as after an open that failed
// once the old file was closed (the window holds the failure's message).
void set_file_change_handler(void (*handler)(const DataFile& file, bool keeps_window));
void file_changed(const DataFile& file, bool keeps_window = false);

// The data file's position in bytes, its size, and the record arithmetic.
int64_t data_position(const DataFile& file);
void set_data_position(DataFile& file, int64_t byte_position);
int64_t data_size(const DataFile& file);
bool at_end_of_file(const DataFile& file);
int64_t record_count(const DataFile& file);   // size / record length (a partial record does not count)
int64_t current_recno(const DataFile& file);  // position / record length + 1

}  // namespace datafile
