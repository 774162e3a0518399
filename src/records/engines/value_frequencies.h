// records/engines/value_frequencies.h: how often each distinct value of one field
// occurs among the records of a walk, in one pass, and the values then given most
// frequent first (equal counts by value, as SORT orders them).
//
// Two values are one when their encoded keys (records/engines/sort_keys.h) are
// equal, as SORT sees them; the bytes of the first record with the value stand
// for it. The values are counted in a table in memory: a value costs its key, its
// field's bytes and a count. When the table is full (more values than its limit,
// or than its bytes hold), the command is told so once, the table's values go
// as records into a sort on disk (record_sort.h's KeyedSort) and the table starts
// again empty; at the end the sorted records are summed value by value and sorted
// again by count. Memory stays within the table's and the two sorts' budgets
// whatever the file holds.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "condition/condition.h"
#include "datafile/data_file.h"
#include "records/input/command_input.h"

namespace records {

struct FrequencyLimits {
  int64_t values = 1000000;                  // distinct values the table holds
  int64_t table_bytes = int64_t{64} << 20;   // and the bytes it may take for them
  int64_t sort_bytes = int64_t{64} << 20;    // each sort's budget
};

class ValueFrequencies {
 public:
  // field: its field-table position in table (the file's, which outlives this).
  // near_path, near_name: where the sorts' work files lie, and what their
  // failures name.
  ValueFrequencies(const datafile::FieldTable& table, int field, std::string near_path, std::string near_name,
                   FrequencyLimits limits = {});
  ~ValueFrequencies();
  ValueFrequencies(const ValueFrequencies&) = delete;
  ValueFrequencies& operator=(const ValueFrequencies&) = delete;

  // The walk of range of file (the file in use) with condition, every qualifying
  // record's value counted; the position is placed as every walk places it. False
  // (message shown, error flag set) when the walk fails or a work file cannot be
  // written or read.
  bool count(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition);

  int64_t records() const;  // counted
  int64_t values() const;   // distinct
  bool is_on_disk() const;  // the table overflowed

  // Each value once, most frequent first, equal counts in value order: show gets
  // the field's stored bytes (its size) and the count; false from it stops. False
  // when show stopped, or (message shown) a work file could not be read.
  bool each(const std::function<bool(const uint8_t* value, int64_t count)>& show);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace records
