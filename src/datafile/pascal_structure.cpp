// datafile/pascal_structure.cpp: a record read from a Pascal source as a structure,
// the padding of an aligned record held by filler fields of raw bytes.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "datafile/pascal_declarations.h"
#include "datafile/pascal_syntax.h"
#include "platform/text.h"

namespace datafile {
namespace {

constexpr int largest_offset = 255;

struct Gap {
  int offset, size;
};

// The runs of bytes no field covers, in order; fields come in offset order and
// do not overlap (a Pascal record's fields never share bytes).
std::vector<Gap> gaps_of(const PascalRecord& record) {
  std::vector<Gap> gaps;
  int position = 0;
  auto gap_to = [&](int end) {
    while (position < end) {  // a run longer than a field holds is split
      int size = std::min(end - position, 255);
      gaps.push_back({position, size});
      position += size;
    }
  };
  for (const PascalField& field : record.fields) {
    gap_to(field.offset);
    position = std::max(position, field.offset + field.size);
  }
  gap_to(record.record_length);
  return gaps;
}

void add_field(FieldTable& table, std::string_view name, char type, int size, int offset) {
  FieldDescriptor& field = table.fields[table.field_count++];
  field.name = name;
  field.type = type;
  field.size = static_cast<uint8_t>(size);
  field.offset = static_cast<uint8_t>(offset);
  table.record_length = static_cast<uint16_t>(table.record_length + size);
}

}  // namespace

bool structure_of_record(const PascalRecord& record, const PascalOptions& options, FieldTable& table,
                         std::string& failure) {
  std::vector<Gap> gaps = gaps_of(record);
  std::string where = cat("Record ", record.type_name, " in line ", std::to_string(record.line), " of ",
                          options.source_name);
  size_t count = record.fields.size() + gaps.size();
  if (count > static_cast<size_t>(max_fields)) {
    failure = cat(where, " has ", std::to_string(record.fields.size()), " fields and ", std::to_string(gaps.size()),
                  " runs of padding, more than the ", std::to_string(max_fields), " fields a structure holds",
                  pascal::no_structure);
    return false;
  }
  for (const Gap& gap : gaps)
    if (gap.offset > largest_offset) {
      failure = cat(where, " has padding at offset ", std::to_string(gap.offset),
                    ", past the 255 a structure can hold", pascal::no_structure);
      return false;
    }
  std::set<std::string> taken;
  for (const PascalField& field : record.fields) taken.insert(field.name);
  table = FieldTable{};
  size_t next_gap = 0;
  int gap_number = 0;
  auto add_gaps_before = [&](int offset) {
    for (; next_gap < gaps.size() && gaps[next_gap].offset < offset; ++next_gap) {
      std::string name;
      do name = cat("GAP", std::to_string(++gap_number));
      while (taken.count(name));
      add_field(table, name, 'X', gaps[next_gap].size, gaps[next_gap].offset);
    }
  };
  for (const PascalField& field : record.fields) {
    add_gaps_before(field.offset);
    add_field(table, field.name, field.type, field.size, field.offset);
  }
  add_gaps_before(record.record_length);
  return true;
}

}  // namespace datafile
