// records/engines/record_sort.cpp: records sorted in memory chunk by chunk, runs merged.
// While the qualifying records come in key order nothing is sorted or held: the
// ones that lie back to back from the start of the range are a run where they
// are, in the file in use, and after the first skipped record the rest go to the
// run file as they come. If the order holds to the end, the output is those runs
// one after another, copied by the kernel; at the first record out of order, the
// rest is gathered into chunks (with the runs so far, when the first chunk holds
// them). An entry holds the key's first 8 bytes as one big-endian number and the
// record's place in its chunk; a chunk is ordered by a stable radix sort of the
// prefixes, then equal prefixes by the rest of the key bytes and the places,
// which keeps equal keys in file order. The merge takes equal keys from the
// earlier run first, and runs follow the file, so the whole sort is stable.
#include "records/engines/record_sort.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"
#include "records/engines/record_walk.h"

namespace records {
namespace {

constexpr int prefix_bytes = 8;
constexpr int64_t output_bytes = int64_t{1} << 20;
constexpr int64_t merge_block_bytes = int64_t{1} << 20;  // read from each run at a time
constexpr size_t prefetch_distance = 16;

struct Entry {
  uint64_t prefix;  // the key's first bytes, big-endian, zero-padded
  uint32_t place;   // 0-based place in the chunk
};

uint64_t prefix_of(const uint8_t* key, int width) {
  uint64_t prefix = 0;
  for (int i = 0; i < prefix_bytes; ++i) prefix = (prefix << 8) | (i < width ? key[i] : 0);
  return prefix;
}

// Records in file order with their keys, as many as the budget holds.
struct Chunk {
  int64_t length = 0, rest_width = 0, capacity = 0;
  std::vector<uint8_t> records, rest;
  std::vector<Entry> entries;
  std::vector<Entry> scratch;  // the radix sort's second array, as large as entries
  bool is_in_order = true;     // each entry so far comes after the one before
};

// The output of a sorted chunk or of the merge, a block at a time: to the
// destination, or to the end of the run file.
struct Sink {
  Destination* destination = nullptr;  // nullptr: the consumer, or else the run file
  std::function<bool(const uint8_t*, int64_t)> consumer;
  platform::File* run_file = nullptr;
  int64_t at = 0;  // the run file's end
  std::vector<uint8_t> block;
  int64_t used = 0;
};

struct Progress {
  int64_t done = 0, total = 0;
};

bool flush(Sink& sink) {
  if (sink.used == 0) return true;
  bool is_written = true;
  if (sink.destination != nullptr) {
    datafile::rewrite_append(sink.destination->data, sink.block.data(), sink.used);
  } else if (sink.consumer) {
    is_written = sink.consumer(sink.block.data(), sink.used);
  } else {
    is_written = platform::write_at(*sink.run_file, sink.at, sink.block.data(), sink.used);
    sink.at += sink.used;
  }
  sink.used = 0;
  return is_written;
}

bool put(Sink& sink, const uint8_t* record, int64_t length) {
  if (sink.used + length > static_cast<int64_t>(sink.block.size()) && !flush(sink)) return false;
  std::memcpy(sink.block.data() + sink.used, record, length);
  sink.used += length;
  return true;
}

// Does entry a come before entry b in the chunk's order?
bool is_before(const Chunk& chunk, const Entry& a, const Entry& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  const size_t rest_width = static_cast<size_t>(chunk.rest_width);
  if (rest_width > 0) {
    const uint8_t* rest = chunk.rest.data();
    int by_rest = std::memcmp(rest + a.place * rest_width, rest + b.place * rest_width, rest_width);
    if (by_rest != 0) return by_rest < 0;
  }
  return a.place < b.place;
}

// The entries by prefix, a byte at a time from the last (a least significant
// digit radix sort): each pass is stable, so equal prefixes keep their places'
// order. A byte that all prefixes share is passed over.
void sort_by_prefix(std::vector<Entry>& entries, std::vector<Entry>& scratch) {
  const size_t count = entries.size();
  uint32_t counts[prefix_bytes][256] = {};
  for (const Entry& entry : entries)
    for (int b = 0; b < prefix_bytes; ++b) ++counts[b][(entry.prefix >> (8 * b)) & 0xFF];
  scratch.resize(count);
  for (int b = 0; b < prefix_bytes; ++b) {
    const int shift = 8 * b;
    if (counts[b][(entries[0].prefix >> shift) & 0xFF] == count) continue;
    uint32_t next[256];
    uint32_t at = 0;
    for (int v = 0; v < 256; ++v) {
      next[v] = at;
      at += counts[b][v];
    }
    for (const Entry& entry : entries) scratch[next[(entry.prefix >> shift) & 0xFF]++] = entry;
    entries.swap(scratch);
  }
}

// Sorted by prefix, then each run of equal prefixes by the rest of the key and
// the place. A chunk whose records came in key order (a file sorted already) is
// left as it is.
void sort_chunk(Chunk& chunk) {
  if (chunk.is_in_order) return;
  std::vector<Entry>& entries = chunk.entries;
  sort_by_prefix(entries, chunk.scratch);
  if (chunk.rest_width == 0) return;  // the prefix is the whole key, and the places are in order
  for (size_t from = 0, to = 0; from < entries.size(); from = to) {
    for (to = from + 1; to < entries.size() && entries[to].prefix == entries[from].prefix;) ++to;
    if (to - from > 1)
      std::sort(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.begin() + static_cast<std::ptrdiff_t>(to),
                [&](const Entry& a, const Entry& b) { return is_before(chunk, a, b); });
  }
}

// The chunk's records in key order into the sink; the chunk is emptied. progress:
// shown as the records go out (nullptr: the walk shows its own meanwhile).
bool drain_chunk(Chunk& chunk, Sink& sink, Progress* progress) {
  sort_chunk(chunk);
  const uint8_t* records = chunk.records.data();
  const size_t count = chunk.entries.size();
  for (size_t i = 0; i < count; ++i) {
    if (progress != nullptr && i % 65536 == 0)
      platform::progress(progress->done + static_cast<int64_t>(i), progress->total);
    // Sorted, the records are taken from all over the chunk: each would wait for
    // memory unless asked for a few records ahead.
    if (i + prefetch_distance < count) __builtin_prefetch(records + chunk.entries[i + prefetch_distance].place * chunk.length);
    if (!put(sink, records + chunk.entries[i].place * chunk.length, chunk.length)) return false;
  }
  if (progress != nullptr) progress->done += static_cast<int64_t>(chunk.entries.size());
  chunk.entries.clear();
  chunk.records.clear();
  chunk.rest.clear();
  chunk.is_in_order = true;
  return flush(sink);
}

// A run: where it starts in its file and its records.
struct Run {
  int64_t at = 0, records = 0;
  platform::File* file = nullptr;  // nullptr: the run file
};

struct RunFile {
  platform::File file;
  std::vector<Run> runs;
  Sink sink;
  const datafile::DataFile* in_use = nullptr;  // the file in use, where runs in place lie
  std::string near_path;  // the run file lies in this file's directory
  std::string name;       // what a failure to write or read the run file names
};

// The file a run lies in: the file in use for a run in place, else the run file.
platform::File& file_of(const Run& run, RunFile& runs) { return run.file != nullptr ? *run.file : runs.file; }

// The run file beside near_path, gone from the directory at once.
bool open_run_file(RunFile& runs) {
  std::string name;
  if (!platform::create_temporary_beside(runs.near_path, runs.file, name)) return false;
  platform::remove_file(name);
  runs.sink.run_file = &runs.file;
  runs.sink.block.resize(output_bytes);
  return true;
}

bool fail_on(const char* what, const RunFile& runs) {
  fail(cat(what, runs.name, "...."));
  return false;
}

// The chunk, sorted, as one more run. False (message shown) when it cannot be written.
bool write_run(Chunk& chunk, RunFile& runs) {
  if (!runs.file.is_open() && !open_run_file(runs)) return fail_on("Cannot write file ", runs);
  Run run{runs.sink.at, static_cast<int64_t>(chunk.entries.size()), nullptr};
  if (!drain_chunk(chunk, runs.sink, nullptr)) return fail_on("Cannot write file ", runs);
  runs.runs.push_back(run);
  return true;
}

// One run in the merge: a block of its records and the key of the first.
struct Reader {
  platform::File* file = nullptr;
  int64_t next_at = 0, left = 0;  // in its file: what is not read yet
  std::vector<uint8_t> block;
  int64_t count = 0, taken = 0;   // records in the block, and taken from it
  std::vector<uint8_t> key;
};

bool refill(Reader& reader, int64_t length) {
  int64_t wanted = std::min<int64_t>(reader.left, static_cast<int64_t>(reader.block.size()) / length);
  int64_t got = platform::read_at(*reader.file, reader.next_at, reader.block.data(), wanted * length);
  if (got != wanted * length) return false;
  reader.next_at += got;
  reader.left -= wanted;
  reader.count = wanted;
  reader.taken = 0;
  return true;
}

// A run that could not be read: from the run file, or from the file in use (a
// run in place).
bool fail_to_read(bool is_run_file, const RunFile& runs) {
  if (is_run_file) return fail_on("Cannot read file ", runs);
  return fail(cat("Cannot read file ", runs.in_use->data_name, "...."));
}

// The runs merged into sink. False (message shown) when a run cannot be read, or
// sink refuses its records.
bool merge_runs(RunFile& runs, const KeyList& keys, int64_t length, int64_t budget, Sink& sink, Progress& progress) {
  const size_t k = runs.runs.size();
  // Larger blocks than a MiB gain nothing but fresh pages to fault in.
  const int64_t per_run =
      std::max<int64_t>(1, std::min(merge_block_bytes, budget / static_cast<int64_t>(k + 1)) / length);
  std::vector<Reader> readers(k);
  std::vector<size_t> heap;
  auto key_of = [&](Reader& reader) {
    encode_key(keys, reader.block.data() + reader.taken * length, reader.key.data());
  };
  for (size_t r = 0; r < k; ++r) {
    Reader& reader = readers[r];
    reader.file = &file_of(runs.runs[r], runs);
    reader.next_at = runs.runs[r].at;
    reader.left = runs.runs[r].records;
    reader.block.resize(std::min(per_run, reader.left) * length);
    reader.key.resize(keys.width);
    if (!refill(reader, length)) return fail_to_read(reader.file == &runs.file, runs);
    key_of(reader);
    heap.push_back(r);
  }
  // The top is the run whose record comes first: the smallest key, and of equal
  // keys the earlier run.
  auto later = [&](size_t a, size_t b) {
    int by_key = std::memcmp(readers[a].key.data(), readers[b].key.data(), keys.width);
    return by_key != 0 ? by_key > 0 : a > b;
  };
  std::make_heap(heap.begin(), heap.end(), later);
  sink.block.resize(output_bytes);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Reader& reader = readers[heap.back()];
    if (!put(sink, reader.block.data() + reader.taken * length, length)) return false;
    if (++progress.done % 65536 == 0) platform::progress(progress.done, progress.total);
    if (++reader.taken == reader.count) {
      if (reader.left == 0) {
        heap.pop_back();
        continue;
      }
      if (!refill(reader, length)) return fail_to_read(reader.file == &runs.file, runs);
    }
    key_of(reader);
    std::push_heap(heap.begin(), heap.end(), later);
  }
  return flush(sink);
}

// Where the walk stands. While the records that qualify come in key order, the
// one run they make so far is `pending`: in place, records of the file in use
// lying back to back from the range's start; streamed, records put into the run
// file after the first skipped one. From the first record out of order on,
// records are gathered into chunks.
enum class Phase { in_place, streamed, gathering };

struct Sorter {
  datafile::DataFile* file = nullptr;  // the file in use, sorted
  const KeyList* keys = nullptr;
  Destination* destination = nullptr;
  int64_t length = 0, budget = 0;
  Phase phase = Phase::in_place;
  Run pending;
  Chunk chunk;
  RunFile runs;
  // The last record taken while in order: in the walk's block, or its copy once
  // the block is done.
  const uint8_t* previous = nullptr;
  uint8_t previous_copy[datafile::max_record_length];
};

// The walk's block is read over after this: the last record taken is kept.
void keep_previous(Sorter& sorter) {
  if (sorter.previous == nullptr || sorter.previous == sorter.previous_copy) return;
  std::memcpy(sorter.previous_copy, sorter.previous, sorter.length);
  sorter.previous = sorter.previous_copy;
}

// The pending run joins the runs. False (message shown) when the run file cannot
// be written.
bool close_pending(Sorter& sorter) {
  if (sorter.phase == Phase::streamed && !flush(sorter.runs.sink)) return fail_on("Cannot write file ", sorter.runs);
  if (sorter.pending.records > 0) sorter.runs.runs.push_back(sorter.pending);
  sorter.pending = Run{};
  return true;
}

// One record and its encoded key into the chunk; a full chunk goes out as a run
// first. False (message shown) when the run cannot be written.
bool gather(Sorter& sorter, const uint8_t* record, const uint8_t* key) {
  Chunk& chunk = sorter.chunk;
  if (static_cast<int64_t>(chunk.entries.size()) == chunk.capacity && !write_run(chunk, sorter.runs))
    return false;
  chunk.entries.push_back({prefix_of(key, sorter.keys->width), static_cast<uint32_t>(chunk.entries.size())});
  chunk.records.insert(chunk.records.end(), record, record + sorter.length);
  chunk.rest.insert(chunk.rest.end(), key + prefix_bytes, key + prefix_bytes + chunk.rest_width);
  const size_t n = chunk.entries.size();
  if (chunk.is_in_order && n > 1) chunk.is_in_order = is_before(chunk, chunk.entries[n - 2], chunk.entries[n - 1]);
  return true;
}

// The runs so far read back into the chunk, which holds them: the chunks are then
// what they would have been had every record been gathered from the start, and a
// scope that fits the budget is still sorted in memory alone.
bool gather_runs(Sorter& sorter) {
  RunFile& runs = sorter.runs;
  std::vector<uint8_t> block(static_cast<size_t>(walk_block_bytes / sorter.length * sorter.length));
  uint8_t key[max_key_width];
  for (const Run& run : runs.runs) {
    platform::File& from = file_of(run, runs);
    for (int64_t done = 0; done < run.records;) {
      const int64_t wanted = std::min<int64_t>(run.records - done, static_cast<int64_t>(block.size()) / sorter.length);
      if (platform::read_at(from, run.at + done * sorter.length, block.data(), wanted * sorter.length) !=
          wanted * sorter.length)
        return fail_to_read(run.file == nullptr, sorter.runs);
      for (int64_t i = 0; i < wanted; ++i) {
        encode_key(*sorter.keys, block.data() + i * sorter.length, key);
        if (!gather(sorter, block.data() + i * sorter.length, key)) return false;
      }
      done += wanted;
    }
  }
  runs.runs.clear();
  runs.sink.at = 0;  // the run file's bytes are read: the runs start again at its start
  return true;
}

// The records from here on go into chunks as large as the budget holds; the runs
// so far too when they fit into the first.
bool start_gathering(Sorter& sorter, int64_t range_count) {
  if (!close_pending(sorter)) return false;
  sorter.phase = Phase::gathering;
  Chunk& chunk = sorter.chunk;
  chunk.length = sorter.length;
  chunk.rest_width = std::max(0, sorter.keys->width - prefix_bytes);
  const int64_t per_record = sorter.length + chunk.rest_width + 2 * static_cast<int64_t>(sizeof(Entry));
  chunk.capacity = std::max<int64_t>(2, std::min(sorter.budget / per_record, range_count));
  chunk.records.reserve(chunk.capacity * sorter.length);
  chunk.rest.reserve(chunk.capacity * chunk.rest_width);
  chunk.entries.reserve(chunk.capacity);
  chunk.scratch.reserve(chunk.capacity);
  int64_t held = 0;
  for (const Run& run : sorter.runs.runs) held += run.records;
  return held > chunk.capacity || gather_runs(sorter);
}

// The first record skipped: the pending run stays where it lies, and the records
// that follow it in order go to the run file.
bool start_streaming(Sorter& sorter) {
  if (!close_pending(sorter)) return false;
  RunFile& runs = sorter.runs;
  if (!runs.file.is_open() && !open_run_file(runs)) return fail_on("Cannot write file ", sorter.runs);
  sorter.phase = Phase::streamed;
  sorter.pending = Run{runs.sink.at, 0, nullptr};
  return true;
}

// One qualifying record, index its 0-based number in the file; range_count: the
// records of the range.
bool take(Sorter& sorter, const uint8_t* record, int64_t index, int64_t range_count) {
  if (sorter.phase != Phase::gathering) {
    // Equal keys in file order are in order: the sort is stable.
    const bool is_in_order = sorter.previous == nullptr || compare_keys(*sorter.keys, sorter.previous, record) <= 0;
    if (!is_in_order && !start_gathering(sorter, range_count)) return false;
    sorter.previous = record;
  }
  if (sorter.phase == Phase::in_place) {
    if (sorter.pending.records == 0) sorter.pending = Run{index * sorter.length, 0, &sorter.file->data_file};
    if (sorter.pending.at + sorter.pending.records * sorter.length == index * sorter.length) {
      ++sorter.pending.records;
      return true;
    }
    if (!start_streaming(sorter)) return false;
  }
  if (sorter.phase == Phase::streamed) {
    if (!put(sorter.runs.sink, record, sorter.length)) return fail_on("Cannot write file ", sorter.runs);
    ++sorter.pending.records;
    return true;
  }
  uint8_t key[max_key_width];
  encode_key(*sorter.keys, record, key);
  return gather(sorter, record, key);
}

// The runs, in key order one after another, copied into the destination.
bool copy_runs(Sorter& sorter, Progress& progress) {
  const int64_t piece = (int64_t{64} << 20) / sorter.length;  // records per copy, progress between
  int64_t out_at = 0;
  for (const Run& run : sorter.runs.runs) {
    platform::File& from = file_of(run, sorter.runs);
    for (int64_t done = 0; done < run.records;) {
      platform::progress(progress.done, progress.total);
      const int64_t bytes = std::min(piece, run.records - done) * sorter.length;
      int64_t copied = platform::copy_range(from, run.at + done * sorter.length, sorter.destination->data.file, out_at, bytes);
      if (copied < 0) return fail_on("Cannot write file ", sorter.runs);
      if (copied < bytes)  // the run file is never short: it was written whole
        return fail(cat("Cannot read file ", sorter.file->data_name, "...."));
      out_at += bytes;
      done += bytes / sorter.length;
      progress.done += bytes / sorter.length;
    }
  }
  return true;
}

}  // namespace

