// records/record_walk.cpp: block reads of a scope, and the mark set of a listing.
#include "records/record_walk.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/progress.h"

namespace records {
namespace {

constexpr int64_t block_bytes = 64 * 1024;
uint8_t block[block_bytes];

bool fill_block(RecordWalk& walk) {
  const int64_t length = datafile::current.table.record_length;
  int64_t end = walk.range.first + walk.range.count;
  int64_t wanted = std::min(block_bytes / length, end - walk.next);
  int64_t got = platform::read_at(datafile::current.data_file, walk.next * length, block,
                                  wanted * length);
  platform::progress(walk.next - walk.range.first, walk.range.count);
  walk.block_first = walk.next;
  walk.block_records = got > 0 ? got / length : 0;
  if (walk.block_records > 0) return true;
  fail(cat("Cannot read file ", datafile::current.data_name, "...."));
  return false;
}

}  // namespace

RecordWalk start_walk(const RecordRange& range) {
  RecordWalk walk;
  walk.range = range;
  walk.next = range.first;
  return walk;
}

bool next_record(RecordWalk& walk, int64_t& recno) {
  datafile::CurrentFile& current = datafile::current;
  if (current.table.record_length == 0 || walk.next >= walk.range.first + walk.range.count) return false;
  if (walk.next >= walk.block_first + walk.block_records && !fill_block(walk)) return false;
  const int64_t length = current.table.record_length;
  std::memcpy(current.record, block + (walk.next - walk.block_first) * length, length);
  current.bytes_read = static_cast<uint16_t>(length);
  ++walk.next;
  datafile::set_data_position(walk.next * length);
  recno = walk.next;
  return true;
}

void finish_walk(const RecordWalk& walk) {
  if (walk.next >= datafile::record_count()) datafile::set_data_position(datafile::data_size());
}

// Read afresh once per command, then answered from memory for every record.
void load_marks() {
  datafile::mark_list_changed();
  datafile::refresh_mark_list();
}

bool is_marked(int64_t recno) { return datafile::is_in_mark_list(recno); }

}  // namespace records
