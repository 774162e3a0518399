// records/record_walk.h: reading the records of a scope in blocks.
// Each record lands in the record buffer with the data file positioned right after
// it, exactly as a record read leaves them, but the file is read a block of
// records at a time, so a million-record listing costs a few hundred reads.
#pragma once
#include <cstdint>

#include "records/conventions.h"
#include "shell/state.h"

namespace records {

struct RecordWalk {
  RecordRange range;
  int64_t next = 0;           // 0-based index of the next record to hand out
  int64_t block_first = 0;    // index of the first record in the block buffer
  int64_t block_records = 0;  // whole records in the block buffer
};

RecordWalk start_walk(const RecordRange& range);

// Loads the next record of the range; false when the range is done. A file that
// cannot be read, or ends before the range does, is a failure: "Cannot read file
// NAME....", error flag set, false; so no command takes a short read for the end.
// On true, recno is the record's 1-based number.
bool next_record(RecordWalk& walk, int64_t& recno);

// After a walk that covered the range to the end of the file, the position is at
// the end of the file (past a partial last record too), so the panel shows "EOF".
void finish_walk(const RecordWalk& walk);

// Calls visit(recno) for each record of range that satisfies the FOR condition,
// the record in the record buffer, until visit returns false; then finishes the
// walk. False when visit stopped it or the condition failed (message shown).
template <typename Visit>
bool for_each_qualifying(const RecordRange& range, Visit visit) {
  RecordWalk walk = start_walk(range);
  int64_t recno = 0;
  bool is_done = true;
  while (is_done && next_record(walk, recno)) {
    if (record_qualifies())
      is_done = visit(recno);
    else
      is_done = !shell::state.is_error;
  }
  finish_walk(walk);
  return is_done && !shell::state.is_error;
}

// The marked records, read once per command: the "*" column of a listing asks for
// every record, and one read of the mark list per record would be quadratic.
void load_marks();
bool is_marked(int64_t recno);

}  // namespace records
