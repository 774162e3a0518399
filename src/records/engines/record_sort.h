// records/engines/record_sort.h: the sort behind SORT. One pass over the scope copies each
// qualifying record into memory with its encoded key; records sorted there go
// straight to the destination. When they outgrow the memory budget, each full
// chunk is sorted and written as a run to a temporary file beside the
// destination, and the runs are merged into the destination at the end.
//
// Memory: the budget, whatever the size of the file; within it, a record costs its
// own bytes, 32 more (its entry, twice for the sort), and the key bytes beyond the
// first 8 (a key of 8 bytes or less costs nothing more). Records that come in key
// order cost nothing. The run file is removed from its directory as soon as
// it is made: its space goes back when the command ends, however it ends.
#pragma once
#include <cstdint>

#include "condition/condition.h"
#include "records/input/conventions.h"
#include "records/engines/destination.h"
#include "records/engines/sort_keys.h"

namespace records {

constexpr int64_t sort_budget_bytes = int64_t{256} << 20;

// Appends the records of range of file (the file in use) that condition lets
// through to the destination, in key order; records with equal keys keep their
// order in the file (the sort is stable). The walk leaves the position as every walk does. False (message shown,
// error flag set) on a condition failure, or when the file in use cannot be read
// or the run file cannot be written or read.
bool sort_records(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition,
                  const KeyList& keys, Destination& destination, int64_t budget_bytes = sort_budget_bytes);

}  // namespace records
