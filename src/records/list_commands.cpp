// records/list_commands.cpp: LIST and DISPLAY.
// LIST walks its scope and writes a row per qualifying record, in pages of 18 rows
// under a header on the terminal (Esc at the page prompt stops); DISPLAY shows the
// current record in the same layout and leaves the position where it was.
#include <string>

#include "datafile/panel.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "records/commands.h"
#include "records/conventions.h"
#include "records/list_layout.h"
#include "records/record_walk.h"
#include "shell/state.h"

namespace records {
namespace {

constexpr int rows_per_page = 18;

// The page prompt between two full pages; false when the user answered Esc.
bool next_page(const std::string& header) {
  platform::write("Press <ESC> for quit or any key for continue...");
  datafile::key_wait();
  uint8_t key = platform::read_key();
  if (key == platform::key::extended) platform::read_key();
  if (key == platform::key::escape) {
    platform::goto_xy(1, platform::where_y());
    platform::clear_to_eol();
    return false;
  }
  platform::clear_window();
  write_row(header, false);
  return true;
}

// The selection, scope and condition of a listing; false when the command stops.
bool prepare_listing(unsigned clauses, RecordRange& range) {
  if (!require_file_in_use()) return false;
  if (!extract_clauses(clauses)) return false;
  if (!field_list_selection()) return false;
  if ((clauses & scope_clause) && !scope_range(range)) return false;
  return (clauses & for_clause) == 0 || prepare_condition();
}

}  // namespace

void list_command() {
  RecordRange range;
  if (!prepare_listing(scope_clause | field_clause | for_clause, range)) return;
  load_marks();
  ListLayout layout = list_layout();
  std::string header = header_row(layout);
  write_row(header);
  RecordWalk walk = start_walk(range);
  int rows_on_page = 0;
  int64_t recno = 0;
  while (next_record(walk, recno)) {
    if (!record_qualifies()) {
      if (shell::state.is_error) break;
      continue;
    }
    if (rows_on_page == rows_per_page && !platform::is_stream()) {
      if (!next_page(header)) {
        // The record read for the next page was not listed: it stays the current one.
        datafile::set_data_position(datafile::data_position() - datafile::current.table.record_length);
        break;
      }
      rows_on_page = 0;
    }
    write_row(record_row(layout, recno, is_marked(recno)));
    ++rows_on_page;
  }
  finish_walk(walk);
  datafile::position_refresh();
}

void display_command() {
  RecordRange unused;
  if (!prepare_listing(field_clause, unused)) return;
  int64_t recno = datafile::current_recno();
  if (recno > datafile::record_count()) {
    fail("End of file....");
    return;
  }
  int64_t record_start = (recno - 1) * datafile::current.table.record_length;
  datafile::set_data_position(record_start);
  datafile::record_read();
  datafile::set_data_position(record_start);
  load_marks();
  ListLayout layout = list_layout();
  write_row(header_row(layout));
  write_row(record_row(layout, recno, is_marked(recno)));
}

}  // namespace records
