// records/engines/record_walk.cpp: the walk's block reads and position rule, and the mark
// set of a listing.
#include "records/engines/record_walk.h"

namespace records {

WalkedFile file_in_use(datafile::DataFile& file) {
  return WalkedFile{file.data_name, &file.table, &file.data_file, &datafile::marks_of(file)};
}

int64_t read_block(const WalkedFile& file, int64_t first, int64_t wanted, uint8_t* block) {
  const int64_t length = file.table->record_length;
  int64_t got = platform::read_at(*file.data_file, first * length, block, wanted * length);
  return got > 0 ? got / length : 0;
}

void report_short_read(const WalkedFile& file) { fail(cat("Cannot read file ", file.name, "....")); }

void place_after_walk(datafile::DataFile& file, const WalkResult& result, int64_t before) {
  if (result.end == WalkEnd::failed)
    datafile::set_data_position(file, before);
  else if (result.end == WalkEnd::finished && result.next >= datafile::record_count(file))
    datafile::set_data_position(file, datafile::data_size(file));
  else
    datafile::set_data_position(file, result.next * file.table.record_length);
}

// Read afresh once per command, then answered from memory for every record.
void load_marks(datafile::DataFile& file) {
  datafile::mark_list_changed(file);
  datafile::refresh_mark_list(file);
}

bool is_marked(const datafile::DataFile& file, int64_t recno) { return datafile::is_in_mark_list(file, recno); }

}  // namespace records
