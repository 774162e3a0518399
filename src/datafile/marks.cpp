// datafile/marks.cpp: the mark list: entries, the window of marks read for the file
// in use, opening, making, appending and rewriting.
#include "datafile/marks.h"

#include <algorithm>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/marks_test_hooks.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"
#include "datafile/undo_journal.h"

namespace datafile {

namespace {
// One for all mark lists; only the tests change it (marks_test_hooks.h).
MarkLimits limits;
}  // namespace

const MarkLimits& mark_limits() { return limits; }
MarkLimits& mark_limits_for_tests() { return limits; }

namespace {

int64_t decode_mark_entry(const uint8_t* bytes) {
  return static_cast<uint32_t>(get_i32(bytes));
}

// recno must lie within 1..largest_markable_recno.
void encode_mark_entry(int64_t recno, uint8_t* bytes) {
  put_i32(bytes, static_cast<int32_t>(static_cast<uint32_t>(recno)));
}

bool has_open_list(const DataFile& file) { return !file.mark_name.empty() && file.mark_file.is_open(); }
bool cannot_read(std::string_view name) { return cmdline::fail(cat("Cannot read file ", name, "....")); }
bool cannot_write(std::string_view name) { return cmdline::fail(cat("Cannot write file ", name, "....")); }

// Calls each(recno) for the entries of the mark list open as file in file order, a
// block at a time; false when it cannot be read (the entries before that seen).
template <typename Each>
bool for_each_entry(platform::File& file, Each each) {
  uint8_t bytes[16 * 1024];
  for (int64_t at = 0;;) {
    int64_t got = platform::read_at(file, at, bytes, sizeof bytes);
    if (got < 0) return false;
    int64_t whole = got / mark_entry_size * mark_entry_size;
    for (int64_t i = 0; i < whole; i += mark_entry_size) each(decode_mark_entry(bytes + i));
    if (got < static_cast<int64_t>(sizeof bytes)) return true;
    at += whole;
  }
}

}  // namespace

void set_window_bit(std::vector<uint64_t>& bits, int64_t k) {
  size_t word = static_cast<size_t>(k / 64);
  if (word >= bits.size()) bits.resize(word + 1, 0);
  bits[word] |= uint64_t{1} << (k % 64);
}

bool window_bit(const std::vector<uint64_t>& bits, int64_t k) {
  size_t word = static_cast<size_t>(k / 64);
  return word < bits.size() && (bits[word] >> (k % 64) & 1) != 0;
}

namespace {

// Reads the window of records from first + 1 into marks; false when the list cannot
// be read (the window then holds what was read).
bool read_window(const MarkSet& marks, int64_t first) {
  marks.is_read = true;
  marks.first = first;
  marks.bits.clear();
  auto mark = [&](int64_t recno) {
    int64_t k = recno - 1 - first;
    if (k >= 0 && k < limits.window_records) set_window_bit(marks.bits, k);
  };
  if (marks.list != nullptr && marks.list->is_open()) return for_each_entry(*marks.list, mark);
  platform::File file;
  if (!platform::open_file(marks.list_name, platform::OpenMode::read, file)) return false;
  bool is_read = for_each_entry(file, mark);
  platform::close_file(file);
  return is_read;
}

bool has_list(const MarkSet& marks) {
  return (marks.list != nullptr && marks.list->is_open()) || !marks.list_name.empty();
}

bool is_in_window(const MarkSet& marks, int64_t recno) {
  return marks.is_read && recno - 1 >= marks.first && recno - 1 < marks.first + limits.window_records;
}

int64_t window_start(int64_t recno) { return (recno - 1) / limits.window_records * limits.window_records; }

}  // namespace

bool MarkSet::contains(int64_t recno) const {
  if (recno < 1 || recno > largest_markable_recno || !has_list(*this)) return false;
  if (!is_in_window(*this, recno)) read_window(*this, window_start(recno));
  return window_bit(bits, recno - 1 - first);
}

bool read_mark_window(const MarkSet& marks, int64_t recno) {
  if (recno < 1 || recno > largest_markable_recno || !has_list(marks) || is_in_window(marks, recno)) return true;
  if (read_window(marks, window_start(recno))) return true;
  marks.is_read = false;
  return cannot_read(marks.list_name);
}

namespace {

void forget_window(MarkCache& cache) {
  cache.marks.is_read = false;
  cache.marks.bits.clear();
}

}  // namespace

void mark_list_changed(DataFile& file) { file.marks.is_valid = false; }

void refresh_mark_list(DataFile& file) {
  MarkCache& cache = file.marks;
  if (!has_open_list(file)) {
    cache.is_valid = false;
    cache.marks.list = nullptr;
    cache.marks.list_name.clear();
    forget_window(cache);
    return;
  }
  // Every entry written before this is seen: any write changes the list's size
  // or time of change, and kova's own writers also say so.
  platform::FileStamp stamp;
  bool is_unchanged = platform::file_stamp(file.mark_file, stamp) && cache.is_valid &&
                      cache.descriptor == file.mark_file.descriptor && cache.stamp == stamp;
  if (is_unchanged) return;
  cache.marks.list = &file.mark_file;
  cache.marks.list_name = file.mark_name;
  forget_window(cache);
  cache.descriptor = file.mark_file.descriptor;
  cache.stamp = stamp;
  cache.is_valid = true;
}

const MarkSet& marks_of(DataFile& file) {
  refresh_mark_list(file);
  return file.marks.marks;
}

bool is_in_mark_list(const DataFile& file, int64_t recno) { return file.marks.marks.contains(recno); }

bool mark_test(DataFile& file, int64_t recno) { return marks_of(file).contains(recno); }

// Beside the file the data file's name stands for: a data file reached through a
// symbolic link has one list, whichever name it is opened by.
std::string mark_list_name(std::string_view data_name) {
  return companion_name(platform::link_target(std::string(data_name)), ".mrk");
}

std::string mark_list_to_drop(std::string_view data_name) {
  std::string name = mark_list_name(data_name);
  return platform::is_regular_file(name) ? name : std::string();
}

void open_mark_list(DataFile& file) {
  std::string name = mark_list_name(file.data_name);
  if (!platform::is_regular_file(name)) return;
  if (!platform::open_file(name, platform::OpenMode::read_write, file.mark_file) &&
      !platform::open_file(name, platform::OpenMode::read, file.mark_file))
    return;
  file.mark_name = name;
}

void read_mark_list_of(std::string_view data_name, MarkSet& marks) {
  marks = MarkSet{};
  std::string name = mark_list_name(data_name);
  if (platform::is_regular_file(name)) marks.list_name = name;
}

bool for_each_entry_of(DataFile& file, void (*each)(void* context, int64_t recno), void* context) {
  if (!has_open_list(file)) return true;
  return for_each_entry(file.mark_file, [&](int64_t recno) { each(context, recno); }) ||
         cannot_read(file.mark_name);
}

namespace {

// Makes file's mark list when it has none, and opens it. False (message shown,
// error flag set) when it cannot be made or opened. An empty list is made through
// the rewrite like any new file: never over an entry that exists, so nothing is
// ever emptied.
bool open_or_create_mark_list(DataFile& file) {
  if (has_open_list(file)) return true;
  std::string name = mark_list_name(file.data_name);
  Rewrite empty_list;
  if (!platform::file_exists(name) && !(begin_rewrite(file, name, empty_list, true) && commit_rewrite(empty_list)))
    return false;
  if (!platform::open_file(name, platform::OpenMode::read_write, file.mark_file))
    return cmdline::fail(cat("Cannot open file ", name, "...."));
  file.mark_name = name;
  mark_list_changed(file);
  return true;
}

// The pending entries after the whole old entries, in one write; a partial last
// entry is written over, and a failure cuts the list back to what it held.
bool write_pending(DataFile& file, MarkAppend& append) {
  if (append.pending.empty()) return true;
  int64_t old_size = platform::file_size(file.mark_file);
  if (old_size < 0) return cannot_write(file.mark_name);
  old_size -= old_size % mark_entry_size;
  bool is_written = platform::write_at(file.mark_file, old_size, append.pending.data(),
                                       static_cast<int64_t>(append.pending.size())) &&
                    platform::flush_file(file.mark_file);
  if (!is_written) platform::truncate_file(file.mark_file, old_size);
  mark_list_changed(file);
  return is_written || cannot_write(file.mark_name);
}

// Moves the appending into a rewrite of the list: the old entries, then those
// pending; a list not yet made is made by the rewrite's commit.
bool start_rewriting(DataFile& file, MarkAppend& append) {
  if (has_open_list(file)) {
    if (!begin_rewrite(file, file.mark_name, append.rewrite)) return false;
    if (!for_each_entry(file.mark_file, [&](int64_t recno) { add_to_marks_rewrite(append.rewrite, recno); })) {
      abandon_rewrite(append.rewrite);
      return cannot_read(file.mark_name);
    }
  } else if (!begin_rewrite(file, mark_list_name(file.data_name), append.rewrite, true)) {
    return false;
  }
  rewrite_append(append.rewrite, append.pending.data(), static_cast<int64_t>(append.pending.size()));
  append.pending.clear();
  append.is_rewriting = true;
  return true;
}

}  // namespace

bool append_mark(DataFile& file, MarkAppend& append, int64_t recno) {
  ++append.added;
  if (append.is_rewriting) {
    add_to_marks_rewrite(append.rewrite, recno);
    return true;
  }
  size_t at = append.pending.size();
  append.pending.resize(at + mark_entry_size);
  encode_mark_entry(recno, append.pending.data() + at);
  return static_cast<int64_t>(append.pending.size()) < limits.pending_entries * mark_entry_size ||
         start_rewriting(file, append);
}

namespace {

bool cannot_drop_journal(const DataFile& file) {
  return cmdline::fail(cat("Cannot delete file ", undo_journal_name(file.data_name), "...."));
}

// The pending entries written in place behind the undo journal's step: the
// list's old size is on the disk before the first entry, and the step's END
// after the last; a kill in between cuts the list back at the next USE.
bool write_pending_journaled(DataFile& file, MarkAppend& append, const MarkUndo& undo) {
  if (append.pending.empty()) return true;
  if (!undo.is_journal_on) return (drop_undo(file.data_name) || cannot_drop_journal(file)) && write_pending(file, append);
  UndoWriter writer;
  undo_prepare(writer, file.data_name, file.data_file, file.table.record_length, undo.command);
  platform::File* files[undo_roles] = {nullptr, nullptr, &file.mark_file};
  int64_t old_size = platform::file_size(file.mark_file);
  old_size -= old_size % mark_entry_size;
  bool is_kept = old_size >= 0 && undo_begin_step(writer) && undo_note_size(writer, UndoRole::marks, old_size) &&
                 undo_make_durable(writer);
  bool is_written = is_kept && write_pending(file, append);
  bool is_ended = is_written && undo_end_step(writer, append.added, files);
  if (!is_ended) {
    undo_roll_back_step(writer, files);
    mark_list_changed(file);
  }
  std::string failure = undo_failure_message(writer);
  undo_close(writer);
  if (is_ended) return true;
  return is_kept && !is_written ? false : cmdline::fail(failure);  // the list's own failure is told already
}

// A list rewritten or made new, as one change with its kept old list.
bool commit_kept_list(DataFile& file, Rewrite& rewrite, const MarkUndo& undo, int64_t count) {
  KeptChange change;
  std::string paths[undo_roles] = {"", "", has_open_list(file) ? file.mark_name : mark_list_name(file.data_name)};
  if (!begin_kept_change(change, undo.is_journal_on, file.data_name, file.table.record_length, paths)) {
    abandon_rewrite(rewrite);
    return false;
  }
  bool is_committed = commit_rewrite(rewrite);
  end_kept_change(change, is_committed, undo.command, count, file.data_file);
  return is_committed;
}

}  // namespace

bool finish_append(DataFile& file, MarkAppend& append, const MarkUndo& undo) {
  if (!append.is_rewriting && has_open_list(file)) return write_pending_journaled(file, append, undo);
  // A list made new gets its entries before it takes its name: it appears with
  // all of them or not at all.
  if (!append.is_rewriting && !start_rewriting(file, append)) return false;
  append.is_rewriting = false;
  return commit_kept_list(file, append.rewrite, undo, append.added) && open_or_create_mark_list(file);
}

bool commit_marks_rewrite(DataFile& file, Rewrite& rewrite, const MarkUndo& undo, int64_t count) {
  return commit_kept_list(file, rewrite, undo, count);
}

void abandon_append(MarkAppend& append) {
  abandon_rewrite(append.rewrite);
  append = MarkAppend{};
}

bool begin_marks_rewrite(DataFile& file, Rewrite& rewrite) { return begin_rewrite(file, file.mark_name, rewrite); }

void add_to_marks_rewrite(Rewrite& rewrite, int64_t recno) {
  uint8_t entry[mark_entry_size];
  encode_mark_entry(recno, entry);
  rewrite_append(rewrite, entry, mark_entry_size);
}

}  // namespace datafile
