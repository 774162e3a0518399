// records/engines/journaled_writes.h: records of the file in use written in place with
// the undo journal ahead of them (datafile/undo_journal.h), for REPLACE, the
// record form's saves and BROWSE's cells.
//
// The old bytes of the records about to change go to the journal; their new
// bytes wait in a batch (at most batch_bytes, so memory stays flat however long
// the change) until the journal's frames for them are on the disk, then go to the
// file, one write per span. A step ends with the file flushed and the journal's
// END: a kill before it is rolled back at the next USE, a failure on the way is
// put back at once. A change of several steps (EDIT's saves, BROWSE's cells) is
// one change for UNDO.
//
// Used in file order, the writes can come from several workers: each hands over
// its old records and its spans in the order of the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/undo_journal.h"
#include "platform/files.h"

namespace records {

constexpr int64_t batch_bytes = 8 << 20;

struct JournaledWrites {
  bool is_journal_on = true;    // off (SET UNDO OFF): written as they always were
  bool has_dropped = false;     // off: the journal of the change before is gone
  datafile::UndoWriter writer;
  platform::File* data = nullptr;
  std::string data_name;
  int record_length = 0;
  bool is_step_open = false;
  int64_t step_records = 0;     // records the step under way has journaled
  std::vector<uint8_t> batch;   // new bytes of the spans waiting, back to back
  struct Span {
    int64_t position, length;
  };
  std::vector<Span> spans;
  int64_t writeback_started = -1;  // the disk was asked to write the file's bytes before this
  // A form's writes keep their failure until the form is off the screen (it
  // would clear the message): shown by report_failure then.
  bool is_quiet = false;
  std::string failure;
  // A step whose records could not be put back (the roll-back's writes failed
  // too): the journal holds them, and the next USE puts them back.
  bool is_left_for_use = false;
  datafile::DataFile* file = nullptr;  // the file in use, closed when left for the next USE
};

// A change of file, the file in use, that the journal of command will describe,
// when is_journal_on.
void begin_writes(JournaledWrites& writes, bool is_journal_on, datafile::DataFile& file, std::string_view command);
// The writes change only the slice of each record (REPLACE's target fields): the
// journal keeps only that part of the old records.
void keep_slice(JournaledWrites& writes, datafile::RecordSlice slice);
// The old bytes of count records from first_index, about to be written over, in
// file order (only the records that change: the journal holds nothing more).
bool journal_records(JournaledWrites& writes, int64_t first_index, const uint8_t* old_bytes, int64_t count);
// The same for a block of count records from first_index, only those flagged
// about to change (REPLACE's block): one call, however many runs.
bool journal_flagged(JournaledWrites& writes, int64_t first_index, const uint8_t* old_records, const bool* is_flagged,
                     int64_t count);
// New bytes for position (whole records, journaled before); written once their
// frames are on the disk.
bool queue_write(JournaledWrites& writes, int64_t position, const uint8_t* bytes, int64_t length);
// The step ends: the batch written, the file flushed, the step's END in the
// journal. Nothing journaled: nothing to do.
bool end_step(JournaledWrites& writes);
// The change is over; the journal is closed. A change left for the next USE to
// put back closes the file in use too: it must not be changed meanwhile (a new
// journal would take the place of the one that holds its old records).
void close_writes(JournaledWrites& writes);

// Every function above that fails has already put the step's records back (from
// the journal) and shown why (kept for report_failure when is_quiet): "No room to keep the undo copy: nothing was
// changed...." (or "Cannot write file JOURNAL: nothing was changed....") when
// the journal could not be written, "Cannot write file NAME...." when the file
// could not. The error flag is set.

// A record form's save or a grid's cell: record index written back in its place
// (old_bytes: what it holds), a step of its own, on the disk when this returns
// true. With the journal off it is written and flushed as it always was (a write
// cut short, or one that cannot be flushed, puts the old bytes back), after the
// journal of the change before went.
bool write_record_in_place(JournaledWrites& writes, int64_t index, const uint8_t* new_bytes, const uint8_t* old_bytes);

// APPEND's record form: count records added at the end of the file, a step of
// their own (the journal first holds the old size, which UNDO cuts the file back
// to); with the journal off as they always were (a failure cuts them off again).
bool append_in_place(JournaledWrites& writes, const uint8_t* bytes, int64_t count);

// Shows a failure kept back (is_quiet), with the error flag set.
void report_failure(JournaledWrites& writes);

// A change made with the journal off (SET UNDO OFF): the journal of the change
// before no longer fits once the file changes, and goes first. False (message
// shown) when it cannot be removed.
bool drop_undo_before_change(std::string_view data_name);

}  // namespace records
