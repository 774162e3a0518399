// records/record_form.cpp: the record form.
// The form edits a copy of the record and hands it back only when saved. Cells are
// laid out once per form: a page holds the fields that fit in its rows, a field is
// never split between pages, and a text longer than a row is one cell over several
// rows, edited as one text. Drawing goes around the stream output; only the
// refusals and the save question reach it.
#include "records/record_form.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "cmdline/navigation.h"
#include "datafile/current.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "records/conventions.h"
#include "records/question.h"
#include "records/record_conversion.h"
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
using platform::shown_control;
constexpr size_t max_title = 60;  // leaves room for "  (page p/n)" on the row

struct FormCell {
  int field = 0;  // field-table position, 1-based
  int width = 1;  // characters of the value
  int page = 0;
  int row = 0;    // first row in the command window
  int rows = 1;   // rows the value spans, text_row_width characters each
};

struct Form {
  uint8_t work[datafile::max_record_length];
  FormCell cells[datafile::max_fields];
  int cell_count = 0;
  int page_count = 1;
  int drawn_page = -1;
  Str title;
};

// One form at a time; its buffers stay off the stack, made on first use so that
// loading the module does not touch them.
Form& form() {
  static Form made;
  return made;
}

struct Quiet {
  Quiet() { platform::stream_quiet_begin(); }
  ~Quiet() { platform::stream_quiet_end(); }
};

const FieldDescriptor& field_of(const FormCell& cell) { return datafile::field(cell.field); }
uint8_t* bytes_of(const FormCell& cell) { return form().work + field_of(cell).offset; }

// {===== layout

int value_width(const FieldDescriptor& f) {
  switch (f.type) {
    case 'B': return 3;
    case 'I': return 6;
    case 'W': return 5;
    case 'L': return 11;
    case 'R': return real_width;
    case 'S': return f.size - 1;
    default: return 1;  // C
  }
}

void lay_out_cells() {
  form().cell_count = 0;
  int page = 0, row = first_field_row;
  for (int i = 1; i <= datafile::current.table.field_count; ++i) {
    const FieldDescriptor& f = datafile::field(i);
    bool is_stream = platform::is_stream();
    int width = is_stream ? stream_width : value_width(f);
    int rows = is_stream ? 1 : (width + text_row_width - 1) / text_row_width;
    if (row + rows > first_field_row + rows_per_page) {
      ++page;
      row = first_field_row;
    }
    form().cells[form().cell_count++] = {i, width, page, row, rows};
    row += rows;
  }
  form().page_count = page + 1;
}

// {===== values as the cells show them

// The decimals a real is shown with: those of its shortest exact text, at least 2,
// as many as fit in the editor's 12 cells. exact: that display reads back to it.
int real_decimals(double value, bool& is_exact) {
  std::string text = datafile::real_text(value);
  size_t point = text.find('.');
  bool is_fixed = text.find('E') == std::string::npos;
  int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
  int needed = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  int decimals = std::clamp(real_width - whole - 1, 0, std::max(2, needed));
  is_exact = is_fixed && needed <= decimals && whole <= real_width;
  return decimals;
}

std::string fixed_text(double value, int decimals) {
  return datafile::fixed_point_text(value, decimals).substr(0, real_width);
}

std::string with_colons(const std::string& text, bool has_colons) {
  return has_colons ? ":" + text + ":" : text;
}

// The characters of a text cell as the editor gets them: padded to the cell, with
// the bytes the console would obey instead of show replaced by a middle dot.
Str cell_text(const FormCell& cell) {
  const FieldDescriptor& f = field_of(cell);
  Str text = f.type == 'C' ? Str(std::string_view(reinterpret_cast<char*>(bytes_of(cell)), 1))
                           : datafile::decode_text('S', f.size, bytes_of(cell));
  Str part = text;
  part.set_length(cell.width);
  for (int i = 1; i <= part.length(); ++i) {
    uint8_t c = static_cast<uint8_t>(part[i]);
    if (platform::is_console_control(c)) part[i] = shown_control;
  }
  return part;
}

std::string number_text(const FormCell& cell) {
  const FieldDescriptor& f = field_of(cell);
  double value = datafile::decode_number(f.type, bytes_of(cell));
  if (f.type != 'R') return right_aligned(std::to_string(static_cast<int64_t>(value)), cell.width);
  bool is_exact = false;
  return right_aligned(fixed_text(value, real_decimals(value, is_exact)), cell.width);
}

// {===== drawing (kept out of the stream output)

