// records/total_command.cpp: TOTAL ON key TO name [FIELD list] [scope] [FOR c]:
// one record per run of qualifying records with equal keys, in the file's order,
// into a new data file with the structure of the file in use. The summed fields
// hold the run's totals; every other field comes from the run's first record.
// Every total is exact: whole numbers in 64 bits, reals in a sum that holds them
// all (real_sum.h), stored as the nearest 6-byte real; a run of one record keeps
// its values byte for byte.
// A total that its field cannot hold stops the command before anything is put in
// place: the destination is only replaced when every total fitted.
#include <cstring>
#include <string>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "records/commands.h"
#include "records/conventions.h"
#include "records/destination.h"
#include "records/field_sums.h"
#include "records/real_sum.h"
#include "records/record_walk.h"
#include "records/sort_keys.h"
#include "records/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

Destination destination;  // two 64 KiB rewrite buffers: kept off the stack

using Sum = FieldSum;

// The run being totalled: its first record, its key and the sums so far.
struct Run {
  bool is_open = false;
  uint8_t record[datafile::max_record_length];
  uint8_t key[max_key_width];
  Sum sums[datafile::max_fields];
  int sum_count = 0;
};

Run run;

// The fields to sum: the listed ones, which must be numeric, or without a list
// every numeric field but the key, whose total would not be the run's key.
bool choose_sums(int key_field) {
  run.sum_count = choose_fields_to_sum(run.sums, key_field);
  if (run.sum_count >= 0) return true;
  run.sum_count = 0;
  return false;
}

void add_record(const uint8_t* record) {
  for (int s = 0; s < run.sum_count; ++s) add_field(run.sums[s], record);
}

void open_run(const uint8_t* record, const uint8_t* key, int key_width) {
  std::memcpy(run.record, record, datafile::current.table.record_length);
  std::memcpy(run.key, key, key_width);
  for (int s = 0; s < run.sum_count; ++s) run.sums[s].whole = 0, run.sums[s].real = RealSum{};
  run.is_open = true;
  add_record(record);
}

// Writes the run's record with its totals; false (message shown) when one does
// not fit its field.
bool close_run() {
  if (!run.is_open) return true;
  for (int s = 0; s < run.sum_count; ++s) {
    const Sum& sum = run.sums[s];
    const datafile::FieldDescriptor& field = datafile::field(sum.field);
    double total = field.type == 'R' ? real_sum_value(sum.real) : static_cast<double>(sum.whole);
    if (!datafile::encode_number(field.type, total, run.record + field.offset)) {
      fail(cat("Numeric overflow in field ", field.name.view(), "...."));
      return false;
    }
  }
  append_record(destination, run.record, datafile::current.table.record_length);
  run.is_open = false;
  return true;
}

// Walks the range and writes one record per run; false on a failure.
bool write_runs(const RecordRange& range, condition::Condition& condition, const KeyList& keys) {
  uint8_t key[max_key_width];
  run.is_open = false;
  WalkEnd end = walk_in_use(range, &condition, [&](const condition::RecordView& view) {
    encode_key(keys, view.record, key);
    if (run.is_open && std::memcmp(key, run.key, keys.width) == 0) {
      add_record(view.record);
      return Step::next;
    }
    if (!close_run()) return Step::fail;
    open_run(view.record, key, keys.width);
    return Step::next;
  });
  return end == WalkEnd::finished && close_run();
}

}  // namespace

void total_command() {
  if (!require_file_in_use()) return;
  Str typed, key_text;
  cut_word_clause("TO", typed);
  cut_word_clause("ON", key_text);
  if (!extract_clauses(scope_clause | field_clause | for_clause)) return;
  KeyList keys;
  RecordRange range;
  if (!parse_keys(key_text, false, keys)) return;
  if (keys.count > 1) {
    fail(cat("Sintax error..( see ", key_text, "..."));
    return;
  }
  if (!field_list_selection() || !choose_sums(keys.keys[0].field)) return;
  condition::Condition condition;
  if (!scope_range(range) || !prepare_condition(condition)) return;
  int64_t before = datafile::data_position();
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = 0;
  if (!structure_in_use_bytes(structure, structure_size) || !begin_destination(typed, structure, structure_size, destination)) return;
  bool is_done = write_runs(range, condition, keys) && commit_destination(destination);
  if (!is_done) {
    abandon_destination(destination);
    datafile::set_data_position(before);  // a failed command leaves the position as it was
  }
  screen::position_refresh();
  if (is_done) cmdline::message(cat(std::to_string(destination.records), " records totalled...."));
}

}  // namespace records
