// records/forms/browse_grid.h: the grid of BROWSE, a list viewer over the file in use:
// a page of records under a header, in LIST's columns, with a current row and a
// current column. Only the records of the page are read. Without a FOR the page's
// record numbers follow from its first one; with a FOR they are searched for from
// the page's edge, forward going down and backward (a block at a time) going up.
// Column widths come from the field types and sizes, never from the records, so a
// page of a file of any size is ready once its records are read.
//
// The screen, as large as it is (25 x 80 at least): rows 1-4 the panel, row 5 the
// header, then the page, then the cell line (the current cell's field and its
// whole value) and the key hints on the last row. Columns scroll sideways one at a
// time; the record number and the locked columns stay in place at the left.
#pragma once
#include <cstdint>
#include <vector>

#include "condition/condition.h"
#include "datafile/data_file.h"
#include "platform/console.h"
#include "records/engines/list_layout.h"
#include "records/engines/record_search.h"
#include "records/engines/record_walk.h"

namespace records {

constexpr int grid_header_row = 5, grid_first_row = 6;

struct BrowseGrid {
  datafile::DataFile* data = nullptr;  // the file in use
  WalkedFile file;
  int64_t record_count = 0;
  ListLayout layout;
  condition::Condition* condition = nullptr;  // the FOR; nullptr: every record
  int lock = 0;                               // columns asked to stay in place
  bool is_read_only = false;
  platform::ScreenSize size;
  int page_rows = 18;
  int locked = 0;                 // the columns that stay in place at this width
  std::vector<int64_t> recnos;    // the page's records, top to bottom
  std::vector<uint8_t> records;   // their bytes, a record length each
  int row = 0;                    // the current record's place in the page
  int column = 0;                 // the current column of the layout
  int first_scrolled = 0;         // the first column shown after the locked ones
};

// How a move went: moved; nothing to move to; the user stopped the search (Esc,
// the page as it was); a failure (message shown, the page as it was).
enum class GridMove { moved, at_edge, stopped, failed };

// A grid over the fields given (field-table positions, in their order) of file,
// the file in use, showing the records condition lets through.
void set_up_grid(BrowseGrid& grid, datafile::DataFile& file, const int* fields, int field_count,
                 condition::Condition* condition, int lock, bool is_read_only);
// Takes the screen's size: the page gets the rows between the header and the cell
// line, the locked columns as many as leave a column of room. The page is to be
// filled again (show_record).
void fit_to_screen(BrowseGrid& grid);

// The record under the cursor (0: the page is empty) and its bytes.
int64_t current_recno(const BrowseGrid& grid);
uint8_t* current_record(BrowseGrid& grid);

// Makes recno, a record the grid shows, the current one: the page starts at it,
// or ends with the last records when fewer follow it.
GridMove show_record(BrowseGrid& grid, int64_t recno);
// The first record from recno on that the grid shows, else the last one before.
GridMove show_from(BrowseGrid& grid, int64_t recno);
GridMove show_first(BrowseGrid& grid);
GridMove show_last(BrowseGrid& grid);
// A record up or down (delta -1 or 1), the page scrolling at its edges.
GridMove move_cursor(BrowseGrid& grid, int delta);
// The page scrolled by delta records, the cursor keeping its row: as far as there
// are records, the rest of the way within the page.
GridMove scroll_page(BrowseGrid& grid, int delta);

// A cell of another column (clamped to the first and the last), scrolling
// sideways so that it is shown whole where it fits.
void go_to_column(BrowseGrid& grid, int column);

// The current cell on the screen: its row, the screen column of its first value
// cell, and how many of its cells the screen shows.
struct CellPlace {
  int row = 0, x = 0, width = 0;
};
CellPlace current_cell_place(const BrowseGrid& grid);
int cell_line_row(const BrowseGrid& grid);

// Drawing: everything from the header down, or the page's rows, or the cell line;
// then the cursor in the current cell.
void draw_grid(BrowseGrid& grid);
void draw_page(BrowseGrid& grid);
void draw_cell_line(const BrowseGrid& grid);
void place_grid_cursor(const BrowseGrid& grid);

}  // namespace records
