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
  Pages pages = start_pages(header_row(layout), records_per_page);
  walk_in_use(file, input.range, &input.condition, [&](const condition::RecordView& view) {
    // Esc: the record that would open the next page stays the current one.
    return page_row(pages, record_row(layout, view.record, view.recno, is_marked(file, view.recno))) ? Step::next
                                                                                                    : Step::stop;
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
