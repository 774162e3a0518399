// cmdline/message.h: the message routine, the one way every part reports.
// One line from column 2 in the highlight colour, the bell and a line end; a "?"
// in it blinks. It never waits and does not touch the error flag; fail() is the
// message of a step that failed and sets it.
#pragma once
#include <string_view>

namespace cmdline {

void message(std::string_view text);

// The error flag: some step of this command line failed, so the shell stops the
// line. Steps report through their bool result; the flag only carries the failure
// up to the shell. Cleared before each line. A global beside fail() because a step
// of any layer, the lowest included, may fail the line, and only the shell reads it.
extern bool is_error;

// The message, and the error flag set: the command line failed. Returns false, so
// that a step may `return fail(...)`.
bool fail(std::string_view text);

}  // namespace cmdline
