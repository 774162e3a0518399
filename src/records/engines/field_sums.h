// records/engines/field_sums.h: the numeric fields SUM and TOTAL add up, and their sums.
#pragma once
#include <cstdint>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "records/input/command_input.h"

namespace records {

// One field's running sum: whole numbers (B I W L) in 64 bits, reals exactly.
struct FieldSum {
  int field = 0;  // field-table position
  char type = 0;  // the field's type and offset in the record, for the adds
  int offset = 0;
  int64_t whole = 0;
  datafile::RealSum real;
};

// The fields of table to sum among the input's FIELD selection: with a list, the
// listed ones, a text field among them refused ("Not a numeric field..( see
// NAME..."); without one, every numeric field but skipped_field (0: none). The
// count, or -1 after a refusal.
int choose_fields_to_sum(const datafile::FieldTable& table, const CommandInput& input, FieldSum sums[],
                         int skipped_field);

// Adds the field's value in record.
inline void add_field(FieldSum& sum, const uint8_t* record) {
  const uint8_t* stored = record + sum.offset;
  if (sum.type == 'R')
    datafile::add_real(sum.real, stored);
  else
    sum.whole += static_cast<int64_t>(datafile::decode_number(sum.type, stored));
}

}  // namespace records
