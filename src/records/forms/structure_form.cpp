// records/forms/structure_form.cpp: the structure form.
// The form works on a copy of the table and hands it back only when saved. Every
// cell is checked as it is left, so the table is a valid structure at all times
// but for the new row; drawing goes around the stream output, and only the
// form's refusals reach it.
#include "records/forms/structure_form.h"

#include <string>

#include "cmdline/message.h"
#include "cmdline/navigation.h"
#include "datafile/data_file.h"
#include "datafile/descriptor.h"
#include "datafile/numbers.h"
#include "platform/console.h"
#include "platform/script_input.h"
#include "screen/field_editors.h"
#include "screen/panel.h"

namespace records {
namespace {

using datafile::FieldDescriptor;
using datafile::FieldTable;

// Rows and columns of the form in the command window.
constexpr int title_row = 1, heading_row = 2, first_field_row = 3, fields_per_page = 16;
constexpr int message_row = 19, hint_row = 20;
constexpr int name_column = 5, name_width = 15;
constexpr int type_column = 23;
constexpr int size_column = 27, size_width = 3;
constexpr int offset_column = 33, offset_width = 6;
constexpr int size_note_column = 42;
// The hint row's two texts: the keys, and the type letters while a type cell is
// edited (the Pascal names are on the help page of MODIFY).
constexpr std::string_view key_hint = "Enter:next \x18:back  empty name:save  Esc:cancel";
constexpr int hint_width = 52;  // the record length stands after it
constexpr int largest_offset = 255;
constexpr int default_string_size = 10;

enum class Cell { name, type, size };

struct Form {
  FieldTable work;  // the fields as entered; offsets follow the sizes
  FieldOrigins origins;  // by field of work
  int field = 1;        // field of the cell being edited; field_count + 1: the new row
  Cell cell = Cell::name;
  int drawn_page = -1;
};

// {===== drawing (kept out of the stream output)

struct Quiet {
  Quiet() { platform::stream_quiet_begin(); }
  ~Quiet() { platform::stream_quiet_end(); }
};

int page_of(int field) { return (field - 1) / fields_per_page; }
int row_of(int field) { return first_field_row + (field - 1) % fields_per_page; }

void write_at(int column, int row, std::string_view text) {
  platform::goto_xy(column, row);
  platform::write(text);
}

// A hint over the one before it.
void write_hint(std::string_view text) {
  std::string line(text);
  line.resize(hint_width, ' ');
  write_at(2, hint_row, line);
}

void place_offsets(FieldTable& table) {
  int offset = 0;
  for (int i = 0; i < table.field_count; ++i) {
    table.fields[i].offset = static_cast<uint8_t>(offset > 255 ? 255 : offset);
    offset += table.fields[i].size;
  }
  table.record_length = static_cast<uint16_t>(offset);
}

void draw_row(const Form& form, int field) {
  int row = row_of(field);
  platform::goto_xy(1, row);
  platform::clear_to_eol();
  if (field > form.work.field_count + 1) return;
  write_at(1, row, right_aligned(std::to_string(field), 3));
  if (field == form.work.field_count + 1) {
    write_at(name_column, row, ":" + std::string(name_width, ' ') + ":");
    return;
  }
  const FieldDescriptor& f = form.work.fields[field - 1];
  std::string name(f.name.view());
  name.resize(name_width, ' ');
  write_at(name_column, row, ":" + name + ":");
  write_at(type_column, row, std::string(":") + f.type + ":");
  std::string size = right_aligned(std::to_string(f.size), size_width);
  if (screen::is_delimited) size = ":" + size + ":";
  write_at(size_column, row, size);
  write_at(offset_column, row, right_aligned(std::to_string(f.offset), offset_width));
}

void draw_record_length(const Form& form) {
  platform::goto_xy(58, hint_row);
  platform::clear_to_eol();
  platform::write("Record: " + std::to_string(form.work.record_length) + " B");
}

// Draws the page of form.field when it is not the one on the screen, or from
// `from` on when its rows changed.
void draw_page(Form& form, int from = 0) {
  Quiet quiet;
  int page = page_of(form.field);
  int first = page * fields_per_page + 1;
  if (page != form.drawn_page) from = first;
  if (from == 0) return;
  for (int field = std::max(from, first); field < first + fields_per_page; ++field) draw_row(form, field);
  form.drawn_page = page;
  draw_record_length(form);
}

void draw_frame(std::string_view structure_name) {
  Quiet quiet;
  platform::clear_window();
  std::string title = "Structure of " + std::string(structure_name);
  if (title.size() > 78) title = "Structure of ..." + title.substr(title.size() - 62);
  platform::goto_xy(2, title_row);
  platform::text_colour(platform::highlight_colour());
  platform::write(title);
  platform::text_colour(platform::colours().ink);
  write_at(2, heading_row, "Nr");
  write_at(name_column + 1, heading_row, "Name");
  write_at(type_column - 1, heading_row, "Type");
  write_at(size_column + 1, heading_row, "Size");
  write_at(offset_column, heading_row, "Offset");
  // A Pascal string[n] takes n + 1 bytes: its length byte comes first.
  write_at(size_note_column, heading_row, "S size = length + 1 (string[25]: 26)");
  write_hint(key_hint);
}

// A refusal on the message row; it reaches the stream output as one line. There
// it ends the form and fails the script's line.
void form_message(std::string_view text) {
  {
    Quiet quiet;
    platform::goto_xy(1, message_row);
    platform::clear_to_eol();
  }
  if (platform::reads_lines())
    cmdline::fail(text);
  else
    cmdline::message(text);
}

void clear_message() {
  Quiet quiet;
  platform::goto_xy(1, message_row);
  platform::clear_to_eol();
}

// {===== checks

bool is_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_valid_name(std::string_view name) {
  for (char c : name)
    if (!is_name_character(c)) return false;
  return true;
}

bool is_duplicate(const Form& form, std::string_view name) {
  for (int i = 1; i <= form.work.field_count; ++i)
    if (i != form.field && form.work.fields[i - 1].name.view() == name) return true;
  return false;
}

// The offsets and the record length the table would have; the refusal, or empty.
std::string_view layout_fault(FieldTable& table) {
  int offset = 0;
  for (int i = 0; i < table.field_count; ++i) {
    if (offset > largest_offset) return "Field offset over 255....";
    offset += table.fields[i].size;
  }
  if (offset > datafile::max_record_length) return "Record over 1000 bytes....";
  place_offsets(table);
  return {};
}

// Applies a change to the field being edited; refused (and undone) when the
// structure could no longer be stored.
bool change_field(Form& form, const FieldDescriptor& changed) {
  FieldDescriptor& field = form.work.fields[form.field - 1];
  FieldDescriptor before = field;
  field = changed;
  std::string_view fault = layout_fault(form.work);
  if (fault.empty()) return true;
  field = before;
  place_offsets(form.work);
  form_message(fault);
  return false;
}

Str trimmed_upper(const Str& text) {
  std::string_view view = text.view();
  size_t first = view.find_first_not_of(' ');
  if (first == std::string_view::npos) return Str();
  view = view.substr(first, view.find_last_not_of(' ') - first + 1);
  Str upper(view);
  for (int i = 1; i <= upper.length(); ++i) upper[i] = upper_ascii(upper[i]);
  return upper;
}

// {===== moving between cells

// S and X fields are as long as their size cell says; the other types fix theirs.
bool has_size_cell(char type) { return datafile::type_size(type) == 0; }

Cell last_cell(const Form& form, int field) {
  return has_size_cell(form.work.fields[field - 1].type) ? Cell::size : Cell::type;
}

void step_back(Form& form) {
  if (form.cell == Cell::size) {
    form.cell = Cell::type;
  } else if (form.cell == Cell::type) {
    form.cell = Cell::name;
  } else if (form.field > 1) {
    --form.field;
    form.cell = last_cell(form, form.field);
  }
}

void step_forward(Form& form) {
  if (form.cell == Cell::name) {
    form.cell = Cell::type;
  } else if (form.cell == Cell::type && has_size_cell(form.work.fields[form.field - 1].type)) {
    form.cell = Cell::size;
  } else {
    ++form.field;
    form.cell = Cell::name;
  }
}

void move_on(Form& form) {
  if (cmdline::navigation.is_step_back)
    step_back(form);
  else
    step_forward(form);
}

// {===== the cells; each returns false when the form must stay on the cell

void delete_field(Form& form) {
  FieldTable& table = form.work;
  for (int i = form.field; i < table.field_count; ++i) {
    table.fields[i - 1] = table.fields[i];
    form.origins.of[i - 1] = form.origins.of[i];
  }
  --table.field_count;
  place_offsets(table);
  draw_page(form, form.field);
}

enum class NameOutcome { stay, moved, save };

// The name cell left as it was shown: the stored name stays as it is.
NameOutcome keep_name(Form& form) {
  clear_message();
  move_on(form);
  return NameOutcome::moved;
}

NameOutcome leave_name(Form& form, const Str& shown, const Str& as_left) {
  FieldTable& table = form.work;
  bool is_new_row = form.field == table.field_count + 1;
  if (!is_new_row && as_left == shown) return keep_name(form);
  Str typed = trimmed_upper(as_left);
  if (typed.empty()) {
    if (!is_new_row) {
      delete_field(form);
      return NameOutcome::stay;
    }
    if (cmdline::navigation.is_step_back) {
      step_back(form);
      return NameOutcome::moved;
    }
    if (table.field_count > 0) return NameOutcome::save;
    form_message("A structure needs at least one field....");
    return NameOutcome::stay;
  }
  if (!is_valid_name(typed)) {
    form_message(cat("Invalid field name..( see ", typed, "..."));
    return NameOutcome::stay;
  }
  if (is_duplicate(form, typed)) {
    form_message(cat("Duplicate field name..( see ", typed, "..."));
    return NameOutcome::stay;
  }
  if (is_new_row) {
    if (table.field_count == datafile::max_fields) {
      form_message("At most 50 fields....");
      return NameOutcome::stay;
    }
    if (table.record_length > largest_offset) {
      form_message("Field offset over 255....");
      return NameOutcome::stay;
    }
    form.origins.of[table.field_count] = -1;
    FieldDescriptor& added = table.fields[table.field_count++];
    added = FieldDescriptor{};
    added.type = 'S';
    added.size = default_string_size;
    place_offsets(table);
  }
  table.fields[form.field - 1].name = typed;
  clear_message();
  draw_page(form, form.field);
  move_on(form);
  return NameOutcome::moved;
}

bool leave_type(Form& form, const Str& typed) {
  FieldDescriptor changed = form.work.fields[form.field - 1];
  char letter = typed.empty() ? ' ' : typed[1];
  int fixed_size = datafile::type_size(letter);
  if (typed.length() != 1 || fixed_size < 0) {
    form_message(cat("Invalid field type..( see ", typed, "..."));
    draw_page(form, form.field);
    return false;
  }
  if (fixed_size > 0)
    changed.size = static_cast<uint8_t>(fixed_size);
  else if (!has_size_cell(changed.type) || !datafile::is_size_allowed(letter, changed.size))
    changed.size = default_string_size;
  changed.type = letter;
  bool is_changed = change_field(form, changed);
  if (is_changed) clear_message();
  draw_page(form, form.field);
  return is_changed;
}

std::string_view size_refusal(char type) {
  return type == 'X' ? "Filler size must be 1 to 255...." : "String size must be 2 to 255....";
}

bool leave_size(Form& form, uint8_t size) {
  char type = form.work.fields[form.field - 1].type;
  if (!datafile::is_size_allowed(type, size)) {
    form_message(size_refusal(type));
    draw_page(form, form.field);
    return false;
  }
  FieldDescriptor changed = form.work.fields[form.field - 1];
  changed.size = size;
  bool is_changed = change_field(form, changed);
  if (is_changed) clear_message();
  draw_page(form, form.field);
  return is_changed;
}

// {===== reading a cell

// What a cell was left with: the text of a name or type cell, the size of a size cell.
struct CellInput {
  Str typed;
  uint8_t size = 0;
};

// The terminal: the cell's own editor, starting from what the cell holds.
void edit_cell(const Form& form, const FieldDescriptor& current, const Str& shown, CellInput& input) {
  int row = row_of(form.field);
  screen::FieldEditor editor =
      form.cell == Cell::name   ? screen::string_field_editor(shown, row, name_column, name_width)
      : form.cell == Cell::type ? screen::string_field_editor(Str(std::string_view(&current.type, 1)), row, type_column, 1)
                                : screen::whole_number_editor(screen::EditorType::byte, current.size, row, size_column,
                                                              size_width);
  Quiet quiet;
  // The letters a type cell takes, on the hint row while it is edited (the
  // message row keeps a refusal).
  if (form.cell == Cell::type) write_hint(cat("Types ", datafile::type_letters, " (F1 on MODI)"));
  screen::edit_field(editor);
  if (form.cell == Cell::type) write_hint(key_hint);
  if (form.cell == Cell::size)
    input.size = static_cast<uint8_t>(editor.whole_result);
  else
    input.typed = editor.text;
}

// Stream mode: every cell reads one line of the script, as the record form reads
// one per field; keystrokes would let a type letter end its cell and hand the line
// end to the next one. An empty line keeps what the cell holds (on the row after
// the last field it saves); false when a size line is no number of 0-255.
bool read_cell_line(const Form& form, const FieldDescriptor& current, const Str& shown, CellInput& input) {
  constexpr int line_width = 255;  // a typed line never fills it
  screen::FieldEditor editor = screen::string_field_editor(Str(), row_of(form.field), name_column, line_width);
  {
    Quiet quiet;
    screen::edit_field(editor);
  }
  const Str& line = editor.text;
  if (cmdline::navigation.is_escape) screen::skip_rest_of_line();
  bool is_empty = trimmed_upper(line).empty();
  if (form.cell == Cell::name) {
    input.typed = is_empty ? shown : line;
    return true;
  }
  if (form.cell == Cell::type) {
    input.typed = is_empty ? Str(std::string_view(&current.type, 1)) : line;
    return true;
  }
  int32_t size = current.size;
  bool is_size = is_empty || (datafile::read_whole32(line.view(), size) == datafile::NumberReading::number &&
                               size >= 0 && size <= 255);
  if (!is_size) {
    form_message(size_refusal(current.type));
    return false;
  }
  input.size = static_cast<uint8_t>(size);
  return true;
}

}  // namespace

bool structure_form(std::string_view structure_name, datafile::FieldTable& table,
                    FieldOrigins* origins, FormStart start) {
  Form form;
  form.work = table;
  if (start == FormStart::after_last_field) form.field = table.field_count + 1;
  for (int i = 0; i < datafile::max_fields; ++i) form.origins.of[i] = i < table.field_count ? i : -1;
  place_offsets(form.work);
  draw_frame(structure_name);
  const bool is_stream = platform::reads_lines();
  for (;;) {
    draw_page(form);
    bool is_new_row = form.field == form.work.field_count + 1;
    FieldDescriptor current = is_new_row ? FieldDescriptor{} : form.work.fields[form.field - 1];
    Str shown(current.name.view());
    shown.set_length(name_width);
    CellInput input{Str(), current.size};
    bool is_read = true;
    if (is_stream)
      is_read = read_cell_line(form, current, shown, input);
    else
      edit_cell(form, current, shown, input);
    if (cmdline::navigation.is_escape) return false;
    if (is_read && form.cell == Cell::name) {
      if (leave_name(form, shown, input.typed) == NameOutcome::save) break;
    } else if (is_read) {
      bool is_left = form.cell == Cell::type ? leave_type(form, trimmed_upper(input.typed))
                                             : leave_size(form, input.size);
      if (is_left) move_on(form);
    }
    // A script's refused cell ends the form unsaved: its next line is a command
    // again, never a second try it did not write.
    if (is_stream && cmdline::is_error) return false;
  }
  // A last guard: the encoded table must pass the same check an opened file does.
  place_offsets(form.work);
  uint8_t bytes[datafile::max_fields * datafile::descriptor_size];
  if (datafile::check_structure(bytes, datafile::encode_structure(form.work, bytes)) !=
      datafile::StructureFault::none) {
    cmdline::message(cat("Invalid structure file ", structure_name, "...."));
    return false;
  }
  table = form.work;
  if (origins != nullptr) *origins = form.origins;
  return true;
}

}  // namespace records