bool sort_records(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition,
                  const KeyList& keys, Destination& destination, int64_t budget_bytes) {
  Sorter sorter;
  sorter.file = &file;
  sorter.runs.in_use = &file;
  sorter.runs.near_path = destination.data.path;
  sorter.runs.name = destination.data_name;
  sorter.keys = &keys;
  sorter.destination = &destination;
  sorter.length = file.table.record_length;
  sorter.budget = budget_bytes;
  WalkEnd end = walk_blocks_in_use(
      file, range, &condition,
      [&](const condition::RecordView& view, uint8_t*) {
        return take(sorter, view.record, view.recno - 1, range.count) ? Step::next : Step::fail;
      },
      [&](int64_t, int64_t) {
        keep_previous(sorter);
        return true;
      });
  const bool is_in_order = sorter.phase != Phase::gathering;
  bool is_done = end == WalkEnd::finished && close_pending(sorter);
  Chunk& chunk = sorter.chunk;
  RunFile& runs = sorter.runs;
  Progress progress;
  for (const Run& run : runs.runs) progress.total += run.records;
  progress.total += static_cast<int64_t>(chunk.entries.size());
  if (is_done && is_in_order) {
    is_done = copy_runs(sorter, progress);
  } else if (is_done && runs.runs.empty()) {
    Sink sink;
    sink.destination = &destination;
    sink.block.resize(std::min(output_bytes, std::max<int64_t>(sorter.length, progress.total * sorter.length)));
    is_done = drain_chunk(chunk, sink, &progress);
  } else if (is_done) {
    is_done = chunk.entries.empty() || write_run(chunk, runs);
    chunk = Chunk{};  // the merge has the budget to itself
    Sink sink;
    sink.destination = &destination;
    is_done = is_done && merge_runs(runs, keys, sorter.length, budget_bytes, sink, progress);
  }
  platform::close_file(runs.file);
  if (is_done) destination.records += progress.total;
  return is_done;
}

