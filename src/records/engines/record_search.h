// records/engines/record_search.h: finding records that qualify without handling them:
// the first ones from a place on (LOCATE, CONTINUE, the grid of BROWSE paging
// down through a FOR) and the last ones before a place (the grid paging up, read
// backwards a block at a time). Each is a call into the one record walk, so that
// a search is read and evaluated as every scan is. A long search shows its
// progress where the cursor stands, and stops when the user presses Esc.
#pragma once
#include <cstdint>

#include "condition/condition.h"
#include "records/input/conventions.h"
#include "records/engines/record_walk.h"

namespace records {

enum class SearchEnd {
  found,      // as many records as wanted
  not_found,  // fewer (maybe none): the span has no more
  stopped,    // the user pressed Esc; what was found stands
  failed,     // the condition failed or the file could not be read (message shown)
};

struct SearchResult {
  SearchEnd end = SearchEnd::not_found;
  int found = 0;            // records found, at most the number wanted
  int64_t stopped_at = 0;   // stopped: the number of the record the search had come to
};

// The first wanted records of range, in file order, that condition lets through
// and also accepts (nullptr: every record), their numbers into recnos.
SearchResult search_forward(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                            condition::Condition* also, int wanted, int64_t* recnos);

// The last wanted records of range, as search_forward would choose them from its
// end backwards, their numbers into recnos in file order. The range is read a
// block at a time from its end.
SearchResult search_backward(const WalkedFile& file, const RecordRange& range, condition::Condition* condition,
                             condition::Condition* also, int wanted, int64_t* recnos);

}  // namespace records
