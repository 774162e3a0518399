// records/print_command.cpp: "?", which writes the value of a term.
// The term is evaluated on the current record as the file holds it (read again
// in place), so the value is that of the record the panel shows; at the end of the
// file there is no record and fields read as zero and empty. Without a file in use
// "?" still works out numbers and texts. A number is written in the fewest digits
// that give its 6-byte real back.
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "condition/term.h"
#include "datafile/current.h"
#include "datafile/numbers.h"
#include "records/commands.h"
#include "records/list_layout.h"

namespace records {
namespace {

constexpr size_t result_width = 11;  // a term's number, right-aligned

// The record at the data file's position read again into the record buffer, the
// position left where it was; at the end of the file a record of zeros.
void read_shown_record() {
  if (datafile::at_end_of_file()) {
    std::memset(datafile::current.record, 0, sizeof datafile::current.record);
    return;
  }
  datafile::record_read();
  datafile::set_data_position(datafile::data_position() - datafile::current.bytes_read);
}

}  // namespace

void print_command(session::Session&, const Arguments& arguments) {
  std::string_view text = arguments.view();
  if (text.find_first_not_of(' ') == std::string_view::npos) {
    write_row("");
    return;
  }
  const datafile::FieldTable* table = datafile::is_file_in_use() ? &datafile::current.table : nullptr;
  condition::Term term = condition::compile_term(text, table);
  if (table != nullptr) read_shown_record();
  condition::RecordView view{table, datafile::current.record, 0, nullptr};
  condition::TermValue value;
  if (!condition::evaluate(term, view, value)) return;
  if (value.type == 'R') {
    // The exact shortest text (a FOR on the shown value finds it), right-aligned.
    write_row(right_aligned(datafile::exact_real_text(value.number), result_width));
    return;
  }
  std::string shown(value.text);
  make_showable(shown);
  write_row(shown);
}

}  // namespace records
