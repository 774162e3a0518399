// datafile/marks.cpp: the mark list: entries, the cached set of the file in use,
// opening, making, appending and rewriting.
#include "datafile/marks.h"

#include <algorithm>

#include "cmdline/message.h"
#include "datafile/current.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"

namespace datafile {


int64_t decode_mark_entry(const uint8_t* bytes) {
  return static_cast<uint32_t>(get_i32(bytes));
}

void encode_mark_entry(int64_t recno, uint8_t* bytes) {
  put_i32(bytes, static_cast<int32_t>(static_cast<uint32_t>(recno)));
}

const std::pair<int64_t, int64_t>* MarkSet::find(int64_t recno) const {
  auto found = std::lower_bound(entries.begin(), entries.end(), recno,
                                [](const std::pair<int64_t, int64_t>& entry, int64_t r) { return entry.first < r; });
  if (found == entries.end() || found->first != recno) return nullptr;
  return &*found;
}

namespace {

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

void read_mark_set(platform::File& file, MarkSet& marks) {
  marks.entries.clear();
  if (!file.is_open()) return;
  int64_t place = 0;
  for_each_entry(file, [&](int64_t recno) { marks.entries.emplace_back(recno, ++place); });
  // Sorted by number, then place: the first of equal numbers is the first entry.
  std::sort(marks.entries.begin(), marks.entries.end());
  auto same_number = [](const auto& a, const auto& b) { return a.first == b.first; };
  marks.entries.erase(std::unique(marks.entries.begin(), marks.entries.end(), same_number), marks.entries.end());
}

namespace {

// The mark list read once and kept while it stays as it was: the "*" of a
// condition asks for every record, and a read of the whole list per record would
// make a listing of a million records with many marks quadratic.
struct MarkCache {
  bool is_valid = false;
  int descriptor = -1;            // the handle the entries were read through
  platform::FileStamp stamp;      // the list's state when they were read
  MarkSet marks;
};
MarkCache mark_cache;

}  // namespace

void mark_list_changed() { mark_cache.is_valid = false; }

void refresh_mark_list() {
  if (current.mark_name.empty() || !current.mark_file.is_open()) {
    mark_cache.is_valid = false;
    mark_cache.marks.entries.clear();
    return;
  }
  // Every entry written before this is seen: any write changes the list's size
  // or time of change, and kova's own writers also say so.
  platform::FileStamp stamp;
  bool is_unchanged = platform::file_stamp(current.mark_file, stamp) && mark_cache.is_valid &&
                      mark_cache.descriptor == current.mark_file.descriptor && mark_cache.stamp == stamp;
  if (is_unchanged) return;
  read_mark_set(current.mark_file, mark_cache.marks);
  mark_cache.descriptor = current.mark_file.descriptor;
  mark_cache.stamp = stamp;
  mark_cache.is_valid = true;
}

const MarkSet& marks_in_use() {
  refresh_mark_list();
  return mark_cache.marks;
}

bool is_in_mark_list(int64_t recno) { return mark_cache.marks.contains(recno); }

bool mark_test(int64_t recno) { return marks_in_use().contains(recno); }

std::string mark_list_name(std::string_view data_name) { return companion_name(data_name, ".mrk"); }

std::string mark_list_to_drop(std::string_view data_name) {
  std::string name = mark_list_name(data_name);
  return platform::is_regular_file(name) ? name : std::string();
}

void open_mark_list(std::string_view data_name) {
  std::string name = mark_list_name(data_name);
  if (!platform::is_regular_file(name)) return;
  if (!platform::open_file(name, platform::OpenMode::read_write, current.mark_file) &&
      !platform::open_file(name, platform::OpenMode::read, current.mark_file))
    return;
  current.mark_name = name;
}

void read_mark_list_of(std::string_view data_name, MarkSet& marks) {
  marks.entries.clear();
  std::string name = mark_list_name(data_name);
  platform::File file;
  if (!platform::is_regular_file(name) || !platform::open_file(name, platform::OpenMode::read, file)) return;
  read_mark_set(file, marks);
  platform::close_file(file);
}

namespace {

bool cannot_write(std::string_view name) { return cmdline::fail(cat("Cannot write file ", name, "....")); }

std::vector<uint8_t> entry_bytes(const std::vector<int64_t>& recnos) {
  std::vector<uint8_t> bytes(recnos.size() * mark_entry_size);
  for (size_t i = 0; i < recnos.size(); ++i) encode_mark_entry(recnos[i], bytes.data() + i * mark_entry_size);
  return bytes;
}

Rewrite mark_rewrite;  // a 64 KiB buffer: kept off the stack

}  // namespace

bool for_each_entry_in_use(void (*each)(void* context, int64_t recno), void* context) {
  if (current.mark_name.empty() || !current.mark_file.is_open()) return true;
  return for_each_entry(current.mark_file, [&](int64_t recno) { each(context, recno); }) ||
         cmdline::fail(cat("Cannot read file ", current.mark_name, "...."));
}

bool mark_entries_in_use(std::vector<int64_t>& entries) {
  entries.clear();
  return for_each_mark_entry([&](int64_t recno) { entries.push_back(recno); });
}

// An empty list is made through the rewrite like any new file: never over an
// entry that exists, so nothing is ever emptied.
bool open_or_create_mark_list() {
  if (!current.mark_name.empty() && current.mark_file.is_open()) return true;
  std::string name = mark_list_name(current.data_name);
  if (!platform::file_exists(name) &&
      !(begin_rewrite(name, mark_rewrite, true) && commit_rewrite(mark_rewrite)))
    return false;
  if (!platform::open_file(name, platform::OpenMode::read_write, current.mark_file))
    return cmdline::fail(cat("Cannot open file ", name, "...."));
  current.mark_name = name;
  mark_list_changed();
  return true;
}

bool append_marks(const std::vector<int64_t>& recnos) {
  if (recnos.empty()) return true;
  int64_t old_size = platform::file_size(current.mark_file);
  if (old_size < 0) return cannot_write(current.mark_name);
  old_size -= old_size % mark_entry_size;  // a partial last entry is written over
  std::vector<uint8_t> bytes = entry_bytes(recnos);
  bool is_written = platform::write_at(current.mark_file, old_size, bytes.data(), static_cast<int64_t>(bytes.size())) &&
                    platform::flush_file(current.mark_file);
  if (!is_written) platform::truncate_file(current.mark_file, old_size);
  mark_list_changed();
  return is_written || cannot_write(current.mark_name);
}

bool rewrite_marks(const std::vector<int64_t>& entries) {
  if (!begin_rewrite(current.mark_name, mark_rewrite)) return false;
  std::vector<uint8_t> bytes = entry_bytes(entries);
  rewrite_append(mark_rewrite, bytes.data(), static_cast<int64_t>(bytes.size()));
  return commit_rewrite(mark_rewrite);
}

}  // namespace datafile
