// shell/command_loop.h: one pass of the command loop, which a command file (DO)
// runs for each of its lines as the loop runs it for a typed one.
#pragma once
#include "cmdline/history.h"
#include "session/session.h"

namespace shell {

// The prompt, the line editor (its line stored in history), the split, the lookup
// and the dispatch. False after QUIT.
bool command_pass(session::Session& session, cmdline::CommandHistory& history);

}  // namespace shell
