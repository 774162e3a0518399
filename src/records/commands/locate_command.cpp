// records/commands/locate_command.cpp: LOCATE FOR c [ALL | NEXT n] and CONTINUE.
// LOCATE compiles its condition once and keeps it in the session with the end of
// its scope; CONTINUE goes on with them from the record after the current one.
// The search is a call into the one record walk. A record found becomes the
// current one ("Record N.", the line a script reads); none found keeps the
// position and is no failure. Without a scope LOCATE starts at the current record
// (ALL: at the first) and goes to the end of the file.
#include <cstring>
#include <string>

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "records/input/command_input.h"
#include "records/commands/commands.h"
#include "records/input/conventions.h"
#include "records/engines/list_layout.h"
#include "records/engines/record_search.h"
#include "records/engines/record_walk.h"
#include "screen/panel.h"
#include "session/session.h"

namespace records {
namespace {

// Searches file from index first to the end of the located scope; the record
// found becomes the current one.
void search_from(datafile::DataFile& file, session::Located& located, int64_t first) {
  int64_t records = datafile::record_count(file);
  int64_t end = located.end < 0 ? records : std::min(located.end, records);
  int64_t found = 0;
  SearchResult result;
  if (first < end)
    result = search_forward(file_in_use(file), RecordRange{first, end - first}, &located.condition, nullptr, 1, &found);
  switch (result.end) {
    case SearchEnd::found:
      datafile::set_data_position(file, (found - 1) * file.table.record_length);
      screen::position_refresh(file);
      write_row(cat("Record ", std::to_string(found), "."), false);
      break;
    case SearchEnd::not_found: cmdline::message("No record found: the position is kept...."); break;
    case SearchEnd::stopped:
      cmdline::message(cat("Search stopped at record ", std::to_string(result.stopped_at), "...."));
      break;
    case SearchEnd::failed: break;  // the message is shown, the error flag set
  }
}

}  // namespace

void locate_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  CommandInput input;
  if (!build_input(file, arguments, scope_clause | for_clause, input)) return;
  if (input.clauses.for_text.empty()) {
    fail("LOCATE requires a FOR condition....");
    return;
  }
  // Without a scope the search starts at the current record; ALL starts at the
  // first; NEXT n covers n records from the current one.
  RecordRange range = input.range;
  bool is_all = input.clauses.scope_text == "ALL";
  if (input.clauses.scope_text.empty())
    range.first = std::min(datafile::current_recno(file) - 1, datafile::record_count(file));
  session::Located& located = session.located;
  located.condition = std::move(input.condition);
  located.generation = file.generation;
  located.end = is_next_scope(input.clauses) ? range.first + range.count : -1;
  located.is_made = true;
  search_from(file, located, is_all ? 0 : range.first);
}

void continue_command(session::Session& session, const Arguments& arguments) {
  datafile::DataFile& file = session.file;
  if (!require_file_in_use(file)) return;
  std::string_view rest = trimmed(arguments.view());
  if (!rest.empty()) {
    fail(cat("Sintax error..( see ", rest, "..."));
    return;
  }
  session::Located& located = session.located;
  if (!located.is_made || located.generation != file.generation) {
    located.is_made = false;
    fail("CONTINUE without LOCATE....");
    return;
  }
  search_from(file, located, datafile::current_recno(file));
}

}  // namespace records
