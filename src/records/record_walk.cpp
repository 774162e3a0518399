// records/record_walk.cpp: the walk's block reads and position rule, and the mark
// set of a listing.
#include "records/record_walk.h"

namespace records {

WalkedFile file_in_use() {
  datafile::CurrentFile& current = datafile::current;
  return WalkedFile{current.data_name, &current.table, &current.data_file, &datafile::marks_in_use()};
}

int64_t read_block(const WalkedFile& file, int64_t first, int64_t wanted, uint8_t* block) {
  const int64_t length = file.table->record_length;
  int64_t got = platform::read_at(*file.data_file, first * length, block, wanted * length);
  return got > 0 ? got / length : 0;
}

void report_short_read(const WalkedFile& file) { fail(cat("Cannot read file ", file.name, "....")); }

void place_after_walk(const WalkResult& result, int64_t before) {
  if (result.end == WalkEnd::failed)
    datafile::set_data_position(before);
  else if (result.end == WalkEnd::finished && result.next >= datafile::record_count())
    datafile::set_data_position(datafile::data_size());
  else
    datafile::set_data_position(result.next * datafile::current.table.record_length);
}

// Read afresh once per command, then answered from memory for every record.
void load_marks() {
  datafile::mark_list_changed();
  datafile::refresh_mark_list();
}

bool is_marked(int64_t recno) { return datafile::is_in_mark_list(recno); }

}  // namespace records
