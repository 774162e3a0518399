// records/conventions.cpp: the shared steps of the data commands.
#include "records/conventions.h"

#include "cmdline/message.h"
#include "cmdline/scanner.h"

namespace records {

bool require_file_in_use(const datafile::DataFile& file) {
  return datafile::is_open(file) || fail("No file in use....");
}

bool require_writable_file(const datafile::DataFile& file) {
  if (!require_file_in_use(file)) return false;
  return !file.is_read_only || fail(cat("File ", file.data_name, " is read-only...."));
}

bool argument_file_name(std::string_view arguments, std::string_view& name) {
  name = trimmed(arguments);
  bool is_one_word = cmdline::word_end(name) > static_cast<int>(name.size());
  if (is_one_word && (name.empty() || !cmdline::unquoted_name(name).empty())) return true;
  fail(cat("Invalid file name..( see ", name, "..."));
  return false;
}

}  // namespace records
