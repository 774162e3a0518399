// shell/dispatch.h: from command number to command.
#pragma once
#include "cmdline/command_line.h"

namespace records {
struct CommandTable;
}

namespace shell {

// The data commands' table, from the module file (or linked in by the tests).
extern const records::CommandTable* data_commands;

// Runs the command of shell::state.command_number on arguments.
void dispatch(const cmdline::ArgumentText& arguments);

}  // namespace shell
