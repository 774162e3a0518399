// records/input/conventions.cpp: the shared steps of the data commands.
#include "records/input/conventions.h"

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

bool read_current_record(datafile::DataFile& file, int64_t& recno) {
  recno = datafile::current_recno(file);
  if (recno > datafile::record_count(file)) {
    fail("End of file....");
    return false;
  }
  int64_t record_start = (recno - 1) * file.table.record_length;
  datafile::set_data_position(file, record_start);
  datafile::record_read(file);
  datafile::set_data_position(file, record_start);
  return true;
}

bool is_keyword(std::string_view word, std::string_view full) {
  return word.size() >= 4 && word.size() <= full.size() && full.substr(0, word.size()) == word;
}

FirstWord first_word(std::string_view text) {
  text = trimmed(text);
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), trimmed(text.substr(blank + 1))};
}

bool argument_file_name(std::string_view arguments, std::string_view& name) {
  name = trimmed(arguments);
  bool is_one_word = cmdline::word_end(name) > static_cast<int>(name.size());
  if (is_one_word && (name.empty() || !cmdline::unquoted_name(name).empty())) return true;
  fail(cat("Invalid file name..( see ", name, "..."));
  return false;
}

}  // namespace records
