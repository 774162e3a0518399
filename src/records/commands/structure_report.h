// records/commands/structure_report.h: DISPLAY STRUCTURE and LIST STRUCTURE, the structure
// of the file in use set against its bytes: each field with its place in the
// record, the record length, the file size and the record count, then what does
// not fit (bytes of the record in no field, fields that overlap, a file that is no
// whole number of records, with the record lengths that would fit it); with CHECK
// also the stored values their types cannot hold, and with MARK those records
// put in the mark list. DISPLAY pages on the terminal as LIST does; both go to the
// printer under the print toggle.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_file.h"
#include "records/commands/commands.h"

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

// Is arguments the structure form (its first word STRUCTURE, or four or more of
// its first letters)? Then rest is what follows it.
bool is_structure_form(const Arguments& arguments, Arguments& rest);

// The report on the file in use, paged on the terminal when is_paged, then CHECK
// when rest asks for it; false when the command failed.
bool structure_command(datafile::DataFile& file, const Arguments& rest, bool is_paged);

}  // namespace records
