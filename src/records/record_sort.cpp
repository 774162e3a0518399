// records/record_sort.cpp: keys in memory, a sort of small entries, records
// gathered window by window.
// An entry holds the key's first 8 bytes as one big-endian number and the
// record's place among the qualifying ones (its ordinal); equal prefixes compare
// the rest of the key bytes, equal keys the ordinals, which keeps equal keys in
// file order without a stable sort's extra memory.
#include "records/record_sort.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/progress.h"
#include "records/record_walk.h"

namespace records {
namespace {

constexpr int prefix_bytes = 8;
constexpr int64_t largest_sort_memory = int64_t{2} << 30;

struct Entry {
  uint64_t prefix;   // the key's first bytes, big-endian, zero-padded
  uint32_t ordinal;  // 0-based place among the qualifying records
};

uint64_t prefix_of(const uint8_t* key, int width) {
  uint64_t prefix = 0;
  for (int i = 0; i < prefix_bytes; ++i) prefix = (prefix << 8) | (i < width ? key[i] : 0);
  return prefix;
}

// The keys of the qualifying records of range, one entry each; the key bytes past
// the prefix go to rest (rest_width bytes per ordinal), the record indexes to
// indexes.
bool collect_keys(const RecordRange& range, condition::Condition& condition, const KeyList& keys,
                  std::vector<Entry>& entries,
                  std::vector<uint8_t>& rest, std::vector<int64_t>& indexes) {
  const int rest_width = std::max(0, keys.width - prefix_bytes);
  int64_t estimate = range.count * (int64_t{sizeof(Entry)} + 8 + 8 + rest_width);
  if (estimate >= largest_sort_memory) {
    fail("Too many records to sort in memory....");
    return false;
  }
  entries.reserve(range.count);
  indexes.reserve(range.count);
  rest.reserve(range.count * rest_width);
  uint8_t key[max_key_width];
  return walk_in_use(range, &condition, [&](const condition::RecordView& view) {
           encode_key(keys, view.record, key);
           entries.push_back({prefix_of(key, keys.width), static_cast<uint32_t>(indexes.size())});
           indexes.push_back(view.recno - 1);
           rest.insert(rest.end(), key + prefix_bytes, key + prefix_bytes + rest_width);
           return Step::next;
         }) == WalkEnd::finished;
}

// A record of a window: its index in the file and its place in the window.
struct WindowSlot {
  int64_t index;
  int64_t slot;
  friend bool operator<(const WindowSlot& a, const WindowSlot& b) { return a.index < b.index; }
};

// Reads the records of a window, placed in its buffer at their output slots.
// pairs are sorted by index, so the file is read forward. done_before of total
// records were gathered before this window (for the progress).
bool fill_window(const std::vector<WindowSlot>& pairs, uint8_t* window, std::vector<uint8_t>& block,
                 int64_t done_before, int64_t total) {
  const int64_t length = datafile::current.table.record_length;
  const int64_t block_records = static_cast<int64_t>(block.size()) / length;
  const int64_t records = datafile::record_count();
  int64_t block_first = 0, block_count = 0;
  for (const WindowSlot& pair : pairs) {
    int64_t index = pair.index, slot = pair.slot;
    if (index < block_first || index >= block_first + block_count) {
      platform::progress(done_before + (&pair - pairs.data()), total);
      block_first = index;
      int64_t wanted = std::min(block_records, records - index);
      int64_t got = wanted > 0 ? platform::read_at(datafile::current.data_file, index * length,
                                                   block.data(), wanted * length)
                               : -1;
      block_count = got > 0 ? got / length : 0;
      if (block_count == 0) return false;
    }
    std::memcpy(window + slot * length, block.data() + (index - block_first) * length, length);
  }
  return true;
}

}  // namespace

bool sorted_indexes(const RecordRange& range, condition::Condition& condition, const KeyList& keys,
                    std::vector<int64_t>& order) {
  std::vector<Entry> entries;
  std::vector<uint8_t> rest;
  std::vector<int64_t> indexes;
  if (!collect_keys(range, condition, keys, entries, rest, indexes)) return false;
  const size_t rest_width = static_cast<size_t>(std::max(0, keys.width - prefix_bytes));
  const uint8_t* rest_bytes = rest.data();
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (rest_width > 0) {
      int by_rest = std::memcmp(rest_bytes + a.ordinal * rest_width, rest_bytes + b.ordinal * rest_width,
                                rest_width);
      if (by_rest != 0) return by_rest < 0;
    }
    return a.ordinal < b.ordinal;
  });
  order.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = indexes[entries[i].ordinal];
  return true;
}

bool append_in_order(const std::vector<int64_t>& order, Destination& destination,
                     int64_t window_bytes, int64_t block_bytes) {
  const int64_t length = datafile::current.table.record_length;
  const int64_t window_records = std::max<int64_t>(1, window_bytes / length);
  const int64_t total = static_cast<int64_t>(order.size());
  std::vector<uint8_t> window(std::min(window_records, total) * length);
  std::vector<uint8_t> block(std::max<int64_t>(1, block_bytes / length) * length);
  std::vector<WindowSlot> pairs;
  for (int64_t first = 0; first < total; first += window_records) {
    int64_t count = std::min(window_records, total - first);
    pairs.resize(count);
    for (int64_t slot = 0; slot < count; ++slot)
      pairs[slot] = {order[first + slot], slot};
    std::sort(pairs.begin(), pairs.end());
    if (!fill_window(pairs, window.data(), block, first, total)) {
      fail(cat("Cannot read file ", datafile::current.data_name, "...."));
      return false;
    }
    datafile::rewrite_append(destination.data, window.data(), count * length);
    destination.records += count;
  }
  return true;
}

}  // namespace records
