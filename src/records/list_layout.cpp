// records/list_layout.cpp: columns, rows and their output.
#include "records/list_layout.h"

#include <algorithm>
#include <charconv>

#include "platform/console.h"
#include "platform/printer.h"
#include "records/conventions.h"
#include "records/numbers.h"

namespace records {
namespace {

constexpr int recno_width = 7;

// The widest value a type can show.
int value_width(const datafile::FieldDescriptor& field) {
  switch (field.type) {
    case 'B': return 3;
    case 'C': return 1;
    case 'I': return 6;
    case 'W': return 5;
    case 'L': return 11;
    case 'R': return 14;
    case 'S': return field.size > 0 ? field.size - 1 : 0;
    default: return 0;
  }
}

using platform::is_console_control;
using platform::shown_control;

// Every byte is stored back, a control or not: the loop has no branch and runs on
// many bytes at once (once per listed text).
void replace_controls(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i)
    text[i] = is_console_control(static_cast<uint8_t>(text[i])) ? shown_control : text[i];
}

void append_padded(std::string& row, std::string_view text, int width, bool is_right_aligned) {
  int pad = std::max(0, width - static_cast<int>(text.size()));
  if (is_right_aligned) row.append(pad, ' ');
  row.append(text);
  if (!is_right_aligned) row.append(pad, ' ');
}

}  // namespace

ListLayout list_layout() {
  ListLayout layout;
  for (int i = 1; i <= datafile::current.table.field_count; ++i) {
    if (!selection.is_selected[i]) continue;
    const datafile::FieldDescriptor& field = datafile::field(i);
    ListColumn& column = layout.columns[layout.count++];
    column.field = i;
    column.width = std::max(field.name.length(), value_width(field));
    column.is_number = datafile::is_numeric_type(field.type);
  }
  return layout;
}

std::string header_row(const ListLayout& layout) {
  std::string row(recno_width + 1, ' ');
  for (int c = 0; c < layout.count; ++c) {
    const ListColumn& column = layout.columns[c];
    row += ' ';
    append_padded(row, datafile::field(column.field).name.view(), column.width, column.is_number);
  }
  return row;
}

const std::string& record_row(const ListLayout& layout, const uint8_t* record, int64_t recno, bool is_marked) {
  // One row buffer for the whole listing: a million rows allocate nothing.
  static std::string row;
  row.clear();
  char digits[24];
  auto written = std::to_chars(digits, digits + sizeof digits, recno);
  append_padded(row, std::string_view(digits, written.ptr - digits), recno_width, true);
  row += is_marked ? '*' : ' ';
  for (int c = 0; c < layout.count; ++c) {
    const ListColumn& column = layout.columns[c];
    row += ' ';
    append_value(row, datafile::field(column.field), record, column);
  }
  return row;
}

void append_value(std::string& row, const datafile::FieldDescriptor& field, const uint8_t* record,
                  const ListColumn& column) {
  const uint8_t* bytes = record + field.offset;
  if (field.type == 'R') {
    char text[real_text_room];
    size_t length = write_real_text_within(text, datafile::decode_number('R', bytes), column.width);
    append_padded(row, std::string_view(text, length), column.width, true);
  } else if (datafile::is_numeric_type(field.type)) {
    char digits[24];
    auto written = std::to_chars(digits, digits + sizeof digits,
                                 static_cast<int64_t>(datafile::decode_number(field.type, bytes)));
    append_padded(row, std::string_view(digits, written.ptr - digits), column.width, true);
  } else {
    size_t start = row.size();
    append_padded(row, datafile::stored_text(field.type, field.size, bytes), column.width, false);
    replace_controls(row.data() + start, row.size() - start);
  }
}

void make_showable(std::string& text) {
  replace_controls(text.data(), text.size());
}

void write_row(std::string_view row, bool is_printed) {
  // Trailing blanks would only wrap a full-width row into an extra empty one.
  size_t end = row.find_last_not_of(' ');
  row = end == std::string_view::npos ? std::string_view{} : row.substr(0, end + 1);
  platform::data_text_begin();  // the values of stored texts; the rest is ASCII
  if (row.empty()) {
    // An empty row is written as one blank, so that it counts as a written row and
    // the stream gets an empty line for it: a reader taking one line per row keeps step.
    platform::write(" ");
    platform::end_line();
  } else {
    platform::write_row_line(row);
  }
  platform::data_text_end();
  if (is_printed && platform::is_printing) platform::printer_write_line(row);
}

}  // namespace records
