// shell/state.cpp: the one instance of the shell state.
#include "shell/state.h"

namespace shell {
ShellState state;
}
