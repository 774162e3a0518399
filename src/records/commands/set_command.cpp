// records/commands/set_command.cpp: SET, the one command word for the session's settings:
// SET CODEPAGE TO n (the code page of the texts in data files) and SET CODEPAGE ?
// (one text shown in every code page kova knows, to pick the page by its letters);
// SET UNDO ON and SET UNDO OFF (whether changes keep an undo journal). A setting
// lives until it is set again or kova ends.
#include <string>

#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/list_layout.h"
#include "screen/panel.h"

namespace records {
namespace {

void syntax_error(std::string_view text) {
  fail(text.empty() ? std::string("Sintax error...") : cat("Sintax error..( see ", text, "..."));
}

// The field the page is judged by: the first string field, else the first
// character field (one letter tells little); 0 when the structure has neither.
int judged_field(const datafile::FieldTable& table) {
  for (char type : {'S', 'C'})
    for (int i = 1; i <= table.field_count; ++i)
      if (table.field(i).type == type) return i;
  return 0;
}

// One line per known page: the page's number, "*" at the one in force, and the
// text as that page shows it.
void show_in_every_page(datafile::DataFile& file) {
  if (!require_file_in_use(file)) return;
  int field = judged_field(file.table);
  if (field == 0) {
    fail("The structure has no text field....");
    return;
  }
  int64_t recno = 0;
  if (!read_current_record(file, recno)) return;
  const datafile::FieldDescriptor& descriptor = file.table.field(field);
  std::string text(datafile::stored_text(descriptor.type, descriptor.size, file.record + descriptor.offset));
  make_showable(text);
  write_row(cat("Field ", descriptor.name.view(), " of record ", std::to_string(recno), " in each code page:"));
  for (int page : platform::known_code_pages) {
    std::string number = std::to_string(page);
    std::string line = std::string(page == platform::data_code_page() ? "* " : "  ") +
                       std::string(5 - number.size(), ' ') + number + "  " + text;
    platform::data_text_begin(page);  // the bytes in this page, whichever is in force
    write_row(line);
    platform::data_text_end();
  }
}

void set_code_page(session::Session& session, std::string_view value) {
  int32_t number = 0;
  if (datafile::read_whole32(value, number) != datafile::NumberReading::number) {
    syntax_error(value);
    return;
  }
  if (!platform::select_data_code_page(number)) {
    fail(cat("Code page ", trimmed(value), " is not one kova knows (", platform::known_code_page_list(), ")...."));
    return;
  }
  session.settings.code_page = number;
  screen::file_line_redraw(session.file);
  cmdline::message(cat("Texts of data files are in code page ", std::to_string(number), "...."));
}

void code_page_setting(session::Session& session, std::string_view text) {
  if (text == "?") return show_in_every_page(session.file);
  FirstWord to = first_word(text);
  if (to.word != "TO" || to.rest.empty()) return syntax_error(text);
  set_code_page(session, to.rest);
}

// The panel shows the journal off (row 2) for as long as it is.
void undo_setting(session::Session& session, std::string_view value) {
  if (value != "ON" && value != "OFF") return syntax_error(value);
  session.settings.is_undo_on = value == "ON";
  screen::settings_line(session.settings.is_undo_on ? "" : "UNDO OFF");
  cmdline::message(session.settings.is_undo_on ? "Changes keep an undo copy...." : "Changes keep no undo copy....");
}

}  // namespace

void set_command(session::Session& session, const Arguments& arguments) {
  FirstWord setting = first_word(arguments.view());
  if (is_keyword(setting.word, "CODEPAGE")) return code_page_setting(session, setting.rest);
  if (setting.word == "UNDO") return undo_setting(session, setting.rest);
  syntax_error(trimmed(arguments.view()));
}

}  // namespace records
