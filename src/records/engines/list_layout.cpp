// records/engines/list_layout.cpp: columns, rows and their output.
#include "records/engines/list_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "datafile/numbers.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/script_input.h"
#include "records/input/conventions.h"
#include "screen/panel.h"

namespace records {
namespace {

// The widest value a type can show.
int value_width(const datafile::FieldDescriptor& field) {
  if (datafile::is_numeric_type(field.type)) return datafile::widest_number_text(field.type);
  if (field.type == 'C') return 1;
  if (datafile::is_raw_type(field.type)) return 2 * field.size;  // two hexadecimal digits a byte
  return field.type == 'S' && field.size > 0 ? field.size - 1 : 0;
}

// The old whole types, whose values a double holds and whose digits the listing
// writes itself.
bool is_small_whole(char type) { return type == 'B' || type == 'I' || type == 'W' || type == 'L'; }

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

// A record's row is built in place in one buffer: the record number (at most 20
// characters), the mark, then each column after a blank, none wider than its
// field's size, its name or a real's text; and room past the end for the whole
// blocks put_right_aligned writes.
constexpr size_t number_block = 16;
constexpr size_t longest_row = 20 + 1 + datafile::max_fields * (1 + 2 * 255 + datafile::real_text_room) + 2 * datafile::real_text_room;

// A number's text (length <= real_text_room, in a buffer of that size) in a
// column of width. Where both fit a block, the blanks and the text go as whole
// blocks of fixed size, single moves instead of calls sized per value; what they
// write past the column is overwritten by the rest of the row or lies past its end.
char* put_right_aligned(char* out, const char* text, size_t length, int width) {
  const size_t column = std::max(static_cast<size_t>(width), length);
  if (column <= number_block) {
    std::memset(out, ' ', number_block);
    std::memcpy(out + column - length, text, datafile::real_text_room);
    return out + column;
  }
  out = std::fill_n(out, column - length, ' ');
  return std::copy_n(text, length, out);
}

char* put_whole_number(char* out, int64_t value, int width) {
  char digits[datafile::real_text_room];
  size_t length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
  return put_right_aligned(out, digits, length, width);
}

// Could a byte of a text be a console control? They all lie below
// console_controls_below, which a whole 8-byte word tells at once; where one says
// yes, replace_controls looks byte by byte.
bool may_hold_control(const char* text, size_t size) {
  constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  constexpr uint64_t below = platform::console_controls_below * ones;
  uint64_t found = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    found |= (word - below) & ~word & highs;
  }
  for (; i < size; ++i) found |= static_cast<uint8_t>(text[i]) < platform::console_controls_below;
  return found != 0;
}

char* put_value(char* out, const ListColumn& column, const uint8_t* record) {
  const uint8_t* bytes = record + column.offset;
  if (column.type == 'R') {
    char text[datafile::real_text_room];
    size_t length = datafile::write_real_text_within(text, datafile::real48_decode(bytes), column.width);
    return put_right_aligned(out, text, length, column.width);
  }
  if (is_small_whole(column.type))
    return put_whole_number(out, static_cast<int64_t>(datafile::decode_number(column.type, bytes)), column.width);
  if (datafile::is_raw_type(column.type)) {
    datafile::write_hex_digits(bytes, column.size, out);
    return std::fill_n(out + 2 * column.size, std::max(0, column.width - 2 * column.size), ' ');
  }
  if (column.is_number) {
    char text[datafile::real_text_room];
    size_t length = datafile::write_number_text_within(text, column.type, bytes, column.width);
    return put_right_aligned(out, text, length, column.width);
  }
  std::string_view text = datafile::stored_text(column.type, column.size, bytes);
  char* start = out;
  out = std::copy(text.begin(), text.end(), out);
  if (may_hold_control(start, text.size())) replace_controls(start, text.size());
  return std::fill_n(out, std::max(0, column.width - static_cast<int>(text.size())), ' ');
}

// Sets each column's x from the widths.
void place_columns(ListLayout& layout) {
  int x = number_part_width + 2;
  for (int c = 0; c < layout.count; ++c) {
    layout.columns[c].x = x;
    x += layout.columns[c].width + 1;
  }
}

}  // namespace

ListLayout list_layout_of(const datafile::FieldTable& table, const int* fields, int count) {
  ListLayout layout;
  layout.table = &table;
  for (int k = 0; k < count; ++k) {
    const datafile::FieldDescriptor& field = table.field(fields[k]);
    ListColumn& column = layout.columns[layout.count++];
    column.field = fields[k];
    column.width = std::max(field.name.length(), value_width(field));
    column.is_number = datafile::is_numeric_type(field.type);
    column.type = field.type;
    column.size = field.size;
    column.offset = field.offset;
  }
  place_columns(layout);
  return layout;
}

