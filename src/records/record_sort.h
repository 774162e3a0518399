// records/record_sort.h: the sort behind SORT. One pass over the scope keeps, for
// each qualifying record, its index and its encoded key, never the record; the
// keys are sorted in memory, and the records are then copied in that order from
// the file in use to the destination, a window of output at a time.
//
// Memory: 24 bytes per qualifying record, plus the key bytes beyond the first 8
// (a key of 8 bytes or less costs nothing more), plus a 64 MiB output window and
// a 1 MiB read block. A million records sort in about 20 MB. Keys of an
// estimated 2 GiB or more are refused rather than paged: that is 100 million
// records with short keys; such a file is refused rather than sorted slowly.
#pragma once
#include <cstdint>
#include <vector>

#include "condition/condition.h"
#include "records/conventions.h"
#include "records/destination.h"
#include "records/sort_keys.h"

namespace records {

// The 0-based indexes of the records of range that condition lets through, in key
// order; records with equal keys keep their order in the file (the sort is stable).
// The walk leaves the position as every walk does. False (message shown, error
// flag set) on a condition failure or when the keys would not fit in memory.
bool sorted_indexes(const RecordRange& range, condition::Condition& condition, const KeyList& keys,
                    std::vector<int64_t>& order);

constexpr int64_t sort_window_bytes = int64_t{64} << 20;
constexpr int64_t sort_block_bytes = int64_t{1} << 20;

// Appends the records of the file in use at the indexes of order, in that order,
// to the destination, window_bytes of output at a time (at least one record).
// Each window reads only the blocks (block_bytes, at least one record) of the
// file that hold its records, in file order. False (message shown, error flag
// set) when the file in use cannot be read.
bool append_in_order(const std::vector<int64_t>& order, Destination& destination,
                     int64_t window_bytes = sort_window_bytes, int64_t block_bytes = sort_block_bytes);

}  // namespace records
