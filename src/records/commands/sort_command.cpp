// records/commands/sort_command.cpp: SORT TO name ON key[/D][,key[/D]...] [scope] [FOR c]:
// the qualifying records of the file in use, in key order, into a new data file
// with a copy of the structure. Equal keys keep their order in the file.
#include <string>

#include "cmdline/message.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/destination.h"
#include "records/engines/record_sort.h"
#include "records/engines/sort_keys.h"
#include "records/input/word_clauses.h"
#include "screen/panel.h"

namespace records {

void sort_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  Arguments rest = arguments;
  Str typed, key_text;
  cut_word_clause(rest, "TO", typed);
  cut_word_clause(rest, "ON", key_text);
  CommandInput input;
  if (!cut_clauses(rest, scope_clause | for_clause, input)) return;
  KeyList keys;
  if (!parse_keys(file.table, key_text, true, keys) || !scope_range(file, input) ||
      !prepare_condition(file.table, input))
    return;
  int64_t before = datafile::data_position(file);
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = 0;
  Destination destination;
  if (!structure_in_use_bytes(file, structure, structure_size) ||
      !begin_destination(file, typed, structure, structure_size, destination))
    return;
  bool is_done = sort_records(file, input.range, input.condition, keys, destination) && commit_destination(destination);
  if (!is_done) {
    abandon_destination(destination);
    datafile::set_data_position(file, before);  // a failed command leaves the position as it was
  }
  screen::position_refresh(file);
  if (is_done) cmdline::message(cat(std::to_string(destination.records), " records sorted...."));
}

}  // namespace records
