// datafile/marks.h: the mark list NAME.mrk beside a data file, and its one owner:
// where it lies, opening it with the file in use, reading it (a window of records
// at a time, cached for the file in use), adding entries, rewriting it, making it,
// and dropping it when its data file is made new. Every command goes through these.
//
// An entry is a record number, unsigned 32-bit little-endian; a partial last
// entry is no entry. The list is made only by DELETE (through the whole-file
// rewrite, never over an entry that exists), and a data file made new or replaced
// by SORT, COPY TO or TOTAL loses its list in the same change (datafile/rewrite.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/rewrite.h"
#include "platform/files.h"

namespace datafile {

// A mark list entry: a record number as an unsigned 32-bit little-endian number.
constexpr int mark_entry_size = 4;
constexpr int64_t largest_markable_recno = 0xFFFFFFFF;

// The marks of a data file, asked about one record at a time (the "*" term, the
// "*" column of a listing, DELETE, RECALL, PACK): a bit per record for a window of
// mark_limits().window_records records, read from the list (all of it, once per
// window) when a record outside the window is asked about. The memory is at most
// the window's bitmap (8 MiB), however long the file or the list; a walk in file
// order reads the list once per window it enters, and a command that never asks
// reads it not at all.
struct MarkLimits {
  int64_t window_records = int64_t{1} << 26;  // the records a window of marks covers
  int64_t pending_entries = int64_t{1} << 14; // new entries kept in memory (MarkAppend)
};
// The limits of every mark list: fixed, but for the tests, which make them small
// to reach the edges of windows and rewrites with small files (marks_test_hooks.h).
const MarkLimits& mark_limits();

struct MarkSet {
  platform::File* list = nullptr;  // read through this open list, else
  std::string list_name;           // opened by this name for each window; both empty: no list
                                   // (with an open list: its name, for the messages)
  bool contains(int64_t recno) const;
  // The window last read: records first + 1 .. first + mark_limits().window_records.
  mutable bool is_read = false;
  mutable int64_t first = 0;
  mutable std::vector<uint64_t> bits;  // up to the last marked record of the window
};
// The bits of a window's records (bit k: the window's record k + 1), grown to the
// last one set.
void set_window_bit(std::vector<uint64_t>& bits, int64_t k);
bool window_bit(const std::vector<uint64_t>& bits, int64_t k);
// Makes sure the window holding recno is read; false (message shown, error flag
// set) when the list cannot be read. contains() itself takes an unreadable list
// for one that marks nothing.
bool read_mark_window(const MarkSet& marks, int64_t recno);

// The marks of a data file in use, kept while its list stays as it was: the "*" of
// a condition asks for every record, and a read of the whole list per record would
// make a listing of a million records with many marks quadratic.
struct MarkCache {
  bool is_valid = false;
  int descriptor = -1;            // the handle the window was read through
  platform::FileStamp stamp;      // the list's state when it was checked
  MarkSet marks;
};

struct DataFile;

// The mark list of file, read again first if it changed.
const MarkSet& marks_of(DataFile& file);

// Forgets the window read when the mark list changed since; then is_in_mark_list
// answers from the window, for a listing that asks about every record.
void refresh_mark_list(DataFile& file);
bool is_in_mark_list(const DataFile& file, int64_t recno);
// Tells the mark test that the mark list was just written (it also notices any
// change of the list's size or time of change by itself).
void mark_list_changed(DataFile& file);

// Where the mark list of data_name lies: beside the file a symbolic link of that
// name points to, else beside data_name (existing spelling where one matches).
std::string mark_list_name(std::string_view data_name);
// The mark list of data_name when there is one to drop with it (a regular file);
// else empty.
std::string mark_list_to_drop(std::string_view data_name);

// With file being opened: opens its mark list when it has one.
void open_mark_list(DataFile& file);
// The marks of another data file (a transfer's source), read from its list by
// name; none when it has no list or it cannot be read.
void read_mark_list_of(std::string_view data_name, MarkSet& marks);

// Calls each(recno) for the entries of file's mark list in file order, a block
// at a time; false (message shown, error flag set) when it cannot be read.
bool for_each_entry_of(DataFile& file, void (*each)(void* context, int64_t recno), void* context);
template <typename Each>
bool for_each_mark_entry(DataFile& file, Each each) {
  return for_each_entry_of(
      file, [](void* context, int64_t recno) { (*static_cast<Each*>(context))(recno); }, &each);
}

// New entries for the mark list of a file, added as one change with memory that does
// not follow their number: up to mark_limits().pending_entries gather in memory and go at
// the end in one write after the old entries (the list cut back on a failure);
// beyond that the old entries are copied into a rewrite of the list and the new
// ones follow them there, put in place by its commit. Either way a DELETE marks
// all its records or none, a kill included.
struct MarkAppend {
  std::vector<uint8_t> pending;  // encoded entries not yet written
  bool is_rewriting = false;     // the rewrite holds the old entries and those before pending
  int64_t added = 0;
  Rewrite rewrite;               // of the list, once the entries no longer gather in memory
};
// False (message shown, error flag set) when the rewrite cannot be made.
bool append_mark(DataFile& file, MarkAppend& append, int64_t recno);

// How a change of the mark list keeps its undo journal (datafile/undo_journal.h):
// entries added in place note the list's old size first; a list rewritten or
// made new keeps the old one (or that there was none) under its kept name. Off:
// the journal of the change before goes first, as with any change without one.
struct MarkUndo {
  bool is_journal_on = false;
  std::string_view command;  // what the journal names: DELETE, RECALL ...
};

// Puts the entries in place; a list that does not exist yet is made with them, in
// one step. False (message shown, error flag set) on a failure, which leaves the
// list as it was (or not there).
bool finish_append(DataFile& file, MarkAppend& append, const MarkUndo& undo = MarkUndo{});
void abandon_append(MarkAppend& append);

// A rewrite of file's mark list that streams its entries: begin, add the entries
// kept, then commit (a failure keeps the old list) or abandon. count: the records
// whose mark the rewrite takes away, for the journal.
bool begin_marks_rewrite(DataFile& file, Rewrite& rewrite);
void add_to_marks_rewrite(Rewrite& rewrite, int64_t recno);
bool commit_marks_rewrite(DataFile& file, Rewrite& rewrite, const MarkUndo& undo = MarkUndo{}, int64_t count = 0);

}  // namespace datafile
