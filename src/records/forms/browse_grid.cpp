// records/forms/browse_grid.cpp: the grid's page, its moves and its drawing.
// The page changes only when a move has found all it needs: a search that was
// stopped or failed leaves the page as it was.
#include "records/forms/browse_grid.h"

#include <algorithm>
#include <string>

#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "platform/files.h"

namespace records {
namespace {

// {===== finding the page's records

// What a search found: the numbers in file order, and how it ended.
struct Found {
  std::vector<int64_t> recnos;
  SearchEnd end = SearchEnd::not_found;
  bool is_usable() const { return end == SearchEnd::found || end == SearchEnd::not_found; }
};

// What a search over range found, up to wanted records.
template <typename Search>
Found searched(int wanted, Search search) {
  Found found;
  found.recnos.resize(wanted);
  SearchResult result = search(found.recnos.data());
  found.recnos.resize(result.found);
  found.end = result.end;
  return found;
}

Found counted(Found found, int wanted) {
  found.end = static_cast<int>(found.recnos.size()) == wanted ? SearchEnd::found : SearchEnd::not_found;
  return found;
}

// Up to wanted records the grid shows from index first (0-based) on. Without a
// FOR they are the next numbers: nothing is read.
Found find_after(const BrowseGrid& grid, int64_t first, int wanted) {
  first = std::max<int64_t>(first, 0);
  if (grid.condition != nullptr && first < grid.record_count)
    return searched(wanted, [&](int64_t* recnos) {
      RecordRange range{first, grid.record_count - first};
      return search_forward(grid.file, range, grid.condition, nullptr, wanted, recnos);
    });
  Found found;
  if (grid.condition == nullptr)
    for (int64_t index = first; index < grid.record_count && static_cast<int>(found.recnos.size()) < wanted; ++index)
      found.recnos.push_back(index + 1);
  return counted(std::move(found), wanted);
}

// Up to wanted records the grid shows before index end (0-based), in file order.
Found find_before(const BrowseGrid& grid, int64_t end, int wanted) {
  end = std::min(end, grid.record_count);
  if (grid.condition != nullptr && end > 0)
    return searched(wanted, [&](int64_t* recnos) {
      return search_backward(grid.file, RecordRange{0, end}, grid.condition, nullptr, wanted, recnos);
    });
  Found found;
  if (grid.condition == nullptr)
    for (int64_t index = std::max<int64_t>(0, end - wanted); index < end; ++index) found.recnos.push_back(index + 1);
  return counted(std::move(found), wanted);
}

GridMove failed_move(const Found& found) {
  return found.end == SearchEnd::stopped ? GridMove::stopped : GridMove::failed;
}

// Reads the page's records.
bool read_page(BrowseGrid& grid) {
  const int64_t length = grid.file.table->record_length;
  grid.records.assign(grid.recnos.size() * length, 0);
  // A run of consecutive records is one read.
  for (size_t first = 0; first < grid.recnos.size();) {
    size_t last = first;
    while (last + 1 < grid.recnos.size() && grid.recnos[last + 1] == grid.recnos[last] + 1) ++last;
    int64_t count = static_cast<int64_t>(last - first + 1);
    if (platform::read_at(*grid.file.data_file, (grid.recnos[first] - 1) * length, grid.records.data() + first * length,
                          count * length) != count * length) {
      report_short_read(grid.file);
      return false;
    }
    first = last + 1;
  }
  return true;
}

// The page becomes recnos, the cursor on row; its records are read.
GridMove take_page(BrowseGrid& grid, std::vector<int64_t> recnos, int row) {
  grid.recnos = std::move(recnos);
  grid.row = grid.recnos.empty() ? 0 : std::clamp(row, 0, static_cast<int>(grid.recnos.size()) - 1);
  return read_page(grid) ? GridMove::moved : GridMove::failed;
}

// {===== columns

int column_width(const BrowseGrid& grid, int column) { return grid.layout.columns[column].width; }

// The screen column where the first column after the locked ones starts.
int scrolled_start(const BrowseGrid& grid) {
  int x = number_part_width + 2;
  for (int c = 0; c < grid.locked; ++c) x += column_width(grid, c) + 1;
  return x;
}

struct ShownColumn {
  int column = 0, x = 0, width = 0;  // width: the cells the screen shows
};

// The columns on the screen, left to right: the locked ones, then from the first
// scrolled one on as far as the screen reaches (the last one perhaps cut).
int shown_columns(const BrowseGrid& grid, ShownColumn* shown) {
  int count = 0, x = number_part_width + 2;
  auto add = [&](int column) {
    if (x > grid.size.columns) return false;
    shown[count++] = {column, x, std::min(column_width(grid, column), grid.size.columns - x + 1)};
    x += column_width(grid, column) + 1;
    return true;
  };
  for (int c = 0; c < grid.locked; ++c) add(c);
  for (int c = std::max(grid.first_scrolled, grid.locked); c < grid.layout.count && add(c);) ++c;
  return count;
}

bool is_shown_whole(const BrowseGrid& grid, int column) {
  if (column < grid.locked) return true;
  if (column < grid.first_scrolled) return false;
  int x = scrolled_start(grid);
  for (int c = grid.first_scrolled; c < column; ++c) x += column_width(grid, c) + 1;
  return x + column_width(grid, column) - 1 <= grid.size.columns;
}

// A locked cell shows the other columns from their first; any other is shown
// whole where it fits, the columns before it going out of sight as needed.
void keep_column_shown(BrowseGrid& grid) {
  if (grid.column < grid.locked) {
    grid.first_scrolled = grid.locked;
    return;
  }
  if (grid.column < grid.first_scrolled) grid.first_scrolled = grid.column;
  while (grid.first_scrolled < grid.column && !is_shown_whole(grid, grid.column)) ++grid.first_scrolled;
}

// {===== drawing

uint8_t attribute(int foreground) {
  return static_cast<uint8_t>((platform::colours().paper & 0x07) << 4 | (foreground & 0x0F) |
                              (foreground > 15 ? 0x80 : 0));
}

void put_text(std::vector<platform::Cell>& cells, int x, std::string_view text, uint8_t colour, bool is_data) {
  for (size_t i = 0; i < text.size() && x + static_cast<int>(i) <= static_cast<int>(cells.size()); ++i)
    cells[x - 1 + i] = platform::Cell{static_cast<uint8_t>(text[i]), colour, is_data};
}

void show_cells(int row, const std::vector<platform::Cell>& cells) {
  platform::copy_cells(row, 1, cells.data(), static_cast<int>(cells.size()));
}

// A row of the grid from a row in LIST's layout: the record number and mark,
// then each shown column with the blank before it.
void draw_layout_row(const BrowseGrid& grid, int screen_row, std::string_view row, uint8_t colour, bool is_record) {
  std::vector<platform::Cell> cells(grid.size.columns, platform::Cell{' ', colour});
  put_text(cells, 1, row.substr(0, number_part_width), colour, false);
  ShownColumn shown[datafile::max_fields];
  int count = shown_columns(grid, shown);
  for (int k = 0; k < count; ++k) {
    const ListColumn& column = grid.layout.columns[shown[k].column];
    std::string_view value = row.substr(std::min(row.size(), static_cast<size_t>(column.x - 1)), shown[k].width);
    put_text(cells, shown[k].x, value, colour, is_record && !column.is_number);
  }
  show_cells(screen_row, cells);
}

int hint_row(const BrowseGrid& grid) { return grid.size.rows; }

void draw_hints(const BrowseGrid& grid) {
  std::string hint = grid.is_read_only
                         ? " (read-only) F5:Record F7:Locate F8:Continue F1:Help Esc:Leave"
                         : " Enter:Edit F5:Record F7:Locate F8:Continue ^T:Mark F1:Help Esc:Leave";
  uint8_t window_colour =
      static_cast<uint8_t>((platform::colours().ink & 0x07) << 4 | (platform::colours().paper & 0x0F));
  std::vector<platform::Cell> cells(grid.size.columns, platform::Cell{' ', attribute(platform::colours().ink)});
  for (int x = 2; x < grid.size.columns; ++x) cells[x - 1] = platform::Cell{' ', window_colour};
  put_text(cells, 2, hint.substr(0, grid.size.columns - 2), window_colour, false);
  show_cells(hint_row(grid), cells);
}

// The whole value of a field as the cell line shows it: numbers of every type as
// exactly as they are stored, raw bytes as their digits, texts with the bytes the
// console would obey shown as dots.
std::string whole_value(const datafile::FieldDescriptor& field, const uint8_t* bytes) {
  if (datafile::is_numeric_type(field.type)) return datafile::exact_number_text(field.type, bytes);
  if (datafile::is_raw_type(field.type)) return std::string(datafile::decode_text(field.type, field.size, bytes).view());
  std::string text(datafile::stored_text(field.type, field.size, bytes));
  make_showable(text);
  return text;
}

}  // namespace

void set_up_grid(BrowseGrid& grid, datafile::DataFile& file, const int* fields, int field_count,
                 condition::Condition* condition, int lock, bool is_read_only) {
  grid.data = &file;
  grid.file = file_in_use(file);
  grid.record_count = datafile::record_count(file);
  grid.layout = list_layout_of(*grid.file.table, fields, field_count);
  grid.condition = condition;
  grid.lock = std::max(0, lock);
  grid.is_read_only = is_read_only;
  fit_to_screen(grid);
}

void fit_to_screen(BrowseGrid& grid) {
  grid.size = platform::screen_size();
  grid.page_rows = std::max(1, cell_line_row(grid) - grid_first_row);
  grid.locked = std::min(grid.lock, grid.layout.count);
  // The locked columns leave room for a column after them, or take the row whole.
  while (grid.locked > 0 && grid.locked < grid.layout.count && scrolled_start(grid) > grid.size.columns)
    --grid.locked;
  while (grid.locked > 0 && scrolled_start(grid) - 2 > grid.size.columns) --grid.locked;
  grid.first_scrolled = std::max(grid.first_scrolled, grid.locked);
  keep_column_shown(grid);
}

int64_t current_recno(const BrowseGrid& grid) { return grid.recnos.empty() ? 0 : grid.recnos[grid.row]; }

uint8_t* current_record(BrowseGrid& grid) {
  return grid.records.data() + static_cast<size_t>(grid.row) * grid.file.table->record_length;
}

GridMove show_record(BrowseGrid& grid, int64_t recno) {
  Found after = find_after(grid, recno - 1, grid.page_rows);
  if (!after.is_usable()) return failed_move(after);
  int missing = grid.page_rows - static_cast<int>(after.recnos.size());
  Found before = find_before(grid, recno - 1, missing);
  if (!before.is_usable()) return failed_move(before);
  int row = static_cast<int>(before.recnos.size());
  before.recnos.insert(before.recnos.end(), after.recnos.begin(), after.recnos.end());
  return take_page(grid, std::move(before.recnos), row);
}

GridMove show_from(BrowseGrid& grid, int64_t recno) {
  Found first = find_after(grid, recno - 1, 1);
  if (!first.is_usable()) return failed_move(first);
  return first.recnos.empty() ? show_last(grid) : show_record(grid, first.recnos[0]);
}

GridMove show_first(BrowseGrid& grid) { return show_from(grid, 1); }

GridMove show_last(BrowseGrid& grid) {
  Found last = find_before(grid, grid.record_count, grid.page_rows);
  if (!last.is_usable()) return failed_move(last);
  int row = static_cast<int>(last.recnos.size()) - 1;
  return take_page(grid, std::move(last.recnos), row);
}

GridMove scroll_page(BrowseGrid& grid, int delta) {
  if (grid.recnos.empty() || delta == 0) return GridMove::at_edge;
  const int shown = static_cast<int>(grid.recnos.size());
  const int wanted = std::abs(delta);
  Found found = delta > 0 ? find_after(grid, grid.recnos.back(), wanted) : find_before(grid, grid.recnos.front() - 1, wanted);
  if (!found.is_usable()) return failed_move(found);
  const int got = static_cast<int>(found.recnos.size());
  if (got == 0) {
    int edge = delta > 0 ? shown - 1 : 0;
    if (grid.row == edge) return GridMove::at_edge;
    grid.row = edge;  // no more records: the cursor goes the rest of the way
    return GridMove::moved;
  }
  std::vector<int64_t> page;
  int row = 0;
  if (delta > 0) {
    page = grid.recnos;
    page.insert(page.end(), found.recnos.begin(), found.recnos.end());
    int dropped = std::max(0, static_cast<int>(page.size()) - grid.page_rows);
    page.erase(page.begin(), page.begin() + dropped);
    row = grid.row - dropped + wanted;
  } else {
    page = found.recnos;
    page.insert(page.end(), grid.recnos.begin(), grid.recnos.end());
    page.resize(std::min<size_t>(page.size(), grid.page_rows));
    row = grid.row + got - wanted;
  }
  return take_page(grid, std::move(page), row);
}

GridMove move_cursor(BrowseGrid& grid, int delta) {
  int target = grid.row + delta;
  if (!grid.recnos.empty() && target >= 0 && target < static_cast<int>(grid.recnos.size())) {
    grid.row = target;
    return GridMove::moved;
  }
  return scroll_page(grid, delta);
}

void go_to_column(BrowseGrid& grid, int column) {
  if (grid.layout.count == 0) return;
  grid.column = std::clamp(column, 0, grid.layout.count - 1);
  keep_column_shown(grid);
}

CellPlace current_cell_place(const BrowseGrid& grid) {
  CellPlace place;
  place.row = grid_first_row + grid.row;
  ShownColumn shown[datafile::max_fields];
  int count = shown_columns(grid, shown);
  for (int k = 0; k < count; ++k)
    if (shown[k].column == grid.column) {
      place.x = shown[k].x;
      place.width = shown[k].width;
    }
  return place;
}

int cell_line_row(const BrowseGrid& grid) { return grid.size.rows - 1; }

void draw_page(BrowseGrid& grid) {
  load_marks(*grid.data);
  const uint8_t ink = attribute(platform::colours().ink), highlight = attribute(platform::highlight_colour());
  const int64_t length = grid.file.table->record_length;
  for (int k = 0; k < grid.page_rows; ++k) {
    int screen_row = grid_first_row + k;
    if (k >= static_cast<int>(grid.recnos.size())) {
      show_cells(screen_row, std::vector<platform::Cell>(grid.size.columns, platform::Cell{' ', ink}));
      continue;
    }
    std::string_view row = record_row(grid.layout, grid.records.data() + k * length, grid.recnos[k],
                                      is_marked(*grid.data, grid.recnos[k]));
    draw_layout_row(grid, screen_row, row, k == grid.row ? highlight : ink, true);
  }
}

void draw_cell_line(const BrowseGrid& grid) {
  const uint8_t ink = attribute(platform::colours().ink), highlight = attribute(platform::highlight_colour());
  std::vector<platform::Cell> cells(grid.size.columns, platform::Cell{' ', ink});
  if (!grid.recnos.empty() && grid.layout.count > 0) {
    const ListColumn& column = grid.layout.columns[grid.column];
    const datafile::FieldDescriptor& field = grid.file.table->field(column.field);
    const uint8_t* bytes = grid.records.data() + static_cast<size_t>(grid.row) * grid.file.table->record_length +
                           column.offset;
    std::string value = whole_value(field, bytes);
    std::string label = cat(field.name, " ", std::string(1, field.type), std::to_string(field.size));
    if (field.type == 'S') label += cat(" (", std::to_string(value.size()), ")");
    label += ": ";
    put_text(cells, 2, label, ink, false);
    put_text(cells, 2 + static_cast<int>(label.size()), value, highlight, !column.is_number);
  } else {
    put_text(cells, 2, "No record to show.", ink, false);
  }
  show_cells(cell_line_row(grid), cells);
}

void draw_grid(BrowseGrid& grid) {
  draw_layout_row(grid, grid_header_row, header_row(grid.layout), attribute(platform::colours().ink), false);
  draw_page(grid);
  draw_cell_line(grid);
  draw_hints(grid);
  place_grid_cursor(grid);
}

void place_grid_cursor(const BrowseGrid& grid) {
  platform::window(1, 1, grid.size.columns, grid.size.rows);
  CellPlace place = current_cell_place(grid);
  if (grid.recnos.empty() || place.x == 0)
    platform::goto_xy(1, cell_line_row(grid));
  else
    platform::goto_xy(place.x, place.row);
}

}  // namespace records
