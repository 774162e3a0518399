// records/commands/movement_commands.cpp: GO and SKIP, the two commands that only move.
// GO takes a record number, TOP or BOTTOM (from BOTT on); a number outside the file
// keeps the position. SKIP moves relative to the current record and stops at the
// first record or at the end of the file.
#include <cstdint>
#include <string_view>

#include "datafile/numbers.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "screen/panel.h"

namespace records {
namespace {

// The arguments without their trailing blanks.
std::string_view argument(const Arguments& arguments) {
  std::string_view text = arguments.view();
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

bool read_count(std::string_view text, int64_t& value) {
  if (datafile::read_whole64(text, value) == datafile::NumberReading::number) return true;
  fail(cat("Numeric data expected...(see ", text, ")..."));
  return false;
}

// Record index 0..count (count: the end of the file) to the data file's position.
void move_to(datafile::DataFile& file, int64_t index) {
  if (index >= datafile::record_count(file))
    datafile::set_data_position(file, datafile::data_size(file));
  else
    datafile::set_data_position(file, index * file.table.record_length);
  screen::position_refresh(file);
}

}  // namespace

void go_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  std::string_view target = argument(arguments);
  int64_t records = datafile::record_count(file);
  if (target == "TOP") return move_to(file, 0);
  if (is_keyword(target, "BOTTOM")) return move_to(file, records > 0 ? records - 1 : 0);
  int64_t recno = 0;
  if (!read_count(target, recno)) return;
  if (recno < 1 || recno > records) {
    fail("Record out of range....");
    return;
  }
  move_to(file, recno - 1);
}

void skip_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  int64_t step = 1;
  std::string_view typed = argument(arguments);
  if (!typed.empty() && !read_count(typed, step)) return;
  // Past either end the move stops there; the sum cannot overflow.
  int64_t from = datafile::current_recno(file) - 1;
  int64_t index = step >= 0 ? (step > INT64_MAX - from ? INT64_MAX : from + step) : from + step;
  move_to(file, index < 0 ? 0 : index);
}

}  // namespace records