// {===== records a command makes, sorted the same way

struct KeyedSort::State {
  Sorter sorter;
  int64_t added = 0;
};

KeyedSort::KeyedSort(const KeyList& keys, int length, std::string near_path, std::string name, int64_t budget_bytes)
    : state_(std::make_unique<State>()) {
  Sorter& sorter = state_->sorter;
  sorter.keys = &keys;
  sorter.length = length;
  sorter.budget = budget_bytes;
  sorter.runs.near_path = std::move(near_path);
  sorter.runs.name = std::move(name);
  // Nothing is in place or in order here: every record goes into the chunks.
  start_gathering(sorter, std::numeric_limits<int64_t>::max());
}

KeyedSort::~KeyedSort() { platform::close_file(state_->sorter.runs.file); }

bool KeyedSort::add(const uint8_t* record) {
  uint8_t key[max_key_width];
  encode_key(*state_->sorter.keys, record, key);
  ++state_->added;
  return gather(state_->sorter, record, key);
}

bool KeyedSort::drain(const std::function<bool(const uint8_t* records, int64_t count)>& take) {
  Sorter& sorter = state_->sorter;
  const int64_t length = sorter.length;
  Progress progress;
  progress.total = state_->added;
  Sink sink;
  sink.consumer = [&](const uint8_t* bytes, int64_t count) { return take(bytes, count / length); };
  bool is_done = true;
  if (sorter.runs.runs.empty()) {
    sink.block.resize(std::min(output_bytes, std::max<int64_t>(length, progress.total * length)));
    is_done = drain_chunk(sorter.chunk, sink, &progress);
  } else {
    is_done = sorter.chunk.entries.empty() || write_run(sorter.chunk, sorter.runs);
    sorter.chunk = Chunk{};  // the merge has the budget to itself
    is_done = is_done && merge_runs(sorter.runs, *sorter.keys, length, sorter.budget, sink, progress);
  }
  platform::close_file(sorter.runs.file);
  return is_done;
}

}  // namespace records
