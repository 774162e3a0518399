// shell/dispatch.h: from command number to command.
#pragma once
#include "session/session.h"

namespace shell {

// Runs the command of shell::state.command_number in session, on its argument text.
void dispatch(session::Session& session);

}  // namespace shell