void write_at(int column, int row, std::string_view text) {
  platform::goto_xy(column, row);
  platform::write(text);
}

// A real that its 12 cells cannot show exactly gets its exact text beside them.
void draw_real_note(const FormCell& cell) {
  platform::goto_xy(real_note_column, cell.row);
  platform::clear_to_eol();
  double value = datafile::decode_number('R', bytes_of(cell));
  bool is_exact = false;
  real_decimals(value, is_exact);
  if (!is_exact) platform::write("= " + datafile::real_text(value));
}

void draw_cell(const FormCell& cell) {
  const FieldDescriptor& f = field_of(cell);
  for (int k = 0; k < cell.rows; ++k) {
    platform::goto_xy(1, cell.row + k);
    platform::clear_to_eol();
  }
  write_at(name_column, cell.row, f.name.view());
  if (datafile::is_numeric_type(f.type)) {
    write_at(value_column, cell.row, with_colons(number_text(cell), screen::is_delimited));
    if (f.type == 'R') draw_real_note(cell);
    return;
  }
  Str text = cell_text(cell);
  platform::data_text_begin();  // the stored text shows in the data code page
  for (int k = 0; k < cell.rows; ++k)
    write_at(value_column, cell.row + k,
             with_colons(std::string(text.copy(k * text_row_width + 1, text_row_width)), true));
  platform::data_text_end();
}

void draw_page(int page) {
  Quiet quiet;
  if (page == form().drawn_page) return;
  platform::clear_window();
  platform::goto_xy(2, title_row);
  platform::text_colour(platform::highlight_colour());
  std::string title(form().title.view());
  if (title.size() > max_title) title = title.substr(0, max_title - 3) + "...";  // a long file name
  if (form().page_count > 1)
    title += "  (page " + std::to_string(page + 1) + "/" + std::to_string(form().page_count) + ")";
  platform::write(title);
  platform::text_colour(platform::colours.ink);
  for (int k = 0; k < form().cell_count; ++k)
    if (form().cells[k].page == page) draw_cell(form().cells[k]);
  write_at(2, hint_row, "Enter/\x19:next  \x18:back  Esc:end");
  form().drawn_page = page;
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
  if (platform::is_stream())
    cmdline::fail(text);
  else
    cmdline::message(text);
}

// {===== storing a cell's result; false when the value is refused

bool store_number(const FormCell& cell, double value) {
  const FieldDescriptor& f = field_of(cell);
  if (value == datafile::decode_number(f.type, bytes_of(cell))) return true;  // keep the bytes
  if (datafile::encode_number(f.type, value, bytes_of(cell))) return true;
  form_message(cat("Value out of range for field ", f.name, "...."));
  return false;
}

// A text cell's characters back into the field; unchanged ones keep their bytes.
void store_text(const FormCell& cell, const Str& shown, Str typed) {
  typed.set_length(cell.width);
  if (typed == shown) return;
  const FieldDescriptor& f = field_of(cell);
  uint8_t* bytes = bytes_of(cell);
  // Dots standing where the field held a control byte are that byte still.
  Str before = f.type == 'C' ? Str(std::string_view(reinterpret_cast<char*>(bytes), 1))
                             : datafile::decode_text('S', f.size, bytes);
  for (int i = 1; i <= typed.length(); ++i)
    if (typed[i] == shown_control && shown[i] == shown_control) typed[i] = before[i];
  if (f.type == 'C') {
    bytes[0] = static_cast<uint8_t>(typed[1]);
    return;
  }
  Str text = before;
  text.set_length(f.size - 1);
  for (int i = 1; i <= cell.width; ++i) text[i] = typed[i];
  int length = text.length();
  while (length > 0 && text[length] == ' ') --length;
  text.set_length(length);
  datafile::encode_text('S', f.size, text, bytes);
}

// Stream mode: a line typed for the field, read as every typed value of its type.
bool store_typed_line(const FormCell& cell, Str typed) {
  const FieldDescriptor& f = field_of(cell);
  int length = typed.length();
  while (length > 0 && typed[length] == ' ') --length;
  typed.set_length(length);
  if (typed.empty()) return true;  // an empty line keeps the field
  if (f.type == 'C' || f.type == 'S') {
    Str text = typed;
    if (text == datafile::decode_text(f.type, f.size, bytes_of(cell))) return true;
    datafile::encode_text(f.type, f.size, text, bytes_of(cell));
    return true;
  }
  double value = 0;
  switch (datafile::read_field_number(f.type, typed.view(), value)) {
    case datafile::NumberReading::number: return store_number(cell, value);
    case datafile::NumberReading::out_of_range:
      form_message(cat("Value out of range for field ", f.name, "...."));
      return false;
    case datafile::NumberReading::not_whole:
      form_message(cat("Whole number expected for field ", f.name, "..( see ", typed, "..."));
      return false;
    case datafile::NumberReading::not_a_number: break;
  }
  form_message(cat("Invalid number for field ", f.name, "..( see ", typed, "..."));
  return false;
}

