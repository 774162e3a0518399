// shell/shell_test_hooks.h: the data commands linked into a test program instead of
// loaded from the module file.
#pragma once

namespace records {
struct CommandTable;
}

namespace shell {

// Tests link the data commands into the test program and hand their table over
// here; start-up then does not load the module file.
void use_linked_commands(const records::CommandTable* table);

}  // namespace shell
