// records/conventions.cpp: the shared steps of the data commands.
#include "records/conventions.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace records {

bool require_file_in_use() {
  if (datafile::is_file_in_use()) return true;
  fail("No file in use....");
  return false;
}

bool require_writable_file() {
  if (!require_file_in_use()) return false;
  if (!datafile::current.is_read_only) return true;
  fail(cat("File ", datafile::current.data_name, " is read-only...."));
  return false;
}

bool argument_file_name(std::string_view arguments, std::string_view& name) {
  name = trimmed(arguments);
  bool is_one_word = cmdline::word_end(name) > static_cast<int>(name.size());
  if (is_one_word && (name.empty() || !cmdline::unquoted_name(name).empty())) return true;
  fail(cat("Invalid file name..( see ", name, "..."));
  return false;
}

}  // namespace records
