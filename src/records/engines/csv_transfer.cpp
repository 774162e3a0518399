// records/engines/csv_transfer.cpp: COPY TO ... CSV and APPEND FROM ... CSV.
// The import reads the file twice: the first pass converts and checks every row
// and writes nothing, the second writes them in blocks at the end of the file in
// use. A failure in the second pass (a write, or a file changed in between) cuts
// the data file back to its old end, so an import adds all its rows or none.
#include "records/engines/csv_transfer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "datafile/open_file.h"
#include "datafile/recovery.h"
#include "datafile/rewrite.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "records/input/conventions.h"
#include "records/engines/csv_format.h"
#include "records/engines/destination.h"
#include "records/engines/new_files.h"
#include "records/input/question.h"
#include "records/engines/record_conversion.h"
#include "records/engines/record_transfer.h"
#include "records/engines/record_walk.h"
#include "screen/panel.h"

namespace records {
namespace {

using datafile::FieldDescriptor;

// {===== COPY TO ... CSV

}  // namespace

std::string csv_value_text(const FieldDescriptor& field, const uint8_t* record) {
  const uint8_t* stored = record + field.offset;
  if (datafile::is_numeric_type(field.type)) return number_text(field, stored);
  if (datafile::is_raw_type(field.type)) return datafile::hex_digits(stored, field.size);
  Str stored_text = datafile::decode_text(field.type, field.size, stored);
  std::string_view text = stored_text.view();
  size_t last = text.find_last_not_of(' ');
  return platform::data_text_to_utf8(last == std::string_view::npos ? std::string_view()
                                                                    : text.substr(0, last + 1));
}

namespace {

// The header row (record nullptr) or a record's row.
void write_csv_row(datafile::DataFile& file, datafile::Rewrite& csv, const std::vector<int>& fields, const uint8_t* record) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDescriptor& field = file.table.field(fields[i]);
    append_csv_value(row, record == nullptr ? std::string(field.name.view()) : csv_value_text(field, record),
                     i == 0);
  }
  row += csv_row_end;
  datafile::rewrite_append(csv, row.data(), static_cast<int64_t>(row.size()));
}

}  // namespace

bool begin_csv_file(datafile::DataFile& file, const Str& typed, std::string& name, datafile::Rewrite& csv) {
  if (typed.empty()) {
    fail("File name expected....");
    return false;
  }
  name = datafile::complete_data_name(typed.view(), ".CSV");
  if (!require_directory_of(name) || !is_writable_name(file, name)) return false;
  // The question first: no temporary file waits for an answer.
  bool exists = platform::file_exists(name);
  if (exists && !ask_overwrite(name)) return false;
  datafile::remove_stale_temporaries_of(name);  // a killed export's
  return datafile::begin_rewrite(file, name, csv, !exists);
}

namespace {

// {===== APPEND FROM ... CSV

constexpr int64_t progress_step = 100;

// What one import works with from its start to its end: a heap block of the
// command's own (its buffers are too large for the stack).
struct Import {
  CommandInput input;       // the scope (NEXT n: rows read at most) and the FOR condition
  std::string name;
  platform::File file;
  std::vector<int> fields;  // by column: the field-table position, 0 when skipped
  std::vector<std::string> values;
  int64_t limit = -1;       // NEXT n: rows read at most; -1: all
  int64_t start_size = 0;   // the data file's size before the import
  int64_t added = 0;
  datafile::AppendIntent intent;  // until the rows are flushed: the old size, for a kill
  CsvReader reader;
  uint8_t empty_record[datafile::max_record_length];
  uint8_t record[datafile::max_record_length];  // the row being converted
  uint8_t block[progress_step * datafile::max_record_length];
};

std::string line_text(int64_t line) { return " in line " + std::to_string(line) + "...."; }

bool is_same_name_ignoring_case(std::string_view column, std::string_view field) {
  if (column.size() != field.size()) return false;
  for (size_t i = 0; i < column.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(column[i])) != std::toupper(static_cast<unsigned char>(field[i])))
      return false;
  return true;
}

// The field a column names: the one whose stored name it is exactly, else the one
// field it names ignoring case (a field "memo" exported as "memo" comes back,
// and "qty" finds QTY); 0 when none does, or more than one does only that way.
int field_of_column(datafile::DataFile& file, std::string_view column) {
  column = trimmed(column);
  if (column.empty()) return 0;
  int found = 0, matches = 0;
  for (int position = 1; position <= file.table.field_count; ++position) {
    std::string_view name = file.table.field(position).name.view();
    if (name == column) return position;
    if (is_same_name_ignoring_case(column, name)) {
      found = position;
      ++matches;
    }
  }
  return matches == 1 ? found : 0;
}

