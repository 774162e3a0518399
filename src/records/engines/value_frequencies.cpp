// records/engines/value_frequencies.cpp: the table of counts, its overflow into the
// sorts, and the order the values are given in.
// The table is open addressing over the entries' indexes, grown by doubling; an
// entry is its count, the field's bytes and the key, back to back in one arena.
// On disk, a value's record for the first sort is its field's bytes and its count
// (summed there by value); for the second, its rank (the count's bits inverted,
// big-endian, so that byte order is most frequent first) and its field's bytes.
#include "records/engines/value_frequencies.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <vector>

#include "cmdline/message.h"
#include "records/engines/record_sort.h"
#include "records/engines/record_walk.h"
#include "records/engines/sort_keys.h"
#include "records/input/conventions.h"

namespace records {
namespace {

constexpr int count_bytes = 8;

void put_big_endian(uint8_t* out, uint64_t value) {
  for (int i = count_bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<uint8_t>(value & 0xFF);
}
uint64_t get_big_endian(const uint8_t* in) {
  uint64_t value = 0;
  for (int i = 0; i < count_bytes; ++i) value = value << 8 | in[i];
  return value;
}

// A field of a work record.
void add_field(datafile::FieldTable& table, std::string_view name, char type, int size) {
  datafile::FieldDescriptor& field = table.fields[table.field_count++];
  field.name = name;
  field.type = type;
  field.size = static_cast<uint8_t>(size);
  field.offset = static_cast<uint8_t>(table.record_length);
  table.record_length = static_cast<uint16_t>(table.record_length + size);
}

// The values counted in memory.
struct Table {
  KeyList keys;
  int field_size = 0, field_offset = 0, key_width = 0;
  size_t stride = 0;            // an entry's bytes: count, field, key, 8-aligned
  std::vector<uint8_t> arena;   // the entries
  std::vector<uint64_t> hashes; // by entry
  std::vector<uint32_t> slots;  // entry index + 1; 0: empty
  int64_t size = 0, capacity = 0;

  uint8_t* entry(int64_t index) { return arena.data() + static_cast<size_t>(index) * stride; }
  const uint8_t* entry(int64_t index) const { return arena.data() + static_cast<size_t>(index) * stride; }
  const uint8_t* key_of(int64_t index) const { return entry(index) + count_bytes + field_size; }
  const uint8_t* value_of(int64_t index) const { return entry(index) + count_bytes; }
  int64_t count_of(int64_t index) const {
    int64_t count = 0;
    std::memcpy(&count, entry(index), count_bytes);
    return count;
  }
};

void start_table(Table& table, const datafile::FieldTable& fields, int field, const FrequencyLimits& limits) {
  table.keys = field_key(fields, field);
  table.field_size = fields.field(field).size;
  table.field_offset = fields.field(field).offset;
  table.key_width = table.keys.width;
  table.stride = (count_bytes + table.field_size + table.key_width + 7) / 8 * 8;
  const int64_t by_bytes = limits.table_bytes / static_cast<int64_t>(table.stride + sizeof(uint64_t) + 2 * sizeof(uint32_t));
  table.capacity = std::max<int64_t>(1, std::min(limits.values, by_bytes));
  table.slots.assign(16, 0);
}

void clear_table(Table& table) {
  table.size = 0;
  table.arena.clear();
  table.hashes.clear();
  std::fill(table.slots.begin(), table.slots.end(), 0);
}

uint64_t hash_of(const uint8_t* key, int width) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key), width));
}

void place(Table& table, int64_t index) {
  const size_t mask = table.slots.size() - 1;
  size_t slot = table.hashes[index] & mask;
  while (table.slots[slot] != 0) slot = (slot + 1) & mask;
  table.slots[slot] = static_cast<uint32_t>(index + 1);
}

// Twice the slots, every entry placed again: the slots stay at most half full.
void grow(Table& table) {
  table.slots.assign(table.slots.size() * 2, 0);
  for (int64_t i = 0; i < table.size; ++i) place(table, i);
}

// The record's value counted by by; false (nothing counted) when it is a new one
// and the table is full.
bool count_in(Table& table, const uint8_t* record, int64_t by) {
  uint8_t key[max_key_width];
  encode_key(table.keys, record, key);
  const uint64_t hash = hash_of(key, table.key_width);
  const size_t mask = table.slots.size() - 1;
  size_t slot = hash & mask;
  for (; table.slots[slot] != 0; slot = (slot + 1) & mask) {
    const int64_t index = table.slots[slot] - 1;
    if (table.hashes[index] != hash || std::memcmp(table.key_of(index), key, table.key_width) != 0) continue;
    int64_t count = table.count_of(index) + by;
    std::memcpy(table.entry(index), &count, count_bytes);
    return true;
  }
  if (table.size == table.capacity) return false;
  const int64_t index = table.size++;
  table.arena.resize(static_cast<size_t>(table.size) * table.stride);
  table.hashes.push_back(hash);
  uint8_t* entry = table.entry(index);
  std::memcpy(entry, &by, count_bytes);
  std::memcpy(entry + count_bytes, record + table.field_offset, table.field_size);
  std::memcpy(entry + count_bytes + table.field_size, key, table.key_width);
  table.slots[slot] = static_cast<uint32_t>(index + 1);
  if (static_cast<size_t>(table.size) * 2 > table.slots.size()) grow(table);
  return true;
}

