// records/commands/structure_report.cpp: the structure report and the flags of what does
// not fit. Offsets are 0-based, as stored in the descriptors; a field ends at its
// offset + size - 1.
#include "records/commands/structure_report.h"

#include "records/commands/structure_report_test_hooks.h"

#include <algorithm>
#include <cstdlib>

#include "cmdline/message.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/script_input.h"
#include "records/commands/structure_check.h"
#include "records/engines/list_layout.h"
#include "records/input/conventions.h"
#include "records/input/word_clauses.h"

namespace records {
namespace {

std::string number(int64_t value) { return std::to_string(value); }
std::string records_text(int64_t count) { return number(count) + (count == 1 ? " record" : " records"); }

// The fields' columns: No, Name, Type, Size, Offset, End.
std::string columns(std::string_view no, std::string_view name, std::string_view type, std::string_view size,
                    std::string_view offset, std::string_view end) {
  std::string padded_name(name), padded_type(type);
  padded_name.resize(15, ' ');
  padded_type.resize(6, ' ');
  return right_aligned(no, 3) + "  " + padded_name + "  " + padded_type + right_aligned(size, 4) +
         right_aligned(offset, 8) + right_aligned(end, 6);
}

std::string field_row(int position, const datafile::FieldDescriptor& field) {
  std::string row = columns(number(position), field.name.view(), std::string_view(&field.type, 1), number(field.size),
                            number(field.offset), number(field.offset + field.size - 1));
  // Raw bytes that hold no value: the padding an aligned record leaves.
  if (field.type == 'X') row += "  filler";
  return row;
}

std::string byte_range(int first, int last) {
  return first == last ? "Byte " + number(first) + " is" : "Bytes " + number(first) + "-" + number(last) + " are";
}

// The record's bytes that no field covers, a row per run of them.
void uncovered_rows(const datafile::FieldTable& table, std::vector<std::string>& rows) {
  std::vector<bool> covered(table.record_length, false);
  for (int i = 1; i <= table.field_count; ++i) {
    const datafile::FieldDescriptor& field = table.field(i);
    for (int at = field.offset; at < field.offset + field.size && at < table.record_length; ++at) covered[at] = true;
  }
  for (int at = 0; at < table.record_length;) {
    if (covered[at]) {
      ++at;
      continue;
    }
    int last = at;
    while (last + 1 < table.record_length && !covered[last + 1]) ++last;
    rows.push_back(byte_range(at, last) + " in no field.");
    at = last + 1;
  }
}

// Each pair of fields that share bytes.
void overlap_rows(const datafile::FieldTable& table, std::vector<std::string>& rows) {
  for (int i = 1; i <= table.field_count; ++i)
    for (int j = i + 1; j <= table.field_count; ++j) {
      const datafile::FieldDescriptor &a = table.field(i), &b = table.field(j);
      int first = std::max(a.offset, b.offset);
      int last = std::min(a.offset + a.size, b.offset + b.size) - 1;
      if (first > last) continue;
      std::string shared = first == last ? "byte " + number(first) : "bytes " + number(first) + "-" + number(last);
      rows.push_back(cat("Fields ", a.name.view(), " and ", b.name.view(), " overlap in ", shared,
                         ": allowed, each reads them as its own type."));
    }
}

// A file that is no whole number of records, and the record lengths that would fit it.
void size_rows(int64_t size, int record_length, std::vector<std::string>& rows) {
  int64_t tail = size % record_length;
  if (tail == 0) return;
  int64_t records = size / record_length;
  std::string bytes = tail == 1 ? "1 byte" : number(tail) + " bytes";
  std::string are = tail == 1 ? " is" : " are";
  std::string lost = records == 0 ? "its " + bytes + are + " not shown...."
                                  : bytes + " after record " + number(records) + are + " not shown....";
  rows.push_back("File size " + number(size) + " is not a multiple of the record length " + number(record_length) +
                 ": " + lost);
  std::vector<int> lengths = fitting_record_lengths(size, record_length);
  if (lengths.empty()) {
    rows.push_back("No record length from 2 to 1000 divides " + number(size) + ".");
    return;
  }
  std::string list;
  for (int length : lengths)
    list += (list.empty() ? "" : ", ") + number(length) + " (" + records_text(size / length) + ")";
  rows.push_back("Record lengths that divide it, nearest first: " + list + ".");
}

// Writes rows in pages on the terminal (the fields' heading again on each new
// page while the fields run); false once the user answered Esc.
class PagedRows {
 public:
  explicit PagedRows(bool is_paged) : is_paged_(is_paged && !platform::reads_lines()), room_(page_rows()) {}
  bool write(std::string_view row, std::string_view header = {}) {
    int rows = is_paged_ ? shown_rows(row) : 1;
    if (is_paged_ && used_ > 0 && used_ + rows > room_) {
      if (!next_page(header)) return false;
      used_ = header.empty() ? 0 : shown_rows(header);
    }
    write_row(row);
    used_ += rows;
    return true;
  }

