// records/engines/field_sums.cpp: choosing the numeric fields to sum.
#include "records/engines/field_sums.h"

#include "records/input/conventions.h"

namespace records {

int choose_fields_to_sum(const datafile::FieldTable& table, const CommandInput& input, FieldSum sums[],
                         int skipped_field) {
  bool is_listed = !input.clauses.field_text.empty();
  int count = 0;
  for (int i = 1; i <= table.field_count; ++i) {
    if (!input.selection.is_selected[i]) continue;
    const datafile::FieldDescriptor& field = table.field(i);
    bool is_numeric = datafile::is_numeric_type(field.type);
    if (!is_listed && (!is_numeric || i == skipped_field)) continue;
    if (!is_numeric) {
      fail(cat("Not a numeric field..( see ", field.name.view(), "..."));
      return -1;
    }
    sums[count++] = FieldSum{i, field.type, field.offset, 0, datafile::RealSum{}};
  }
  return count;
}

}  // namespace records