// The entries most frequent first, equal counts by key.
std::vector<uint32_t> table_order(const Table& table) {
  std::vector<uint32_t> order(static_cast<size_t>(table.size));
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int64_t count_a = table.count_of(a), count_b = table.count_of(b);
    if (count_a != count_b) return count_a > count_b;
    return std::memcmp(table.key_of(a), table.key_of(b), table.key_width) < 0;
  });
  return order;
}

}  // namespace

struct ValueFrequencies::State {
  const datafile::FieldTable* fields = nullptr;
  int field = 0;
  std::string near_path, near_name;
  FrequencyLimits limits;
  Table table;
  int64_t records = 0, values = 0;
  // On disk: the values with their counts by value, then by rank.
  datafile::FieldTable by_value, by_rank;  // V (the field) + N (its count); R (its rank) + V
  KeyList value_keys, rank_keys;
  std::unique_ptr<KeyedSort> sums, ranks;

  bool spill();
  bool rank_sums();
};

// The table's values into the first sort, and the table empty again. The first
// time, the sorts are set up and the user is told.
bool ValueFrequencies::State::spill() {
  if (sums == nullptr) {
    const datafile::FieldDescriptor& value = fields->field(field);
    add_field(by_value, "V", value.type, value.size);
    add_field(by_value, "N", 'X', count_bytes);
    add_field(by_rank, "R", 'X', count_bytes);
    add_field(by_rank, "V", value.type, value.size);
    value_keys = field_key(by_value, 1);
    parse_keys(by_rank, "R,V", false, rank_keys);  // fields of its own table: never refused
    sums = std::make_unique<KeyedSort>(value_keys, by_value.record_length, near_path, near_name, limits.sort_bytes);
    ranks = std::make_unique<KeyedSort>(rank_keys, by_rank.record_length, near_path, near_name, limits.sort_bytes);
    cmdline::message(cat("More than ", std::to_string(table.capacity),
                         " distinct values: they are counted through a sort on disk...."));
  }
  uint8_t record[datafile::max_record_length];
  for (int64_t i = 0; i < table.size; ++i) {
    std::memcpy(record, table.value_of(i), table.field_size);
    int64_t count = table.count_of(i);
    std::memcpy(record + table.field_size, &count, count_bytes);
    if (!sums->add(record)) return false;
  }
  clear_table(table);
  return true;
}

// The first sort's records summed value by value, each value then into the
// second sort by its rank.
bool ValueFrequencies::State::rank_sums() {
  const int size = table.field_size;
  uint8_t current[datafile::max_record_length];  // the value being summed, as a by_value record
  int64_t sum = 0;
  bool has_current = false;
  auto put_current = [&] {
    uint8_t record[datafile::max_record_length];
    put_big_endian(record, ~static_cast<uint64_t>(sum));
    std::memcpy(record + count_bytes, current, size);
    ++values;
    return ranks->add(record);
  };
  bool is_done = sums->drain([&](const uint8_t* records, int64_t count) {
    const int length = by_value.record_length;
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* record = records + i * length;
      int64_t by = 0;
      std::memcpy(&by, record + size, count_bytes);
      if (has_current && compare_keys(value_keys, current, record) == 0) {
        sum += by;
        continue;
      }
      if (has_current && !put_current()) return false;
      std::memcpy(current, record, length);
      sum = by;
      has_current = true;
    }
    return true;
  });
  sums.reset();
  return is_done && (!has_current || put_current());
}

ValueFrequencies::ValueFrequencies(const datafile::FieldTable& table, int field, std::string near_path,
                                   std::string near_name, FrequencyLimits limits)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.fields = &table;
  state.field = field;
  state.near_path = std::move(near_path);
  state.near_name = std::move(near_name);
  state.limits = limits;
  start_table(state.table, table, field, limits);
}

ValueFrequencies::~ValueFrequencies() = default;

int64_t ValueFrequencies::records() const { return state_->records; }
int64_t ValueFrequencies::values() const { return state_->values; }
bool ValueFrequencies::is_on_disk() const { return state_->ranks != nullptr; }

bool ValueFrequencies::count(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition) {
  State& state = *state_;
  WalkEnd end = walk_in_use(file, range, &condition, [&](const condition::RecordView& view) {
    ++state.records;
    if (count_in(state.table, view.record, 1)) return Step::next;
    // Full: what it holds goes to disk, and this value starts the next table.
    if (!state.spill()) return Step::fail;
    count_in(state.table, view.record, 1);
    return Step::next;
  });
  if (end != WalkEnd::finished) return false;
  if (state.ranks == nullptr) {
    state.values = state.table.size;
    return true;
  }
  return state.spill() && state.rank_sums();
}

bool ValueFrequencies::each(const std::function<bool(const uint8_t* value, int64_t count)>& show) {
  State& state = *state_;
  if (state.ranks == nullptr) {
    for (uint32_t index : table_order(state.table))
      if (!show(state.table.value_of(index), state.table.count_of(index))) return false;
    return true;
  }
  const int length = state.by_rank.record_length;
  bool is_stopped = false;
  bool is_done = state.ranks->drain([&](const uint8_t* records, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* record = records + i * length;
      if (!show(record + count_bytes, static_cast<int64_t>(~get_big_endian(record)))) {
        is_stopped = true;
        return false;
      }
    }
    return true;
  });
  return is_done && !is_stopped;
}

}  // namespace records
