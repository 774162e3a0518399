// records/engines/destination.h: the data file and structure file that SORT, TOTAL and
// COPY TO write, named by the TO clause.
// The name is completed as a data-file name (".DAT", the current directory, the
// existing spelling); the structure file lies beside it. The file in use is never
// a destination, whatever path names it. Both files go through the whole-file
// rewrite: existing ones are replaced only after a Y/N question each (a structure
// file that already holds the new bytes is left alone, unasked; no temporary file
// is made before the answers), and only when the new data file and structure are
// both complete, as one change with the removal of the old mark list.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"
#include "screen/panel.h"

namespace records {

struct Destination {
  std::string data_name;
  std::string structure_name;
  datafile::Rewrite data;       // the new data file, written record by record
  datafile::Rewrite structure;  // the new structure file, written at the commit
  uint8_t structure_bytes[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = 0;
  bool is_structure_kept = false;  // the structure file there already holds these bytes
  int64_t records = 0;             // records written so far
};

// A name the command may write: not a file in use here ("Source and destination
// file are the same...") or in another program, not a directory or device
// ("Cannot create file NAME....").
bool is_writable_name(const datafile::DataFile& in_use, const std::string& name);

// Names the destination of typed (the TO clause's value), to get the structure of
// structure_bytes, and begins the rewrites; asks before replacing an existing data
// file, and an existing structure file that differs. False when the command must
// stop: a refusal (message shown, error flag set) or an N answer (nothing shown).
// On false nothing is left begun.
bool begin_destination(datafile::DataFile& in_use, std::string_view typed, const uint8_t* structure_bytes, int64_t structure_size,
                       Destination& destination);

// Appends one record of length bytes to the new data file.
void append_record(Destination& destination, const uint8_t* record, int length);

// Puts the data file and the structure in place as one change, in which a mark
// list left beside the destination is removed, since its numbers belong to other
// records. False (message shown, error flag set) when they could not all be put
// in place: then none has changed.
bool commit_destination(Destination& destination);

// The bytes of file's structure file, exactly as stored, and their count. False
// (message shown, error flag set) when it cannot be read.
bool structure_in_use_bytes(datafile::DataFile& file, uint8_t* bytes, int64_t& size);

// Gives up: every existing file stays as it was, nothing new is left.
void abandon_destination(Destination& destination);

// The whole life of a destination for SORT, TOTAL and COPY TO: named by typed,
// with the structure of structure_bytes, filled by fill(destination) (false: it
// failed, message shown), then put in place. Any failure leaves every file, and
// the position of file (the file in use), as they were. Then the position
// refresh, and "N records DONE...." once it is in place.
template <typename Fill>
void write_destination(datafile::DataFile& file, std::string_view typed, const uint8_t* structure_bytes,
                       int64_t structure_size, std::string_view done, Fill fill) {
  const int64_t before = datafile::data_position(file);
  Destination destination;
  if (!begin_destination(file, typed, structure_bytes, structure_size, destination)) return;
  const bool is_done = fill(destination) && commit_destination(destination);
  if (!is_done) {
    abandon_destination(destination);
    datafile::set_data_position(file, before);
  }
  screen::position_refresh(file);
  if (is_done) cmdline::message(cat(std::to_string(destination.records), " records ", done, "...."));
}

}  // namespace records
