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
// The same chunks, runs and merge sort records a command makes itself (KeyedSort:
// FREQUENCY's counts), given back to it instead of written to a destination.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// Records of one length that a command makes itself (not a file's), sorted by
// keys of table fields laid out in them, through the same chunks and runs: in
// memory while they fit the budget, else as runs in a work file beside near_path
// (gone from the directory at once; name is what a failure to write or read it
// names), merged at the end. keys must outlive the sort.
class KeyedSort {
 public:
  KeyedSort(const KeyList& keys, int length, std::string near_path, std::string name, int64_t budget_bytes);
  ~KeyedSort();
  KeyedSort(const KeyedSort&) = delete;
  KeyedSort& operator=(const KeyedSort&) = delete;

  // One more record (length bytes). False (message shown) when a run cannot be written.
  bool add(const uint8_t* record);
  // Every record added, in key order (equal keys in the order added), to take a
  // block of whole records at a time; once. False when a run cannot be read
  // (message shown) or take says false.
  bool drain(const std::function<bool(const uint8_t* records, int64_t count)>& take);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace records
