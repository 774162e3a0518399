// records/print_command.cpp: "?", which writes the value of a term.
// The term is evaluated on the current record, re-read before every field it
// names, so the value is that of the record the panel shows; at the end of the
// file there is no record and fields read as zero and empty. Without a file in
// use "?" still works out numbers and texts. A number is written in the fewest
// digits that give its 6-byte real back.
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "condition/terms.h"
#include "datafile/current.h"
#include "records/commands.h"
#include "records/list_layout.h"
#include "datafile/numbers.h"

namespace records {

constexpr size_t result_width = 11;  // a term's number, right-aligned

void print_command(session::Session&, const Arguments& arguments) {
  std::string_view term = arguments.view();
  if (term.find_first_not_of(' ') == std::string_view::npos) {
    write_row("");
    return;
  }
  if (datafile::is_file_in_use() && datafile::at_end_of_file())
    std::memset(datafile::current.record, 0, sizeof datafile::current.record);
  char type = ' ';
  Str result;
  condition::term_evaluation(term, true, type, result);
  if (cmdline::is_error) return;
  if (type == 'R') {
    // The number the term left in the value area, in its exact shortest text (a
    // FOR on the shown value finds it), right-aligned as the result text is.
    write_row(right_aligned(datafile::exact_real_text(datafile::real48_decode(datafile::current.value)), result_width));
    return;
  }
  std::string shown = result.str();
  make_showable(shown);
  write_row(shown);
}

}  // namespace records
