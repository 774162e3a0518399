// datafile/marks.h: the mark list NAME.mrk beside a data file, and its one owner:
// where it lies, opening it with the file in use, reading it (whole, or cached
// for the file in use), adding entries, rewriting it, making it, and dropping it
// when its data file is made new. Every command goes through these.
//
// An entry is a record number, unsigned 32-bit little-endian; a partial last
// entry is no entry. The list is made only by DELETE (through the whole-file
// rewrite, never over an entry that exists), and a data file made new or replaced
// by SORT, COPY TO or TOTAL loses its list in the same change (datafile/rewrite.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace datafile {

// A mark list entry: a record number as an unsigned 32-bit little-endian number.
constexpr int mark_entry_size = 4;
constexpr int64_t largest_markable_recno = 0xFFFFFFFF;
int64_t decode_mark_entry(const uint8_t* bytes);
// recno must lie within 1..largest_markable_recno.
void encode_mark_entry(int64_t recno, uint8_t* bytes);

// A mark list read into memory: the marked record numbers in order, each with the
// 1-based place of its first entry in the list.
struct MarkSet {
  std::vector<std::pair<int64_t, int64_t>> entries;  // (record number, place)
  // The entry of recno, or nullptr.
  const std::pair<int64_t, int64_t>* find(int64_t recno) const;
  bool contains(int64_t recno) const { return find(recno) != nullptr; }
};
// Reads the whole mark list open as file (empty when it is not open).
void read_mark_set(platform::File& file, MarkSet& marks);
// The mark list of the file in use, read again first if it changed.
const MarkSet& marks_in_use();

// Is record recno in the mark list?
bool mark_test(int64_t recno);
// Reads the mark list again if it changed since it was last read; then
// is_in_mark_list answers from memory, for a listing that asks about every record.
void refresh_mark_list();
bool is_in_mark_list(int64_t recno);
// Tells the mark test that the mark list was just written (it also notices any
// change of the list's size or time of change by itself).
void mark_list_changed();

// Where the mark list of data_name lies (existing spelling where one matches).
std::string mark_list_name(std::string_view data_name);
// The mark list of data_name when there is one to drop with it (a regular file);
// else empty.
std::string mark_list_to_drop(std::string_view data_name);

// With the file in use being opened: opens its mark list when it has one.
void open_mark_list(std::string_view data_name);
// Reads the mark list of another data file (a transfer's source); empty when it
// has none or it cannot be read.
void read_mark_list_of(std::string_view data_name, MarkSet& marks);

// Calls each(recno) for the entries of the mark list in use in file order, a
// block at a time; false (message shown, error flag set) when it cannot be read.
bool for_each_entry_in_use(void (*each)(void* context, int64_t recno), void* context);
template <typename Each>
bool for_each_mark_entry(Each each) {
  return for_each_entry_in_use([](void* context, int64_t recno) { (*static_cast<Each*>(context))(recno); }, &each);
}
// The entries of the mark list in use in file order (false as above).
bool mark_entries_in_use(std::vector<int64_t>& entries);
// Makes the mark list of the file in use when it has none, and opens it. False
// (message shown, error flag set) when it cannot be made or opened.
bool open_or_create_mark_list();
// Appends recnos to the mark list in use in one write; on a failure the list is
// cut back to what it held, so a DELETE marks all its records or none.
bool append_marks(const std::vector<int64_t>& recnos);
// Replaces the whole mark list in use by entries (a rewrite: a failure keeps the
// old one).
bool rewrite_marks(const std::vector<int64_t>& entries);

}  // namespace datafile
