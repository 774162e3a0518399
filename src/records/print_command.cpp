// records/print_command.cpp: "?", which writes the value of a term.
// The term is evaluated on the current record, re-read before every field it
// names, so the value is that of the record the panel shows; at the end of the
// file there is no record and fields read as zero and empty. Without a file in
// use "?" still works out numbers and texts.
#include <cstring>
#include <string>

#include "cmdline/clauses.h"
#include "cmdline/message.h"
#include "condition/terms.h"
#include "datafile/current.h"
#include "records/commands.h"
#include "records/list_layout.h"

namespace records {

void print_command() {
  std::string_view term = cmdline::argument_text.view();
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
  std::string shown = result.str();
  make_showable(shown);
  write_row(shown);
}

}  // namespace records
