// records/commands/structure_report_test_hooks.h: the report's rows and the record
// lengths that would fit a file, for the tests to ask without a file in use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/field_table.h"

namespace records {

// The report's rows on table for a data file of file_size bytes (structure_name
// titles it). header_row is the index of the fields' heading row, which a new
// page repeats while the fields run.
struct StructureRows {
  std::vector<std::string> rows;
  size_t header_row = 0;
  size_t fields_end = 0;  // the first row after the fields
};
StructureRows structure_rows(const datafile::FieldTable& table, std::string_view structure_name, int64_t file_size);

// Up to five record lengths from 2 to 1000 that divide size, nearest to
// record_length first (the shorter one first at equal distance).
std::vector<int> fitting_record_lengths(int64_t size, int record_length);

}  // namespace records
