// datafile/field_table.h: the fields of one data file's records: their descriptors
// in structure order, how many there are and the record length they add up to.
// The file in use holds one; so does any other file a command reads (a transfer's
// source), and the condition and the record walk take the table they work on.
#pragma once
#include <cstdint>
#include <string_view>

#include "datafile/descriptor.h"

namespace datafile {

constexpr int max_fields = 50;
constexpr int max_record_length = 1000;

struct FieldTable {
  FieldDescriptor fields[max_fields];  // field i at fields[i - 1]
  int field_count = 0;                 // valid entries, 0..50
  uint16_t record_length = 0;          // sum of the valid entries' sizes

  // Field i (1-based).
  const FieldDescriptor& field(int i) const { return fields[i - 1]; }
  FieldDescriptor& field(int i) { return fields[i - 1]; }

  // Exact, case-sensitive. Found: true and position 1..field_count; not found:
  // false and position = field_count (0 on an empty table).
  bool find(std::string_view name, int& position) const {
    for (int i = 1; i <= field_count; ++i) {
      if (field(i).name.view() == name) {
        position = i;
        return true;
      }
    }
    position = field_count;
    return false;
  }
};

// The bytes of a structure file holding table's descriptors as they are; returns
// their count. bytes holds at least max_fields descriptors.
inline int64_t encode_structure(const FieldTable& table, uint8_t* bytes) {
  for (int i = 0; i < table.field_count; ++i) encode_descriptor(table.fields[i], bytes + i * descriptor_size);
  return int64_t{table.field_count} * descriptor_size;
}

}  // namespace datafile
