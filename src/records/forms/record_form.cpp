// records/forms/record_form.cpp: the record form.
// The form edits a copy of the record and hands it back only when saved. Cells are
// laid out once per form: a page holds the fields that fit in its rows, a field is
// never split between pages, and a text longer than a row is one cell over several
// rows, edited as one text. Drawing goes around the stream output; only the
// refusals and the save question reach it.
#include "records/forms/record_form.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "cmdline/navigation.h"
#include "datafile/data_file.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/script_input.h"
#include "records/engines/record_conversion.h"
#include "records/forms/field_cell.h"
#include "records/input/conventions.h"
#include "records/input/question.h"
#include "screen/field_editors.h"
#include "screen/panel.h"

namespace records {
namespace {

using datafile::FieldDescriptor;

// Rows and columns of the form in the command window.
constexpr int title_row = 1, first_field_row = 2, rows_per_page = 17;
constexpr int message_row = 19, hint_row = 20;
constexpr int name_column = 2, value_column = 18;
constexpr int text_row_width = 60;  // ":" at 18, characters 19..78, ":" at 79
constexpr int real_width = screen::real_field_capacity;
constexpr int real_note_column = value_column + real_width + 3;
constexpr int stream_width = 255;   // a typed line never fills it
constexpr size_t max_title = 60;  // leaves room for "  (page p/n)" on the row

struct FormCell {
  int field = 0;  // field-table position, 1-based
  int width = 1;  // characters of the value
  int page = 0;
  int row = 0;    // first row in the command window
  int rows = 1;   // rows the value spans, text_row_width characters each
};

// The form being shown: the fields it edits, its cells and the record as typed so
// far; a local of record_form.
struct Form {
  const datafile::FieldTable* table = nullptr;
  uint8_t work[datafile::max_record_length];
  FormCell cells[datafile::max_fields];
  int cell_count = 0;
  int page_count = 1;
  int drawn_page = -1;
  Str title;
};

struct Quiet {
  Quiet() { platform::stream_quiet_begin(); }
  ~Quiet() { platform::stream_quiet_end(); }
};

const FieldDescriptor& field_of(const Form& form, const FormCell& cell) { return form.table->field(cell.field); }
uint8_t* bytes_of(Form& form, const FormCell& cell) { return form.work + field_of(form, cell).offset; }

// {===== layout

// A whole number's cells hold its type's widest value; the reals (and Y) have the
// real editor's cells.
int value_width(const FieldDescriptor& f) {
  if (datafile::is_whole_type(f.type)) return datafile::widest_number_text(f.type);
  if (datafile::is_numeric_type(f.type)) return real_width;
  if (datafile::is_raw_type(f.type)) return 2 * f.size;
  return f.type == 'S' ? f.size - 1 : 1;
}

void lay_out_cells(Form& form) {
  form.cell_count = 0;
  int page = 0, row = first_field_row;
  for (int i = 1; i <= form.table->field_count; ++i) {
    const FieldDescriptor& f = form.table->field(i);
    bool is_stream = platform::reads_lines();
    int width = is_stream ? stream_width : value_width(f);
    int rows = is_stream ? 1 : (width + text_row_width - 1) / text_row_width;
    if (row + rows > first_field_row + rows_per_page) {
      ++page;
      row = first_field_row;
    }
    form.cells[form.cell_count++] = {i, width, page, row, rows};
    row += rows;
  }
  form.page_count = page + 1;
}

// {===== values as the cells show them

std::string fixed_text(const datafile::Number& value, int decimals) {
  return datafile::fixed_point_value_text(value, decimals).substr(0, real_width);
}

std::string with_colons(const std::string& text, bool has_colons) {
  return has_colons ? ":" + text + ":" : text;
}

// The characters of a text cell as the editor gets them.
Str shown_text(Form& form, const FormCell& cell) {
  return records::cell_text(field_of(form, cell), bytes_of(form, cell), cell.width);
}

std::string number_text(Form& form, const FormCell& cell) {
  const FieldDescriptor& f = field_of(form, cell);
  const uint8_t* bytes = bytes_of(form, cell);
  if (datafile::is_whole_type(f.type)) return right_aligned(datafile::number_text(f.type, bytes), cell.width);
  bool is_exact = false;
  int decimals = real_decimals(f, bytes, is_exact);
  return right_aligned(fixed_text(datafile::decode_value(f.type, bytes), decimals), cell.width);
}

// {===== drawing (kept out of the stream output)

void write_at(int column, int row, std::string_view text) {
  platform::goto_xy(column, row);
  platform::write(text);
}

// A real that its 12 cells cannot show exactly gets its exact text beside them.
void draw_real_note(Form& form, const FormCell& cell) {
  platform::goto_xy(real_note_column, cell.row);
  platform::clear_to_eol();
  const FieldDescriptor& f = field_of(form, cell);
  bool is_exact = false;
  real_decimals(f, bytes_of(form, cell), is_exact);
  if (!is_exact) platform::write("= " + datafile::number_text(f.type, bytes_of(form, cell)));
}

void draw_cell(Form& form, const FormCell& cell) {
  const FieldDescriptor& f = field_of(form, cell);
  for (int k = 0; k < cell.rows; ++k) {
    platform::goto_xy(1, cell.row + k);
    platform::clear_to_eol();
  }
  write_at(name_column, cell.row, f.name.view());
  if (datafile::is_numeric_type(f.type)) {
    write_at(value_column, cell.row, with_colons(number_text(form, cell), screen::is_delimited));
    if (!datafile::is_whole_type(f.type)) draw_real_note(form, cell);
    return;
  }
  Str text = shown_text(form, cell);
  platform::data_text_begin();  // the stored text shows in the data code page
  for (int k = 0; k < cell.rows; ++k)
    write_at(value_column, cell.row + k,
             with_colons(std::string(text.copy(k * text_row_width + 1, text_row_width)), true));
  platform::data_text_end();
}

void draw_page(Form& form, int page) {
  Quiet quiet;
  if (page == form.drawn_page) return;
  platform::clear_window();
  platform::goto_xy(2, title_row);
  platform::text_colour(platform::highlight_colour());
  std::string title(form.title.view());
  if (title.size() > max_title) title = title.substr(0, max_title - 3) + "...";  // a long file name
  if (form.page_count > 1)
    title += "  (page " + std::to_string(page + 1) + "/" + std::to_string(form.page_count) + ")";
  platform::write(title);
  platform::text_colour(platform::colours().ink);
  for (int k = 0; k < form.cell_count; ++k)
    if (form.cells[k].page == page) draw_cell(form, form.cells[k]);
  write_at(2, hint_row, "Enter/\x19:next  \x18:back  Esc:end");
  form.drawn_page = page;
}

void clear_message_row() {
  Quiet quiet;
  platform::goto_xy(1, message_row);
  platform::clear_to_eol();
}

// A refusal on the message row; it reaches the stream output as one line. There
// it ends the form and fails the script's line.
void form_message(std::string_view text) {
  clear_message_row();
  if (platform::reads_lines())
    cmdline::fail(text);
  else
    cmdline::message(text);
}

// A character the data code page lacks was in the line a script gave the cell:
// the value is refused, never stored without it. (In the terminal the user saw
// the value without it, and heard the bell.)
bool refuse_typed_character(const FieldDescriptor& f) {
  char32_t refused = 0;
  if (!platform::take_refused_character(refused) || !platform::reads_lines()) return false;
  form_message(cat(platform::refusal_text(refused), ": field ", f.name, "...."));
  return true;
}

// Edits one cell; false when its value was refused and the cell must be edited
// again. left: how the cell was left.
bool edit_cell(Form& form, const FormCell& cell, cmdline::NavigationFlags& left) {
  draw_page(form, cell.page);
  const FieldDescriptor& f = field_of(form, cell);
  const bool is_stream = platform::reads_lines();
  // Stream mode: the cell is a line of the script, typed into an empty text.
  screen::FieldEditor editor =
      is_stream ? screen::string_field_editor(Str(), cell.row, value_column, cell.width)
                : field_editor(f, bytes_of(form, cell), cell.row, value_column, cell.width, text_row_width);
  {
    Quiet quiet;
    platform::forget_refused_character();
    screen::edit_field(editor);
  }
  left = editor.left_with;
  if (is_stream && left.is_escape) screen::skip_rest_of_line();
  if (refuse_typed_character(f)) return false;
  std::string refusal;
  bool is_stored = is_stream ? store_typed_line(f, editor.text, bytes_of(form, cell), refusal)
                             : store_edited(f, editor, bytes_of(form, cell), refusal);
  if (!is_stored) {
    form_message(refusal);
    return false;
  }
  // The editor leaves a text right-aligned and a real in its own decimals; the
  // cell shows what is stored now.
  if (!is_stream) {
    Quiet quiet;
    draw_cell(form, cell);
  }
  return true;
}

}  // namespace

FormOutcome record_form(const datafile::FieldTable& table, std::string_view title, uint8_t* record) {
  Form form;
  form.table = &table;
  const uint16_t length = form.table->record_length;
  std::memcpy(form.work, record, length);
  form.title = title;
  lay_out_cells(form);
  int at = 0;
  bool is_going_back = false;
  for (;;) {
    const FormCell& cell = form.cells[at];
    if (datafile::is_raw_type(field_of(form, cell).type)) {
      // Raw bytes are shown and passed over, on the way the user goes; a script
      // gives them no line.
      draw_page(form, cell.page);
      is_going_back = is_going_back && at > 0;
      at += is_going_back ? -1 : 1;
      if (at < form.cell_count) continue;
      std::memcpy(record, form.work, length);
      return {true, false};
    }
    cmdline::NavigationFlags left;
    bool is_accepted = edit_cell(form, cell, left);
    is_going_back = left.is_step_back;
    if (left.is_escape) {
      clear_message_row();
      platform::goto_xy(1, message_row);
      bool is_saved = ask_yes_no("Save this record ? (Y/N)");
      if (is_saved) std::memcpy(record, form.work, length);
      return {is_saved, true};
    }
    if (!is_accepted && platform::reads_lines()) return {false, false, true};
    if (!is_accepted) continue;
    clear_message_row();
    if (left.is_step_back) {
      if (at > 0) --at;
      continue;
    }
    if (++at == form.cell_count) {
      std::memcpy(record, form.work, length);
      return {true, false};
    }
  }
}

}  // namespace records
