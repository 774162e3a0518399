// records/commands/total_command.cpp: TOTAL ON key TO name [FIELD list] [scope] [FOR c]:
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

#include "cmdline/message.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/destination.h"
#include "records/engines/field_sums.h"
#include "datafile/numbers.h"
#include "records/engines/record_walk.h"
#include "records/engines/sort_keys.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

using Sum = FieldSum;

// The run being totalled: its first record, its key and the sums so far.
struct Run {
  bool is_open = false;
  uint8_t record[datafile::max_record_length];
  uint8_t key[max_key_width];
  Sum sums[datafile::max_fields];
  int sum_count = 0;
};

// The fields to sum: the listed ones, which must be numeric, or without a list
// every numeric field but the key, whose total would not be the run's key.
bool choose_sums(datafile::DataFile& file, const CommandInput& input, int key_field, Run& totals) {
  totals.sum_count = choose_fields_to_sum(file.table, input, totals.sums, key_field);
  if (totals.sum_count >= 0) return true;
  totals.sum_count = 0;
  return false;
}

void add_record(Run& totals, const uint8_t* record) {
  for (int s = 0; s < totals.sum_count; ++s) add_field(totals.sums[s], record);
}

void open_run(datafile::DataFile& file, Run& totals, const uint8_t* record, const uint8_t* key, int key_width) {
  std::memcpy(totals.record, record, file.table.record_length);
  std::memcpy(totals.key, key, key_width);
  for (int s = 0; s < totals.sum_count; ++s) restart_sum(totals.sums[s]);
  totals.is_open = true;
  add_record(totals, record);
}

// Writes the run's record with its totals; false (message shown) when one does
// not fit its field.
bool close_run(datafile::DataFile& file, Run& totals, Destination& destination) {
  if (!totals.is_open) return true;
  for (int s = 0; s < totals.sum_count; ++s) {
    const Sum& sum = totals.sums[s];
    const datafile::FieldDescriptor& field = file.table.field(sum.field);
    if (!store_sum(sum, totals.record + field.offset)) {
      fail(cat("Numeric overflow in field ", field.name.view(), "...."));
      return false;
    }
  }
  append_record(destination, totals.record, file.table.record_length);
  totals.is_open = false;
  return true;
}

// Walks the range and writes one record per run; false on a failure.
bool write_runs(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition, const KeyList& keys, Run& totals,
                Destination& destination) {
  uint8_t key[max_key_width];
  totals.is_open = false;
  WalkEnd end = walk_in_use(file, range, &condition, [&](const condition::RecordView& view) {
    encode_key(keys, view.record, key);
    if (totals.is_open && std::memcmp(key, totals.key, keys.width) == 0) {
      add_record(totals, view.record);
      return Step::next;
    }
    if (!close_run(file, totals, destination)) return Step::fail;
    open_run(file, totals, view.record, key, keys.width);
    return Step::next;
  });
  return end == WalkEnd::finished && close_run(file, totals, destination);
}

}  // namespace

void total_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  Str typed, key_text;
  CommandInput input;
  if (!cut_keyed_clauses(file, arguments, scope_clause | field_clause | for_clause, typed, key_text, input)) return;
  KeyList keys;
  if (!parse_keys(file.table, key_text, false, keys)) return;
  if (keys.count > 1) {
    fail(cat("Sintax error..( see ", key_text, "..."));
    return;
  }
  Run totals;
  if (!select_fields(file.table, input) || !choose_sums(file, input, keys.keys[0].field, totals)) return;
  if (!scope_range(file, input) || !prepare_condition(file.table, input)) return;
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = 0;
  if (!structure_in_use_bytes(file, structure, structure_size)) return;
  write_destination(file, typed, structure, structure_size, "totalled", [&](Destination& destination) {
    return write_runs(file, input.range, input.condition, keys, totals, destination);
  });
}

}  // namespace records
