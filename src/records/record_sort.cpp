// records/record_sort.cpp: records sorted in memory chunk by chunk, runs merged.
// An entry holds the key's first 8 bytes as one big-endian number and the
// record's place in its chunk; equal prefixes compare the rest of the key bytes,
// equal keys the places, which keeps equal keys in file order without a stable
// sort's extra memory. The merge takes equal keys from the earlier run first, and
// runs follow the file, so the whole sort is stable.
#include "records/record_sort.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"
#include "records/record_walk.h"

namespace records {
namespace {

constexpr int prefix_bytes = 8;
constexpr int64_t output_bytes = int64_t{1} << 20;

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
  bool is_in_order = true;  // each entry so far comes after the one before
};

// The output of a sorted chunk or of the merge, a block at a time: to the
// destination, or to the end of the run file.
struct Sink {
  Destination* destination = nullptr;  // nullptr: the run file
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

// A chunk whose records came in key order (a file sorted already) is left as it is.
void sort_chunk(Chunk& chunk) {
  if (chunk.is_in_order) return;
  std::sort(chunk.entries.begin(), chunk.entries.end(),
            [&](const Entry& a, const Entry& b) { return is_before(chunk, a, b); });
}

// The chunk's records in key order into the sink; the chunk is emptied. progress:
// shown as the records go out (nullptr: the walk shows its own meanwhile).
bool drain_chunk(Chunk& chunk, Sink& sink, Progress* progress) {
  sort_chunk(chunk);
  for (size_t i = 0; i < chunk.entries.size(); ++i) {
    if (progress != nullptr && i % 65536 == 0)
      platform::progress(progress->done + static_cast<int64_t>(i), progress->total);
    if (!put(sink, chunk.records.data() + chunk.entries[i].place * chunk.length, chunk.length)) return false;
  }
  if (progress != nullptr) progress->done += static_cast<int64_t>(chunk.entries.size());
  chunk.entries.clear();
  chunk.records.clear();
  chunk.rest.clear();
  chunk.is_in_order = true;
  return flush(sink);
}

// The runs written so far: where each starts in the run file and its records.
struct Run {
  int64_t at = 0, records = 0;
};

struct RunFile {
  platform::File file;
  std::vector<Run> runs;
  Sink sink;
};

// The run file beside the destination, gone from the directory at once.
bool open_run_file(RunFile& runs, Destination& destination) {
  std::string name;
  if (!platform::create_temporary_beside(destination.data.path, runs.file, name)) return false;
  platform::remove_file(name);
  runs.sink.run_file = &runs.file;
  runs.sink.block.resize(output_bytes);
  return true;
}

bool fail_on(const char* what, const Destination& destination) {
  fail(cat(what, destination.data_name, "...."));
  return false;
}

// The chunk, sorted, as one more run. False (message shown) when it cannot be written.
bool write_run(Chunk& chunk, RunFile& runs, Destination& destination) {
  if (!runs.file.is_open() && !open_run_file(runs, destination)) return fail_on("Cannot write file ", destination);
  Run run{runs.sink.at, static_cast<int64_t>(chunk.entries.size())};
  if (!drain_chunk(chunk, runs.sink, nullptr)) return fail_on("Cannot write file ", destination);
  runs.runs.push_back(run);
  return true;
}

// One run in the merge: a block of its records and the key of the first.
struct Reader {
  int64_t next_at = 0, left = 0;  // in the run file: what is not read yet
  std::vector<uint8_t> block;
  int64_t count = 0, taken = 0;   // records in the block, and taken from it
  std::vector<uint8_t> key;
};

bool refill(Reader& reader, platform::File& file, int64_t length) {
  int64_t wanted = std::min<int64_t>(reader.left, static_cast<int64_t>(reader.block.size()) / length);
  int64_t got = platform::read_at(file, reader.next_at, reader.block.data(), wanted * length);
  if (got != wanted * length) return false;
  reader.next_at += got;
  reader.left -= wanted;
  reader.count = wanted;
  reader.taken = 0;
  return true;
}

// The runs merged into the destination. False (message shown) when the run file
// cannot be read.
bool merge_runs(RunFile& runs, const KeyList& keys, int64_t length, int64_t budget, Destination& destination,
                Progress& progress) {
  const size_t k = runs.runs.size();
  const int64_t per_run = std::max<int64_t>(1, budget / static_cast<int64_t>(k + 1) / length);
  std::vector<Reader> readers(k);
  std::vector<size_t> heap;
  auto key_of = [&](Reader& reader) {
    encode_key(keys, reader.block.data() + reader.taken * length, reader.key.data());
  };
  for (size_t r = 0; r < k; ++r) {
    Reader& reader = readers[r];
    reader.next_at = runs.runs[r].at;
    reader.left = runs.runs[r].records;
    reader.block.resize(std::min(per_run, reader.left) * length);
    reader.key.resize(keys.width);
    if (!refill(reader, runs.file, length)) return fail_on("Cannot read file ", destination);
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
  Sink sink;
  sink.destination = &destination;
  sink.block.resize(output_bytes);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Reader& reader = readers[heap.back()];
    put(sink, reader.block.data() + reader.taken * length, length);
    if (++progress.done % 65536 == 0) platform::progress(progress.done, progress.total);
    if (++reader.taken == reader.count) {
      if (reader.left == 0) {
        heap.pop_back();
        continue;
      }
      if (!refill(reader, runs.file, length)) return fail_on("Cannot read file ", destination);
    }
    key_of(reader);
    std::push_heap(heap.begin(), heap.end(), later);
  }
  return flush(sink);
}

}  // namespace

bool sort_records(const RecordRange& range, condition::Condition& condition, const KeyList& keys,
                  Destination& destination, int64_t budget_bytes) {
  const int64_t length = datafile::current.table.record_length;
  Chunk chunk;
  chunk.length = length;
  chunk.rest_width = std::max(0, keys.width - prefix_bytes);
  const int64_t per_record = length + chunk.rest_width + static_cast<int64_t>(sizeof(Entry));
  chunk.capacity = std::max<int64_t>(2, std::min(budget_bytes / per_record, range.count));
  chunk.records.reserve(chunk.capacity * length);
  chunk.rest.reserve(chunk.capacity * chunk.rest_width);
  chunk.entries.reserve(chunk.capacity);
  RunFile runs;
  uint8_t key[max_key_width];
  WalkEnd end = walk_in_use(range, &condition, [&](const condition::RecordView& view) {
    if (static_cast<int64_t>(chunk.entries.size()) == chunk.capacity && !write_run(chunk, runs, destination))
      return Step::fail;
    encode_key(keys, view.record, key);
    chunk.entries.push_back({prefix_of(key, keys.width), static_cast<uint32_t>(chunk.entries.size())});
    chunk.records.insert(chunk.records.end(), view.record, view.record + length);
    chunk.rest.insert(chunk.rest.end(), key + prefix_bytes, key + prefix_bytes + chunk.rest_width);
    const size_t n = chunk.entries.size();
    if (chunk.is_in_order && n > 1) chunk.is_in_order = is_before(chunk, chunk.entries[n - 2], chunk.entries[n - 1]);
    return Step::next;
  });
  bool is_done = end == WalkEnd::finished;
  Progress progress;
  for (const Run& run : runs.runs) progress.total += run.records;
  progress.total += static_cast<int64_t>(chunk.entries.size());
  if (is_done && runs.runs.empty()) {
    Sink sink;
    sink.destination = &destination;
    sink.block.resize(std::min(output_bytes, std::max<int64_t>(length, progress.total * length)));
    is_done = drain_chunk(chunk, sink, &progress);
  } else if (is_done) {
    is_done = chunk.entries.empty() || write_run(chunk, runs, destination);
    chunk = Chunk{};  // the merge has the budget to itself
    is_done = is_done && merge_runs(runs, keys, length, budget_bytes, destination, progress);
  }
  platform::close_file(runs.file);
  if (is_done) destination.records += progress.total;
  return is_done;
}

}  // namespace records
