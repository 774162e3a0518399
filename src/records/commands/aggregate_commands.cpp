// records/commands/aggregate_commands.cpp: COUNT and SUM over a scope and a FOR condition.
// Every field is summed exactly as TOTAL sums it (field_sums.h): a sum of
// 64-bit whole numbers past 64 bits is shown in full; a 6-byte real total is
// shown in 12 significant digits, an F D E total in its format's fewest digits.
#include <cstdint>
#include <string>
#include <vector>

#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/field_sums.h"
#include "records/engines/list_layout.h"
#include "datafile/numbers.h"
#include "records/engines/record_walk.h"
#include "screen/panel.h"

namespace records {
namespace {

constexpr int total_name_width = 15;

// Calls add(record) for every qualifying record of the range; false when the walk
// failed.
template <typename Add>
bool walk_qualifying(datafile::DataFile& file, const RecordRange& range, condition::Condition& condition, Add add) {
  WalkEnd end = walk_in_use(file, range, &condition, [&](const condition::RecordView& view) {
    add(view.record);
    return Step::next;
  });
  screen::position_refresh(file);
  return end == WalkEnd::finished;
}

using Total = FieldSum;

// The numeric fields to total: the listed ones, or all numeric fields.
int totals_of_selection(datafile::DataFile& file, const CommandInput& input, Total totals[]) {
  int count = choose_fields_to_sum(file.table, input, totals, 0);
  if (count == 0) fail("No numeric field to sum....");
  return count;
}

std::string total_row(datafile::DataFile& file, const Total& total) {
  const datafile::FieldDescriptor& field = file.table.field(total.field);
  std::string row(field.name.view());
  if (row.size() < total_name_width) row.append(total_name_width - row.size(), ' ');
  std::string value = sum_text(total);
  if (value.size() < 20) row.append(20 - value.size(), ' ');
  return row + value;
}

}  // namespace

void count_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  CommandInput input;
  if (!require_file_in_use(file) || !build_input(file, arguments, scope_clause | for_clause, input))
    return;
  RecordRange& range = input.range;
  int64_t counted = 0;
  if (input.clauses.for_text.empty() && range.count > 0) {
    // Every record of the range counts: only the last one is read, which leaves
    // the position as a walk over all of them would.
    counted = range.count - 1;
    range = {range.first + range.count - 1, 1};
  }
  if (walk_qualifying(file, range, input.condition, [&](const uint8_t*) { ++counted; }))
    write_row(std::to_string(counted) + " records.");
}

void sum_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  CommandInput input;
  if (!require_file_in_use(file) ||
      !build_input(file, arguments, scope_clause | field_clause | for_clause, input))
    return;
  Total totals[datafile::max_fields];
  int count = totals_of_selection(file, input, totals);
  if (count <= 0) return;
  // The real fields' sums as SUM adds them, one tally per total (2 KiB each: off
  // the stack).
  std::vector<datafile::RealTally> real_tallies(count);
  bool is_walked = walk_qualifying(file, input.range, input.condition, [&](const uint8_t* record) {
    for (int t = 0; t < count; ++t) {
      if (totals[t].type == 'R')
        datafile::add_real(real_tallies[t], record + totals[t].offset);
      else
        add_field(totals[t], record);
    }
  });
  if (!is_walked) return;
  for (int t = 0; t < count; ++t)
    if (totals[t].type == 'R') totals[t].real = datafile::tally_sum(real_tallies[t]);
  for (int t = 0; t < count; ++t) write_row(total_row(file, totals[t]));
}

}  // namespace records
