// records/engines/field_sums.cpp: choosing the numeric fields to sum, and a sum's
// text and stored value.
#include "records/engines/field_sums.h"

#include "records/input/conventions.h"

namespace records {

namespace {

// A sum of nothing yet, of that field.
FieldSum empty_sum(int field, char type, int offset) {
  FieldSum sum;
  sum.field = field;
  sum.type = type;
  sum.offset = offset;
  restart_sum(sum);
  return sum;
}

}  // namespace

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
    sums[count++] = empty_sum(i, field.type, field.offset);
  }
  return count;
}

void restart_sum(FieldSum& sum) {
  sum.whole = 0;
  sum.real = datafile::RealSum{};
  sum.wide = 0;
  if (sum.type == 'F' || sum.type == 'D' || sum.type == 'E') datafile::start_float_sum(sum.reals, sum.type);
}

std::string sum_text(const FieldSum& sum) {
  switch (sum.type) {
    case 'R': return datafile::total_text(datafile::real_sum_value(sum.real));
    case 'B': case 'I': case 'W': case 'L': return std::to_string(sum.whole);
    case 'Y': return datafile::ticks_text(sum.wide);
    case 'F': case 'D': case 'E': {
      bool is_beyond = false;
      long double value = datafile::float_sum_value(sum.reals, is_beyond);
      datafile::NumberKind kind = is_beyond ? datafile::NumberKind::extended : datafile::kind_of_type(sum.type);
      return datafile::exact_value_text(datafile::real_number(value, kind));
    }
    default: return datafile::whole_text(sum.wide);
  }
}

bool store_sum(const FieldSum& sum, uint8_t* bytes) {
  switch (sum.type) {
    case 'R': return datafile::encode_number(sum.type, datafile::real_sum_value(sum.real), bytes);
    case 'B': case 'I': case 'W': case 'L': return datafile::encode_number(sum.type, static_cast<double>(sum.whole), bytes);
    case 'Y': return datafile::store_value(sum.type, datafile::Number{datafile::NumberKind::ticks, sum.wide, 0}, bytes);
    case 'F': case 'D': case 'E': {
      bool is_beyond = false;
      long double value = datafile::float_sum_value(sum.reals, is_beyond);
      return !is_beyond && datafile::store_value(sum.type, datafile::real_number(value), bytes);
    }
    default: return datafile::store_value(sum.type, datafile::whole_number(sum.wide), bytes);
  }
}

}  // namespace records
