// shell/dispatch.h: from command number to command.
#pragma once
#include "session/session.h"

namespace records {
struct CommandTable;
}

namespace shell {

// The data commands' table, from the module file (or linked in by the tests).
extern const records::CommandTable* data_commands;

// Runs the command of shell::state.command_number in session, on its argument text.
void dispatch(session::Session& session);

}  // namespace shell
