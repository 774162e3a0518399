// records/commands/list_commands.cpp: LIST and DISPLAY.
// LIST walks its scope and writes a row per qualifying record, in pages under a
// header on the terminal (Esc at the page prompt stops): at most 18 records, and
// no more than fit the window under the header with the prompt's row, a row wider
// than the window taking the rows it wraps onto; a real that needs more than its
// 14 columns is written in fewer digits. DISPLAY shows the current record in the
// same layout, its reals in their exact text however wide, and leaves the
// position where it was. LIST STRUCTURE and DISPLAY STRUCTURE (the latter in
// pages) show the structure set against the file: records/commands/structure_report.h.
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/list_layout.h"
#include "records/engines/record_walk.h"
#include "records/commands/structure_report.h"
#include "screen/panel.h"

namespace records {
namespace {

constexpr int records_per_page = 18;

}  // namespace

void list_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  Arguments rest;
  if (is_structure_form(arguments, rest)) {
    structure_command(file, rest, false, session.settings.is_undo_on);
    return;
  }
  CommandInput input;
  if (!require_file_in_use(file) ||
      !build_input(file, arguments, scope_clause | field_clause | for_clause, input))
    return;
  load_marks(file);
  ListLayout layout = list_layout(file.table, input.selection);
  std::string header = header_row(layout);
  write_row(header);
  const bool is_paged = !platform::is_stream();
  const int header_rows = shown_rows(header), room = page_rows();
  int records_on_page = 0, rows_used = header_rows;
  walk_in_use(file, input.range, &input.condition, [&](const condition::RecordView& view) {
    std::string_view row = record_row(layout, view.record, view.recno, is_marked(file, view.recno));
    int rows = is_paged ? shown_rows(row) : 1;
    bool is_page_full = records_on_page == records_per_page || rows_used + rows > room;
    // A page always holds one record, even one taller than the window.
    if (is_paged && records_on_page > 0 && is_page_full) {
      // Esc: the record that would open the next page stays the current one.
      if (!next_page(header)) return Step::stop;
      records_on_page = 0;
      rows_used = header_rows;
    }
    write_row(row);
    ++records_on_page;
    rows_used += rows;
    return Step::next;
  });
  screen::position_refresh(file);
}

void display_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  Arguments rest;
  if (is_structure_form(arguments, rest)) {
    structure_command(file, rest, true, session.settings.is_undo_on);
    return;
  }
  CommandInput input;
  if (!require_file_in_use(file) || !build_input(file, arguments, field_clause, input)) return;
  int64_t recno = 0;
  if (!read_current_record(file, recno)) return;
  load_marks(file);
  ListLayout layout = list_layout(file.table, input.selection);
  fit_reals_to(layout, file.record);
  write_row(header_row(layout));
  write_row(record_row(layout, file.record, recno, is_marked(file, recno)));
}

}  // namespace records