 private:
  bool is_paged_;
  int room_;
  int used_ = 0;
};

bool write_all(PagedRows& pages, const StructureRows& report) {
  for (size_t i = 0; i < report.rows.size(); ++i) {
    bool is_field = i > report.header_row && i < report.fields_end;
    if (!pages.write(report.rows[i], is_field ? std::string_view(report.rows[report.header_row]) : std::string_view()))
      return false;
  }
  return true;
}

}  // namespace

std::vector<int> fitting_record_lengths(int64_t size, int record_length) {
  std::vector<int> lengths;
  for (int length = 2; length <= 1000; ++length)
    if (size % length == 0) lengths.push_back(length);
  std::stable_sort(lengths.begin(), lengths.end(),
                   [record_length](int a, int b) { return std::abs(a - record_length) < std::abs(b - record_length); });
  if (lengths.size() > 5) lengths.resize(5);
  return lengths;
}

StructureRows structure_rows(const datafile::FieldTable& table, std::string_view structure_name, int64_t file_size) {
  StructureRows report;
  std::vector<std::string>& rows = report.rows;
  rows.push_back(cat("Structure of ", structure_name));
  report.header_row = rows.size();
  rows.push_back(columns("No", "Name", "Type", "Size", "Offset", "End"));
  for (int i = 1; i <= table.field_count; ++i) rows.push_back(field_row(i, table.field(i)));
  report.fields_end = rows.size();
  rows.push_back("Record length: " + number(table.record_length) + " bytes");
  rows.push_back("File size: " + number(file_size) + " bytes");
  rows.push_back("Records: " + number(table.record_length > 0 ? file_size / table.record_length : 0));
  uncovered_rows(table, rows);
  overlap_rows(table, rows);
  if (table.record_length > 0) size_rows(file_size, table.record_length, rows);
  return report;
}

bool is_structure_form(const Arguments& arguments, Arguments& rest) {
  FirstWord first = first_word(arguments.view());
  if (!is_keyword(first.word, "STRUCTURE")) return false;
  rest = first.rest;
  return true;
}

bool structure_command(datafile::DataFile& file, const Arguments& rest, bool is_paged, bool is_undo_on) {
  if (!require_file_in_use(file)) return false;
  FirstWord check = first_word(rest.view());
  bool is_checked = is_keyword(check.word, "CHECK");
  if (!check.word.empty() && !is_checked) return fail(cat("Sintax error..( see ", trimmed(rest.view()), "..."));
  CheckInput input;
  input.is_undo_on = is_undo_on;
  if (is_checked && !prepare_check(file, Arguments(check.rest), input)) return false;
  PagedRows pages(is_paged);
  if (!write_all(pages, structure_rows(file.table, file.structure_name, datafile::data_size(file)))) return true;
  if (!is_checked) return true;
  std::vector<std::string> rows;
  if (!check_values(file, input, rows)) return false;
  for (const std::string& row : rows)
    if (!pages.write(row)) break;
  return true;
}

}  // namespace records