// The header row: each column's field; the skipped columns named in one line.
bool read_header(datafile::DataFile& file, Import& import, std::string& skipped) {
  CsvReader& reader = import.reader;
  int64_t line = 0;
  CsvRow got = next_csv_row(reader, import.values, line);
  if (got != CsvRow::row) {
    fail(got == CsvRow::bad_quotes ? cat("Invalid quoting", line_text(line))
                                   : cat("File ", import.name, " holds no header row...."));
    return false;
  }
  import.fields.clear();
  bool any = false;
  for (const std::string& column : import.values) {
    int position = field_of_column(file, column);
    for (int taken : import.fields)
      if (position != 0 && taken == position) {
        fail(cat("Column ", column, " appears twice...."));
        return false;
      }
    if (position == 0) skipped += (skipped.empty() ? "" : ", ") + column;
    any = any || position != 0;
    import.fields.push_back(position);
  }
  if (any) return true;
  fail("The structures of source and destination files do not match...");
  return false;
}

bool refuse_value(const char* what, const FieldDescriptor& field, int64_t line) {
  fail(cat(what, field.name, line_text(line)));
  return false;
}

// One value into its field of record.
bool put_value(const std::string& value, const FieldDescriptor& field, int64_t line, uint8_t* record) {
  uint8_t* out = record + field.offset;
  if (datafile::is_numeric_type(field.type)) {
    ConversionFault fault = text_to_number(field, value, out);
    if (fault == ConversionFault::out_of_range) return refuse_value("Value out of range for field ", field, line);
    if (fault == ConversionFault::not_a_number) return refuse_value("Numeric data expected for field ", field, line);
    if (fault == ConversionFault::not_whole) return refuse_value("Whole number expected for field ", field, line);
    return true;
  }
  if (datafile::is_raw_type(field.type)) {
    // Its digits as exported; no value: the bytes stay 0.
    if (value.empty() || datafile::read_hex_digits(value, out, field.size)) return true;
    fail(cat("Expected ", std::to_string(2 * field.size), " hexadecimal digits for field ", field.name, line_text(line)));
    return false;
  }
  std::string bytes;
  char32_t refused = 0;
  platform::TextFault fault = platform::utf8_to_data_text(value, bytes, refused);
  if (fault == platform::TextFault::invalid_utf8) return refuse_value("Invalid UTF-8 text for field ", field, line);
  if (fault == platform::TextFault::not_in_code_page) {
    fail(cat(platform::refusal_text(refused), ": field ", field.name, line_text(line)));
    return false;
  }
  size_t room = field.type == 'C' ? 1 : field.size - 1u;
  if (bytes.size() > room) return refuse_value("Text too long for field ", field, line);
  datafile::encode_text(field.type, field.size, bytes, out);
  return true;
}

bool row_to_record(datafile::DataFile& file, Import& import, int64_t line, uint8_t* record) {
  if (import.values.size() != import.fields.size()) {
    fail(cat("Line ", std::to_string(line), " has ", std::to_string(import.values.size()),
             " values for ", std::to_string(import.fields.size()), " columns...."));
    return false;
  }
  std::memcpy(record, import.empty_record, file.table.record_length);
  for (size_t column = 0; column < import.fields.size(); ++column) {
    if (import.fields[column] == 0) continue;
    if (!put_value(import.values[column], file.table.field(import.fields[column]), line, record)) return false;
  }
  return true;
}

// Writes the block of records at the end of the file in use; false (message
// shown) when the write fails.
bool write_block(datafile::DataFile& file, Import& import, int64_t records) {
  if (records == 0) return true;
  int64_t at = import.start_size + import.added * file.table.record_length;
  if (!platform::write_at(file.data_file, at, import.block, records * file.table.record_length)) {
    fail(cat("Cannot write file ", file.data_name, "...."));
    return false;
  }
  import.added += records;
  return true;
}

