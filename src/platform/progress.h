// platform/progress.h: how far long work has come, shown in the terminal.
// A loop that reads a file a block at a time reports the records (or bytes)
// done of its total. When nothing else has moved on the screen for half a second, the
// cursor's row (where a message would come) shows the percentage, redrawn a few
// times a second; the next output, or the end of the command, takes it away.
// In stream mode nothing is shown.
#pragma once
#include <cstdint>

namespace platform {

// Cheap enough to call once per block read: it reads the clock and returns.
void progress(int64_t done, int64_t total);

// Long work asks between two blocks whether the user pressed Esc to stop it: true
// when the key waiting is Esc, which is taken; any other key stays for what reads
// next. Never in stream mode, where the keys are the script's.
bool escape_pressed();

// Takes a shown percentage away and starts the quiet time afresh: the shell
// calls it around every command.
void progress_reset();

}  // namespace platform
