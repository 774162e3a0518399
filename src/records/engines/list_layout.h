// records/engines/list_layout.h: the layout LIST and DISPLAY share, and the way every
// listed row reaches the screen and the printer.
// A row is the record number in 7 columns, "*" for a marked record, then each
// selected field after a blank, in a column as wide as its name or its widest
// value (B 3, C 1, I 6, W 5, L 11, R 14, S its size - 1, X twice its size, in
// hexadecimal digits; T 4, U 10, J Q K 20, Y 21, F 15, D 24, E 29): numbers
// right-aligned, texts left-aligned. The widths come from the field types and sizes alone, so
// every column's place in a row is known before a record is read: the grid of
// BROWSE draws and scrolls by them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_file.h"
#include "records/input/command_input.h"

namespace records {

// The record number and the mark: the row's first columns, before any field.
constexpr int recno_width = 7;
constexpr int number_part_width = recno_width + 1;

struct ListColumn {
  int field = 0;  // field-table position, 1-based
  int width = 0;
  int x = 0;      // the value's first character in the row, 1-based (a blank before it)
  bool is_number = false;
  // The field's form and place, taken once per listing rather than per value.
  char type = ' ';
  uint8_t size = 0;
  uint8_t offset = 0;
};

struct ListLayout {
  const datafile::FieldTable* table = nullptr;  // the fields' names
  ListColumn columns[datafile::max_fields];
  int count = 0;
  std::string row;  // the last record's row, built in place (record_row)
};

// The columns of the selected fields of table, in structure order.
ListLayout list_layout(const datafile::FieldTable& table, const FieldSelection& selected);
// The columns of the fields of table given (field-table positions), in that order.
ListLayout list_layout_of(const datafile::FieldTable& table, const int* fields, int count);
// Widens each real column (R F D E, and Y) to its value's exact shortest text in
// record: a record shown alone (DISPLAY) keeps no column with other rows, so no
// real is shortened.
void fit_reals_to(ListLayout& layout, const uint8_t* record);

// The header row of field names, and the row of a record of the file in use
// (valid until the next call on that layout). In a record's row numbers are in the shortest form
// that reads back to the stored value (a real that needs more than its column in
// fewer digits, so LIST may shorten one), texts as stored.
std::string header_row(const ListLayout& layout);
std::string_view record_row(ListLayout& layout, const uint8_t* record, int64_t recno, bool is_marked);
// The same without the record number and the mark: the columns alone, each after
// a blank (a table of values that are not records: FREQUENCY's).
std::string columns_header(const ListLayout& layout);
std::string_view columns_row(ListLayout& layout, const uint8_t* record);

// Replaces the bytes the console would act on instead of showing them (bell,
// backspace, line feed, carriage return) by a middle dot.
void make_showable(std::string& text);

// Writes row in the command window (trailing blanks dropped), and to the printer
// while the print toggle is on unless is_printed is false (a repeated page header).
void write_row(std::string_view row, bool is_printed = true);
// The rows of the active window that write_row takes for row: a row wider than
// the window wraps onto the next ones.
int shown_rows(std::string_view row);

// The window rows a page of a listing may fill: all but the page prompt's.
int page_rows();
// The page prompt between two full pages of a listing, then the next page begun
// with header (none when empty; not printed again); false when the user answered Esc.
bool next_page(std::string_view header);

// A listing in pages on the terminal (one page in stream mode): under its header,
// at most rows_per_page rows, and no more than fit the window with the page
// prompt's row, a row wider than the window taking the rows it wraps onto.
struct Pages {
  std::string header;
  int rows_per_page = 0;
  bool is_paged = false;
  int header_rows = 0, room = 0;
  int on_page = 0, rows_used = 0;
};
// Writes the header: the first page begins.
Pages start_pages(std::string header, int rows_per_page);
// Writes row, after the page prompt and a fresh page when the page is full. False
// (nothing written) when the user answered the prompt with Esc.
bool page_row(Pages& pages, std::string_view row);

}  // namespace records
