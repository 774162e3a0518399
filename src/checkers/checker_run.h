// checkers/checker_run.h: the run that both checkers share. Read every record,
// let the checker list it and decide whether it goes into the table, clear the
// screen, report every equal pair, then say what was left unchecked.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "checkers/checker_console.h"
#include "checkers/checker_file.h"

namespace checkers {

struct CheckerShape {
  std::string_view program;    // prefix of failure lines
  std::string_view file_name;  // looked up in the current directory
  std::size_t record_size;     // bytes per record in the file
  std::size_t table_capacity;  // stored records the comparison can hold
};

// Comparison phase. For every stored position i it shows i as the position
// counter, then reports every other position j whose record equals i's, waiting
// for Enter after each report. `write_fields(j)` writes j's fields with nothing
// between them.
template <typename Equal, typename WriteFields>
void report_equal_pairs(std::size_t count, Equal equal, WriteFields write_fields) {
  for (std::size_t i = 0; i < count; ++i) {
    if (output_is_terminal()) {  // the counter would only clutter redirected output
      move_cursor(10, 10);
      write_number(i, 3);
    }
    for (std::size_t j = 0; j < count; ++j) {
      if (j == i || !equal(i, j)) continue;
      write_bell();
      write_text("k:");
      write_number(j, 3);
      write_text(" ");
      write_fields(j);
      write_text(";i:");
      write_number(i, 3);
      write_line_end();
      wait_for_enter();
    }
  }
}

// Runs a checker whose table keeps the first `used_size` bytes of each record.
// `take(used)` lists a record as the checker wants and returns whether it belongs
// in the table; `same(a, b)` and `write_fields(a)` work on stored records.
// Returns the exit code.
template <std::size_t used_size, typename Take, typename Same, typename WriteFields>
int run_checker(const CheckerShape& shape, Take take, Same same, WriteFields write_fields) {
  using Used = std::array<unsigned char, used_size>;
  RecordFile file;
  if (!open_record_file(file, shape.program, shape.file_name, shape.record_size)) {
    return exit_failed;
  }
  std::vector<Used> table(shape.table_capacity);  // the whole table, from the start
  std::size_t count = 0;
  std::size_t uncompared = 0;  // records for the table that found no room in it

  std::vector<unsigned char> record(shape.record_size);
  ReadResult result;
  while ((result = read_record(file, record.data())) == ReadResult::record) {
    Used used;
    std::copy_n(record.begin(), used_size, used.begin());
    if (!take(used)) continue;
    if (count < shape.table_capacity) {
      table[count++] = used;
    } else {
      ++uncompared;
    }
  }
  if (result == ReadResult::failed) {
    close_record_file(file);
    return exit_failed;
  }

  clear_screen();
  report_equal_pairs(
      count, [&](std::size_t i, std::size_t j) { return same(table[i], table[j]); },
      [&](std::size_t j) { write_fields(table[j]); });
  bool incomplete = report_uncompared(uncompared, shape.table_capacity);
  incomplete = report_tail(file) || incomplete;
  finish_line();
  close_record_file(file);
  return incomplete ? exit_incomplete : exit_checked;
}

}  // namespace checkers
