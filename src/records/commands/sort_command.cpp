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
  Str typed, key_text;
  CommandInput input;
  if (!cut_keyed_clauses(file, arguments, scope_clause | for_clause, typed, key_text, input)) return;
  KeyList keys;
  if (!parse_keys(file.table, key_text, true, keys) || !scope_range(file, input) ||
      !prepare_condition(file.table, input))
    return;
  uint8_t structure[datafile::max_fields * datafile::descriptor_size];
  int64_t structure_size = 0;
  if (!structure_in_use_bytes(file, structure, structure_size)) return;
  write_destination(file, typed, structure, structure_size, "sorted", [&](Destination& destination) {
    return sort_records(file, input.range, input.condition, keys, destination);
  });
}

}  // namespace records
