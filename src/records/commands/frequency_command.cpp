// records/commands/frequency_command.cpp: FREQUENCY ON field [FOR c] [scope] [TO name CSV]:
// each distinct value of the field among the qualifying records, with how many
// records hold it and their share of the records counted, most frequent first
// (equal counts in value order, as SORT orders them). On the terminal the values
// are shown as LIST shows them, in its pages (Esc at the page prompt stops); TO
// name CSV writes them as rows of value,count under a header row of the field's
// name and COUNT, the file put in place whole. The counting itself:
// records/engines/value_frequencies.h.
#include <algorithm>
#include <string>

#include "cmdline/message.h"
#include "datafile/numbers.h"
#include "datafile/open_file.h"
#include "datafile/rewrite.h"
#include "records/commands/commands.h"
#include "records/engines/csv_format.h"
#include "records/engines/csv_transfer.h"
#include "records/engines/list_layout.h"
#include "records/engines/sort_keys.h"
#include "records/engines/value_frequencies.h"
#include "records/input/conventions.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {
namespace {

constexpr int values_per_page = 18;  // as LIST's records
constexpr std::string_view count_title = "COUNT";
constexpr size_t share_width = 7;  // "100.00%"

// What the command was asked.
struct FrequencyInput {
  CommandInput input;
  int field = 0;
  Str typed;  // the CSV file's name; empty: the terminal
};

// The ON field: exactly one name of the file's fields.
bool frequency_field(const datafile::FieldTable& table, const Str& text, int& field) {
  KeyList keys;
  if (!parse_keys(table, text.view(), false, keys)) return false;
  if (keys.count != 1 || text.view().find_first_of(",;") != std::string_view::npos)
    return fail(cat("Sintax error..( see ", text.view(), "..."));
  field = keys.keys[0].field;
  return true;
}

bool read_input(datafile::DataFile& file, const Arguments& arguments, FrequencyInput& frequency) {
  if (!require_file_in_use(file)) return false;
  Arguments rest = arguments;
  Str key_text;
  const bool has_to = cut_word_clause(rest, "TO", frequency.typed);
  cut_word_clause(rest, "ON", key_text);
  const bool is_csv = cut_word(rest, "CSV");
  if (!cut_clauses(rest, scope_clause | for_clause, frequency.input) ||
      !frequency_field(file.table, key_text, frequency.field))
    return false;
  if (has_to && !is_csv) return fail("FREQUENCY writes a CSV file: TO name CSV....");
  if (is_csv && frequency.typed.empty()) return fail("File name expected....");
  return scope_range(file, frequency.input) && prepare_condition(file.table, frequency.input);
}

// The share of count in total, as a percentage with 2 decimals.
std::string share_text(int64_t count, int64_t total) {
  return datafile::fixed_point_text(100.0 * static_cast<double>(count) / static_cast<double>(total), 2) + "%";
}

// The values on the terminal, in LIST's column for the field.
void show_values(datafile::DataFile& file, int field, ValueFrequencies& counts) {
  ListLayout layout = list_layout_of(file.table, &field, 1);
  const int count_width =
      std::max(static_cast<int>(count_title.size()), static_cast<int>(std::to_string(counts.records()).size()));
  Pages pages = start_pages(
      cat(columns_header(layout), " ", right_aligned(count_title, static_cast<size_t>(count_width)), " ", right_aligned("SHARE", share_width)),
      values_per_page);
  const datafile::FieldDescriptor& descriptor = file.table.field(field);
  uint8_t record[datafile::max_record_length] = {};
  counts.each([&](const uint8_t* value, int64_t count) {
    std::copy(value, value + descriptor.size, record + descriptor.offset);
    std::string row(columns_row(layout, record));
    row += cat(" ", right_aligned(std::to_string(count), static_cast<size_t>(count_width)), " ",
               right_aligned(share_text(count, counts.records()), share_width));
    return page_row(pages, row);
  });
}

// The values as rows of value,count into the CSV file. False (message shown) when it
// could not be written or put in place: then an existing file stays as it was.
bool write_values(datafile::DataFile& file, const Str& typed, int field, ValueFrequencies& counts) {
  std::string name;
  datafile::Rewrite csv;
  if (!begin_csv_file(file, typed, name, csv)) return false;
  const datafile::FieldDescriptor& descriptor = file.table.field(field);
  std::string row;
  append_csv_value(row, descriptor.name.view(), true);
  append_csv_value(row, count_title, false);
  row += csv_row_end;
  datafile::rewrite_append(csv, row.data(), static_cast<int64_t>(row.size()));
  uint8_t record[datafile::max_record_length] = {};
  const bool is_done = counts.each([&](const uint8_t* value, int64_t count) {
    std::copy(value, value + descriptor.size, record + descriptor.offset);
    row.clear();
    append_csv_value(row, csv_value_text(descriptor, record), true);
    append_csv_value(row, std::to_string(count), false);
    row += csv_row_end;
    return datafile::rewrite_append(csv, row.data(), static_cast<int64_t>(row.size()));
  });
  // A write that failed is told by the commit, which refuses it.
  if ((is_done || csv.is_failed) && datafile::commit_rewrite(csv)) return true;
  datafile::abandon_rewrite(csv);
  return false;
}

}  // namespace

void frequency_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  FrequencyInput frequency;
  if (!read_input(file, arguments, frequency)) return;
  // A CSV destination's directory has room for what it gets; the work files of a
  // count on disk go there, else beside the file in use.
  std::string near = frequency.typed.empty() ? file.data_name
                                             : datafile::complete_data_name(frequency.typed.view(), ".CSV");
  ValueFrequencies counts(file.table, frequency.field, near, near);
  if (!counts.count(file, frequency.input.range, frequency.input.condition)) {
    screen::position_refresh(file);
    return;
  }
  if (frequency.typed.empty()) {
    show_values(file, frequency.field, counts);
  } else if (!write_values(file, frequency.typed, frequency.field, counts)) {
    screen::position_refresh(file);
    return;
  }
  screen::position_refresh(file);
  cmdline::message(cat(std::to_string(counts.values()), " values in ", std::to_string(counts.records()), " records...."));
}

}  // namespace records
