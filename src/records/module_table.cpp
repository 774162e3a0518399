// records/module_table.cpp: the table of data commands that kova.ovr exports.
// Command numbers are the places of the words in the command table; a number the
// module does not fill answers "Command not available....".
#include "records/command_table.h"
#include "records/commands/commands.h"
#include "session/session.h"

namespace {

// The one place where a data command reaches the session: run is handed it with
// its argument text, and from there on every step gets what it needs as arguments.
template <typename Run>
void in_session(Run run) {
  session::Session& session = session::active();
  run(session, session.argument_text);
}

template <records::Command command>
void entry() {
  in_session(command);
}

void colour_entry(char which) {
  in_session([which](session::Session& session, const records::Arguments& arguments) {
    records::colour_command(session, arguments, which);
  });
}

constexpr records::CommandTable built_table() {
  records::CommandTable table{records::command_table_version, {}, colour_entry};
  table.commands[1] = entry<records::use_command>;
  table.commands[2] = entry<records::list_command>;
  table.commands[3] = entry<records::append_command>;
  table.commands[4] = entry<records::edit_command>;
  table.commands[5] = entry<records::go_command>;
  table.commands[6] = entry<records::skip_command>;
  table.commands[7] = entry<records::display_command>;
  table.commands[8] = entry<records::create_command>;
  table.commands[12] = entry<records::copy_command>;
  table.commands[13] = entry<records::sum_command>;
  table.commands[14] = entry<records::count_command>;
  table.commands[15] = entry<records::replace_command>;
  table.commands[16] = entry<records::modify_command>;
  table.commands[17] = entry<records::sort_command>;
  table.commands[18] = entry<records::total_command>;
  table.commands[20] = entry<records::delete_command>;
  table.commands[26] = entry<records::pack_command>;
  table.commands[27] = entry<records::recall_command>;
  table.commands[28] = entry<records::print_command>;
  table.commands[29] = entry<records::set_command>;
  table.commands[30] = entry<records::browse_command>;
  table.commands[31] = entry<records::locate_command>;
  table.commands[32] = entry<records::continue_command>;
  table.commands[33] = entry<records::frequency_command>;
  table.commands[35] = entry<records::undo_command>;  // 34: DO, the shell's own
  return table;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const records::CommandTable
    kova_command_table = built_table();
