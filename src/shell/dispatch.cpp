// shell/dispatch.cpp: the dispatch table of the command numbers.
// The file-system commands, DO and QUIT are resident; every other number is a data
// command of the module file, absent there until it is built.
#include "shell/dispatch.h"

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "records/command_table.h"
#include "shell/command_files.h"
#include "shell/filesystem_commands.h"
#include "shell/state.h"

namespace shell {

namespace {

enum CommandNumber {
  unknown = 0, ink = 9, paper = 10, quit = 11, dir = 19, rename = 21, md = 22, rd = 23,
  cd = 24, cls = 25, do_file = 34,
};

void run_data_command(int number) {
  const records::CommandTable* data_commands = state.data_commands;
  records::DataCommand command = data_commands ? data_commands->commands[number] : nullptr;
  if (command == nullptr) {
    cmdline::fail("Command not available....");
    return;
  }
  command();
}

void run_colour_command(char which) {
  const records::CommandTable* data_commands = state.data_commands;
  if (data_commands == nullptr || data_commands->colour_command == nullptr) {
    cmdline::fail("Command not available....");
    return;
  }
  data_commands->colour_command(which);
}

}  // namespace

void dispatch(session::Session& session) {
  const cmdline::ArgumentText& arguments = session.argument_text;
  int number = state.command_number;
  switch (number) {
    case unknown:
      if (!(state.command_line == state.blank_line)) cmdline::fail("Unknown command....");
      break;
    case ink: run_colour_command('T'); break;
    case paper: run_colour_command('B'); break;
    case quit: datafile::file_closing(session.file); break;
    case dir: dir_command(arguments); break;
    case rename: rename_command(session.file, arguments); break;
    case md: md_command(arguments); break;
    case rd: rd_command(arguments); break;
    case cd: cd_command(session.file, arguments); break;
    case cls: cls_command(); break;
    case do_file: do_command(session, arguments); break;
    default: run_data_command(number); break;
  }
}

}  // namespace shell