// {===== editing a cell

bool edit_number(const FormCell& cell) {
  const FieldDescriptor& f = field_of(cell);
  uint8_t* bytes = bytes_of(cell);
  int row = cell.row, column = value_column;
  switch (f.type) {
    case 'B': {
      uint8_t result = 0;
      screen::byte_editor(bytes[0], row, column, cell.width, result);
      return store_number(cell, result);
    }
    case 'I': {
      int16_t result = 0;
      screen::integer_editor(datafile::get_i16(bytes), row, column, cell.width, result);
      return store_number(cell, result);
    }
    case 'W': {
      uint16_t result = 0;
      screen::word_editor(datafile::get_u16(bytes), row, column, cell.width, result);
      return store_number(cell, result);
    }
    case 'L': {
      int32_t result = 0;
      screen::long_editor(datafile::get_i32(bytes), row, column, cell.width, result);
      return store_number(cell, result);
    }
    default: {  // R
      double value = datafile::real48_decode(bytes), result = 0;
      bool is_exact = false;
      int decimals = real_decimals(value, is_exact);
      screen::real_editor(value, static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                          static_cast<uint8_t>(cell.width), static_cast<uint8_t>(decimals), result);
      bool is_stored = store_number(cell, result);
      // The editor showed its own decimals; the cell shows what is stored now.
      Quiet quiet;
      draw_cell(cell);
      return is_stored;
    }
  }
}

// A character the data code page lacks was in the line a script gave the cell:
// the value is refused, never stored without it. (In the terminal the user saw
// the value without it, and heard the bell.)
bool refuse_typed_character(const FieldDescriptor& f) {
  char32_t refused = 0;
  if (!platform::take_refused_character(refused) || !platform::is_stream()) return false;
  form_message(cat(platform::refusal_text(refused), ": field ", f.name, "...."));
  return true;
}

// Edits one cell; false when its value was refused and the cell must be edited again.
bool edit_cell(const FormCell& cell) {
  draw_page(cell.page);
  const FieldDescriptor& f = field_of(cell);
  Str typed;
  if (platform::is_stream()) {
    {
      Quiet quiet;
      platform::forget_refused_character();
      screen::string_editor(Str(), cell.row, value_column, cell.width, typed);
    }
    if (cmdline::navigation.is_escape) screen::skip_rest_of_line();
    if (refuse_typed_character(f)) return false;
    return store_typed_line(cell, typed);
  }
  if (datafile::is_numeric_type(f.type)) {
    Quiet quiet;
    return edit_number(cell);
  }
  Str shown = cell_text(cell);
  {
    Quiet quiet;
    platform::forget_refused_character();
    screen::string_editor(shown, cell.row, value_column, cell.width, typed, text_row_width);
  }
  if (refuse_typed_character(f)) return false;
  store_text(cell, shown, typed);
  Quiet quiet;
  draw_cell(cell);  // the editor leaves its text right-aligned
  return true;
}

}  // namespace

FormOutcome record_form(std::string_view title, uint8_t* record) {
  const uint16_t length = datafile::current.table.record_length;
  std::memcpy(form().work, record, length);
  form().title = title;
  form().drawn_page = -1;
  lay_out_cells();
  int at = 0;
  for (;;) {
    const FormCell& cell = form().cells[at];
    bool is_accepted = edit_cell(cell);
    if (cmdline::navigation.is_escape) {
      clear_message_row();
      platform::goto_xy(1, message_row);
      bool is_saved = ask_yes_no("Save this record ? (Y/N)");
      if (is_saved) std::memcpy(record, form().work, length);
      return {is_saved, true};
    }
    if (!is_accepted && platform::is_stream()) return {false, false, true};
    if (!is_accepted) continue;
    clear_message_row();
    if (cmdline::navigation.is_step_back) {
      if (at > 0) --at;
      continue;
    }
    if (++at == form().cell_count) {
      std::memcpy(record, form().work, length);
      return {true, false};
    }
  }
}

void empty_record(uint8_t* record) { put_empty_record(datafile::current.table, record); }

}  // namespace records