// One pass over the rows after the header: each converted and tested against the
// FOR condition; with is_writing, the qualifying ones written. False on a failure.
bool import_pass(datafile::DataFile& file, Import& import, bool is_writing, std::string& skipped) {
  CsvReader& reader = import.reader;
  start_csv(reader, import.file);
  if (!read_header(file, import, skipped)) return false;
  int64_t line = 0, rows = 0, pending = 0;
  for (;;) {
    if (import.limit >= 0 && rows == import.limit) break;
    CsvRow got = next_csv_row(reader, import.values, line);
    if (got == CsvRow::end) break;
    if (got != CsvRow::row) {
      fail(got == CsvRow::bad_quotes ? cat("Invalid quoting", line_text(line))
                                     : cat("Cannot read file ", import.name, "...."));
      return false;
    }
    ++rows;
    if (!row_to_record(file, import, line, import.record)) return false;
    condition::RecordView view{&file.table, import.record, rows, nullptr};
    condition::Verdict verdict = condition::qualifies(import.input.condition, view);
    if (verdict == condition::Verdict::failed) return false;
    if (verdict == condition::Verdict::no) continue;
    if (!is_writing) continue;
    std::memcpy(import.block + pending * file.table.record_length, import.record, file.table.record_length);
    if (++pending < progress_step) continue;
    if (!write_block(file, import, pending)) return false;
    pending = 0;
    show_count(import.added, " Records added");
  }
  return !is_writing || write_block(file, import, pending);
}

bool open_import(Import& import, const Str& typed) {
  if (typed.empty()) {
    fail("Can't find the source file");
    return false;
  }
  import.name = datafile::complete_data_name(typed.view(), ".CSV");
  if (!datafile::require_regular_file(import.name)) return false;
  if (!platform::is_regular_file(import.name) ||
      !platform::open_file(import.name, platform::OpenMode::read, import.file)) {
    fail("Can't find the source file...");
    return false;
  }
  return true;
}

void prepare_import(datafile::DataFile& file, Import& import) {
  const cmdline::Clauses& clauses = import.input.clauses;
  import.limit = is_next_scope(clauses) ? clauses.next_count : -1;
  import.added = 0;
  import.start_size = datafile::data_size(file);
  put_empty_record(file.table, import.empty_record);
}

// Checks every row, then writes them; on any failure the file keeps its old end.
// A kill while they are written is undone at the next USE through the intent
// record of APPEND FROM.
bool run_import(datafile::DataFile& file, Import& import, std::string& skipped, bool is_journal_on) {
  std::string unused;
  if (!import_pass(file, import, false, skipped)) return false;
  if (!begin_append(file, import.intent, import.start_size)) return false;
  bool is_done = end_append(file, import.intent, import.start_size, import_pass(file, import, true, unused));
  if (!is_done) import.added = 0;
  keep_append_undo(file, is_journal_on, "APPEND FROM", import.start_size, import.added);
  return is_done;
}

}  // namespace

void copy_to_csv(datafile::DataFile& file, const Str& typed, const cmdline::ArgumentText& rest) {
  CommandInput input;
  if (!require_file_in_use(file) || !build_input(file, rest, scope_clause | field_clause | for_clause, input))
    return;
  std::string name;
  datafile::Rewrite csv;
  if (!begin_csv_file(file, typed, name, csv)) return;
  std::vector<int> fields;
  for (int position = 1; position <= file.table.field_count; ++position)
    if (input.selection.is_selected[position]) fields.push_back(position);
  write_csv_row(file, csv, fields, nullptr);
  int64_t rows = 0;
  bool is_done = walk_in_use(file, input.range, &input.condition, [&](const condition::RecordView& view) {
                   write_csv_row(file, csv, fields, view.record);
                   ++rows;
                   return Step::next;
                 }) == WalkEnd::finished;
  if (!is_done || !datafile::commit_rewrite(csv)) {
    datafile::abandon_rewrite(csv);
    screen::position_refresh(file);
    return;
  }
  screen::position_refresh(file);
  cmdline::message(cat(std::to_string(rows), " records copied...."));
}

void append_from_csv(datafile::DataFile& file, const Str& typed, const cmdline::ArgumentText& rest, bool is_journal_on) {
  auto import = std::make_unique<Import>();
  if (!cut_clauses(rest, scope_clause | for_clause, import->input) ||
      !prepare_condition(file.table, import->input) || !open_import(*import, typed))
    return;
  prepare_import(file, *import);
  std::string skipped;
  bool is_done = run_import(file, *import, skipped, is_journal_on);
  platform::close_file(import->file);
  if (!is_done) return;
  datafile::set_data_position(file, 0);
  screen::status_refresh(file);
  screen::position_refresh(file);
  if (!skipped.empty()) cmdline::message("Columns skipped: " + skipped + "....");
  show_count(import->added, " Records copied");
}

}  // namespace records
