// shell/command_files.h: DO name, a command file's lines run as if typed.
#pragma once
#include "cmdline/command_line.h"
#include "session/session.h"

namespace shell {

// The default extension of a command file's name.
constexpr std::string_view command_file_extension = ".PRG";

// DO name: the lines of name (".PRG" when it has no extension) run one after the
// other as if typed at the prompt, each line the file has after a command
// answering what the command asks (a question, a form's field), and the run stops
// at the first line that fails: "Line N of NAME failed: LINE....". Blank lines and
// comments (a line whose first characters are "*" or "&&") are passed over. A
// file run from a file runs inside it, max_script_depth deep. The session's
// history gets the DO line only. QUIT in a file ends kova, as typed.
void do_command(session::Session& session, const cmdline::ArgumentText& arguments);

}  // namespace shell
