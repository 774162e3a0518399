// records/engines/field_sums.h: the numeric fields SUM and TOTAL add up, and their sums.
#pragma once
#include <cstdint>
#include <string>

#include "datafile/descriptor.h"
#include "datafile/field_table.h"
#include "datafile/numbers.h"
#include "records/input/command_input.h"

namespace records {

// One field's running sum, exactly: whole numbers of B I W L in 64 bits, of T U J
// Q K and Y's counts of 1/10000 in 128 (no file holds enough records to overflow
// them), the 6-byte reals and F D E as the exact sums of numbers.h.
struct FieldSum {
  int field = 0;  // field-table position
  char type = 0;  // the field's type and offset in the record, for the adds
  int offset = 0;
  int64_t whole = 0;
  datafile::RealSum real;
  datafile::Int128 wide = 0;
  datafile::FloatSum reals;
};

// A sum started again (TOTAL's next run).
void restart_sum(FieldSum& sum);

// The sum as SUM shows it: R in 12 significant digits, whole numbers and Y in
// full, F D E in the fewest digits that read back to the sum rounded to their
// format (a sum past the format's largest value: as the extended rounds it).
std::string sum_text(const FieldSum& sum);

// Stores the sum into its field's type (TOTAL); false when the type cannot hold it.
bool store_sum(const FieldSum& sum, uint8_t* bytes);

// The fields of table to sum among the input's FIELD selection: with a list, the
// listed ones, a text field among them refused ("Not a numeric field..( see
// NAME..."); without one, every numeric field but skipped_field (0: none). The
// count, or -1 after a refusal.
int choose_fields_to_sum(const datafile::FieldTable& table, const CommandInput& input, FieldSum sums[],
                         int skipped_field);

// Adds the field's value in record.
inline void add_field(FieldSum& sum, const uint8_t* record) {
  const uint8_t* stored = record + sum.offset;
  switch (sum.type) {
    case 'R': datafile::add_real(sum.real, stored); return;
    case 'B': case 'I': case 'W': case 'L': sum.whole += static_cast<int64_t>(datafile::decode_number(sum.type, stored)); return;
    case 'F': case 'D': case 'E': datafile::add_float(sum.reals, datafile::real_of(datafile::decode_value(sum.type, stored))); return;
    default: sum.wide += datafile::decode_value(sum.type, stored).whole; return;  // T U J Q K, Y's ticks
  }
}

}  // namespace records