ListLayout list_layout(const datafile::FieldTable& table, const FieldSelection& selected) {
  int fields[datafile::max_fields];
  int count = 0;
  for (int i = 1; i <= table.field_count; ++i)
    if (selected.is_selected[i]) fields[count++] = i;
  return list_layout_of(table, fields, count);
}

void fit_reals_to(ListLayout& layout, const uint8_t* record) {
  for (int c = 0; c < layout.count; ++c) {
    ListColumn& column = layout.columns[c];
    if (!column.is_number || datafile::is_whole_type(column.type)) continue;
    int exact = static_cast<int>(datafile::exact_number_text(column.type, record + column.offset).size());
    column.width = std::max(column.width, exact);
  }
  place_columns(layout);
}

std::string header_row(const ListLayout& layout) { return std::string(number_part_width, ' ') + columns_header(layout); }

std::string columns_header(const ListLayout& layout) {
  std::string row;
  for (int c = 0; c < layout.count; ++c) {
    const ListColumn& column = layout.columns[c];
    row += ' ';
    append_padded(row, layout.table->field(column.field).name.view(), column.width, column.is_number);
  }
  return row;
}

namespace {

// The columns of a record after out, each after a blank; returns the row's end.
char* put_columns(char* out, const ListLayout& layout, const uint8_t* record) {
  for (int c = 0; c < layout.count; ++c) {
    *out++ = ' ';
    out = put_value(out, layout.columns[c], record);
  }
  return out;
}

}  // namespace

std::string_view record_row(ListLayout& layout, const uint8_t* record, int64_t recno, bool is_marked) {
  layout.row.resize(longest_row);  // one buffer for the whole listing: made once
  char* const row = layout.row.data();
  char* out = put_whole_number(row, recno, recno_width);
  *out++ = is_marked ? '*' : ' ';
  out = put_columns(out, layout, record);
  return std::string_view(row, out - row);
}

std::string_view columns_row(ListLayout& layout, const uint8_t* record) {
  layout.row.resize(longest_row);
  char* const row = layout.row.data();
  return std::string_view(row, put_columns(row, layout, record) - row);
}

void make_showable(std::string& text) {
  replace_controls(text.data(), text.size());
}

namespace {

// Trailing blanks would only wrap a full-width row into an extra empty one.
std::string_view shown_part(std::string_view row) {
  size_t end = row.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : row.substr(0, end + 1);
}

}  // namespace

int shown_rows(std::string_view row) {
  platform::WindowRect window = platform::current_window();
  int width = window.right - window.left + 1;
  int length = static_cast<int>(shown_part(row).size());
  return length == 0 ? 1 : (length + width - 1) / width;
}

void write_row(std::string_view row, bool is_printed) {
  row = shown_part(row);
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
  if (is_printed && platform::is_printing()) platform::printer_write_line(row);
}

int page_rows() {
  platform::WindowRect window = platform::current_window();
  return window.bottom - window.top;
}

bool next_page(std::string_view header) {
  if (screen::page_prompt_escaped()) {
    platform::goto_xy(1, platform::where_y());
    platform::clear_to_eol();
    return false;
  }
  platform::clear_window();
  if (!header.empty()) write_row(header, false);
  return true;
}

Pages start_pages(std::string header, int rows_per_page) {
  Pages pages;
  pages.header = std::move(header);
  pages.rows_per_page = rows_per_page;
  pages.is_paged = !platform::reads_lines();
  pages.header_rows = shown_rows(pages.header);
  pages.room = page_rows();
  pages.rows_used = pages.header_rows;
  write_row(pages.header);
  return pages;
}

bool page_row(Pages& pages, std::string_view row) {
  const int rows = pages.is_paged ? shown_rows(row) : 1;
  const bool is_page_full = pages.on_page == pages.rows_per_page || pages.rows_used + rows > pages.room;
  // A page always holds one row, even one taller than the window.
  if (pages.is_paged && pages.on_page > 0 && is_page_full) {
    if (!next_page(pages.header)) return false;
    pages.on_page = 0;
    pages.rows_used = pages.header_rows;
  }
  write_row(row);
  ++pages.on_page;
  pages.rows_used += rows;
  return true;
}

}  // namespace records
