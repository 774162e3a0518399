// datafile/undo_journal.h: writing the undo journal of a change (its format:
// datafile/undo_format.h). A change in place (REPLACE, a record form's save,
// BROWSE's cell, an append, DELETE's new marks) writes the old bytes of what it
// is about to change, and the old size of what it is about to lengthen, before
// it changes anything; a change that replaces whole files (PACK, MODIFY, RECALL)
// keeps the old files under second names.
//
// Rules of a change in place, the order that makes the roll-back sound:
//   1. undo_begin_step, then undo_add_records / undo_note_size for what the
//      step is about to change, in file order (several workers hand their
//      records over in file order; memory is one frame, however long the step).
//   2. undo_make_durable: every frame so far is on the disk before any byte it
//      covers is written. The first time, the journal (until then a temporary
//      file) takes its name, replacing the journal of the change before.
//   3. the caller writes the records (steps 1 to 3 repeat for a long step), then
//      flushes the data file;
//   4. undo_end_step: an END frame, flushed: the step is complete.
// A kill before 4 leaves frames after the last END: the next USE writes their old
// bytes back (datafile/undo_restore.h). A failure before 4 (no room for the
// journal, a failed write) is put right at once with undo_roll_back_step. A change
// of several steps (EDIT's saves, BROWSE's cells) is one change to UNDO; a kill
// rolls back only the step under way.
//
// Until the first undo_make_durable the journal of the change before stays: a
// change that fails that early leaves it. From then on the change before can no
// longer be undone, even when this one is rolled back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/undo_format.h"
#include "platform/files.h"

namespace datafile {

struct UndoWriter {
  std::string data_name;       // the data file the change is made to
  std::string name;            // its journal
  std::string temporary;       // the journal until it takes its name; then empty
  platform::File file;         // the journal, open while the change runs
  UndoHead head;
  RecordRuns runs;             // the RECS frame being filled
  std::vector<uint8_t> frame;  // a frame being encoded
  int64_t size = 0;            // bytes written to the journal
  int64_t step_start = 0;      // where the step under way begins
  int64_t count = 0;           // the change's records so far
  int64_t writeback_started = 0;
  bool is_prepared = false;    // undo_prepare ran: this change keeps a journal
  bool is_begun = false;       // the journal file exists
  bool has_end = false;        // a step of this change is complete
  bool is_failed = false;      // a write or flush of the journal failed
  bool keeps_files = false;    // a journal of kept files: the kept files are its own
};

// Sets the writer up for a change of data_name (data_file open: its identity
// goes into the journal); nothing is written until the first step.
void undo_prepare(UndoWriter& writer, std::string_view data_name, platform::File& data_file, int record_length,
                  std::string_view command);

// Only the slice of each record is kept from here on (a change of some fields
// can change no other byte): fewer bytes to write and to flush.
void undo_keep_slice(UndoWriter& writer, RecordSlice slice);

// Starts a step; the journal is made (as a temporary file) at the first. False
// (nothing shown) when it cannot be made.
bool undo_begin_step(UndoWriter& writer);
// The old bytes of count records from first_index (0-based), in file order.
// False once a write of the journal has failed.
bool undo_add_records(UndoWriter& writer, int64_t first_index, const uint8_t* old_bytes, int64_t count);
// The fast form for a block of count records from first_index of which those
// flagged change (REPLACE's block): the same frames as undo_add_records called
// for each run of flagged records.
bool undo_add_flagged(UndoWriter& writer, int64_t first_index, const uint8_t* old_records, const bool* is_flagged,
                      int64_t count);
// role's file had old_size bytes before the step lengthens it.
bool undo_note_size(UndoWriter& writer, UndoRole role, int64_t old_size);
// Puts every frame so far on the disk (rule 2). False on a failure.
bool undo_make_durable(UndoWriter& writer);
// The step is complete: records_done more records; touched (data, structure,
// mark list) the open files the change writes, nullptr for the others: UNDO
// takes the change back only while those are as the change left them.
bool undo_end_step(UndoWriter& writer, int64_t records_done, platform::File* const touched[undo_roles]);
// Puts back what the step under way changed (files: data, structure, mark list;
// a closed file is not touched), from the journal; a change with no complete step
// leaves no journal. False when that could not be done: the journal then stays,
// and the next USE does it.
bool undo_roll_back_step(UndoWriter& writer, platform::File* files[undo_roles]);
// Ends the change: the journal is closed (removed when it never took its name).
void undo_close(UndoWriter& writer);

// The message of a journal that could not be written: "No room to keep the undo
// copy: nothing was changed...." for a full disk, else "Cannot write file NAME:
// nothing was changed....".
std::string undo_failure_message(const UndoWriter& writer);

// {===== changes that replace whole files

// The old files of a change that replaces whole files, kept: path[role] is the
// file the change replaces (empty: not touched).
struct UndoKeptSet {
  std::string data_name;
  int record_length = 1;
  std::string paths[undo_roles];
  UndoKept kept[undo_roles];
  bool is_kept[undo_roles] = {};
};

// The whole of such a change, journal on or off: begin before the commit (on: the
// old files kept, off: the journal of the change before dropped, as any change
// without one drops it), end after it (on: the journal written when the commit
// was made, the kept names taken back when it was not).
struct KeptChange {
  bool is_journal_on = true;
  UndoKeptSet set;
};
// paths: data, structure, mark list (empty: not replaced). False (message shown,
// error flag set) when the command must stop before its commit.
bool begin_kept_change(KeptChange& change, bool is_journal_on, std::string_view data_name, int record_length,
                       const std::string paths[undo_roles]);
void end_kept_change(const KeptChange& change, bool is_committed, std::string_view command, int64_t count,
                     platform::File& data_now);

// {===== the journal as a whole

// Removes data_name's journal and kept files (the next change, DELETE FILE, a
// change made with the journal off, a file replaced by another). False when one
// that is there could not be removed.
bool drop_undo(std::string_view data_name);
// RENAME of a data file: its journal and kept files follow it. False when one
// could not be renamed (those renamed before go back).
bool rename_undo(std::string_view old_data_name, std::string_view new_data_name);

}  // namespace datafile
