// records/commands/print_command.cpp: "?", which writes the value of a term.
// The term is evaluated on the current record as the file holds it (read again
// in place), so the value is that of the record the panel shows; at the end of the
// file there is no record and fields read as zero and empty. Without a file in use
// "?" still works out numbers and texts. A number is written in the fewest digits
// that give it back in its kind (a 6-byte real for the old letters, a whole
// number in full, Y with its decimals, a real of F D E in its own format).
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "condition/term.h"
#include "datafile/data_file.h"
#include "datafile/numbers.h"
#include "records/commands/commands.h"
#include "records/engines/list_layout.h"

namespace records {
namespace {

constexpr size_t result_width = 11;  // a term's number, right-aligned

// The record at the data file's position read again into the record buffer, the
// position left where it was; at the end of the file a record of zeros.
void read_shown_record(datafile::DataFile& file) {
  if (datafile::at_end_of_file(file)) {
    std::memset(file.record, 0, sizeof file.record);
    return;
  }
  datafile::record_read(file);
  datafile::set_data_position(file, datafile::data_position(file) - file.bytes_read);
}

}  // namespace

void print_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  std::string_view text = arguments.view();
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    write_row("");
    return;
  }
  const datafile::FieldTable* table = datafile::is_open(file) ? &file.table : nullptr;
  condition::Term term = condition::compile_term(text, table);
  if (table != nullptr) read_shown_record(file);
  condition::RecordView view{table, file.record, 0, nullptr};
  condition::TermValue value;
  if (!condition::evaluate(term, view, value)) return;
  if (value.type == 'R') {
    // The exact shortest text (a FOR on the shown value finds it), right-aligned.
    write_row(right_aligned(datafile::exact_value_text(value.value), result_width));
    return;
  }
  std::string shown(value.text);
  make_showable(shown);
  write_row(shown);
}

}  // namespace records
