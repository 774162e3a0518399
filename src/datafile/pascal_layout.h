// datafile/pascal_layout.h: where a record puts its fields and how much room an
// array takes, as Turbo Pascal, Free Pascal and Delphi lay them out.
#pragma once
#include <cstdint>
#include <vector>

#include "datafile/pascal_syntax.h"

namespace datafile::pascal {

// Sizes are cut to this: no structure holds so much, and sums of them cannot overflow.
constexpr int64_t largest_size = int64_t{1} << 40;

// Places the fields of record (their types are nodes of `nodes`) under an alignment
// limit (1: packed) and sets its size and alignment; a field whose type has a problem
// gives the record that problem instead.
void lay_out_record(Node& record, int limit, const std::vector<Node>& nodes);
// Sets the size and alignment of an array of element (its bounds already set).
void lay_out_array(Node& array, const Node& element);
// The number of elements of an array, at most largest_size.
int64_t element_count(const Node& array);

}  // namespace datafile::pascal
