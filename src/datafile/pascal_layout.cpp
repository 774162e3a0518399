// datafile/pascal_layout.cpp: the record layout rules, as fpc 3.2 applies them on
// x86-64 (the tests compile every kind of record and compare):
//   - each field starts at a multiple of min(its alignment, the limit), where the
//     limit is 1 for `packed`, else what {$PACKRECORDS n}/{$A n} or the compiler says;
//   - a record's size is rounded up to a multiple of the largest min(alignment, limit)
//     of its fields (a packed record is never padded);
//   - the alignment of a scalar is its size (Extended 16, Real48 1, strings 1); of an
//     array its element's; of a record, whatever its own packing, the largest
//     alignment its fields reach where they lie: each field counts with the smaller
//     of its alignment and that of its offset (offset 0 reaches any). So fpc puts a
//     packed record of a LongInt and a Byte at a multiple of 4 inside an aligned one,
//     but one of a Byte and a LongInt anywhere.
// Turbo Pascal's records are those of limit 1.
#include "datafile/pascal_layout.h"

#include <algorithm>

namespace datafile::pascal {

namespace {

int64_t round_up(int64_t value, int64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The alignment a field of this alignment reaches at offset: the largest power of
// two that divides the offset, up to its own.
int reached_align(int align, int64_t offset) {
  int reached = 1;
  while (reached < align && offset % (2 * reached) == 0) reached *= 2;
  return reached;
}

}  // namespace

void lay_out_record(Node& record, int limit, const std::vector<Node>& nodes) {
  int64_t end = 0;
  int padding_align = 1;  // the largest alignment the limit lets through
  int reached = 1;
  for (RecordField& field : record.fields) {
    const Node& type = nodes[field.type];
    if (type.problem >= 0) {
      record.problem = type.problem;  // the first field in order that cannot be one
      return;
    }
    int align = std::min(type.align, limit);
    field.offset = round_up(end, align);
    end = std::min(field.offset + type.size, largest_size);
    padding_align = std::max(padding_align, align);
    reached = std::max(reached, reached_align(type.align, field.offset));
  }
  record.size = round_up(end, padding_align);
  record.align = reached;
}

int64_t element_count(const Node& array) {
  // high - low + 1, counted without overflow for any 64-bit bounds.
  uint64_t span = static_cast<uint64_t>(array.high) - static_cast<uint64_t>(array.low);
  return span >= static_cast<uint64_t>(largest_size) ? largest_size : static_cast<int64_t>(span) + 1;
}

void lay_out_array(Node& array, const Node& element) {
  int64_t count = element_count(array);
  bool too_large = element.size > 0 && count > largest_size / element.size;
  array.size = too_large ? largest_size : count * element.size;
  array.align = element.align;
}

}  // namespace datafile::pascal
