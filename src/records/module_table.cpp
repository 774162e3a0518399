// records/module_table.cpp: the table of data commands that kova.ovr exports.
// Command numbers are the places of the words in the command table; a number the
// module does not fill answers "Command not available....".
#include "records/command_table.h"
#include "records/commands.h"

namespace {

constexpr records::CommandTable built_table() {
  records::CommandTable table{records::command_table_version, {}, records::colour_command};
  table.commands[1] = records::use_command;
  table.commands[2] = records::list_command;
  table.commands[3] = records::append_command;
  table.commands[4] = records::edit_command;
  table.commands[5] = records::go_command;
  table.commands[6] = records::skip_command;
  table.commands[7] = records::display_command;
  table.commands[8] = records::create_command;
  table.commands[12] = records::copy_command;
  table.commands[13] = records::sum_command;
  table.commands[14] = records::count_command;
  table.commands[15] = records::replace_command;
  table.commands[16] = records::modify_command;
  table.commands[17] = records::sort_command;
  table.commands[18] = records::total_command;
  table.commands[20] = records::delete_command;
  table.commands[26] = records::pack_command;
  table.commands[27] = records::recall_command;
  table.commands[28] = records::print_command;
  return table;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const records::CommandTable
    kova_command_table = built_table();
