// records/commands/commands.h: the data commands of the module, as the command table of
// kova.ovr lists them. Each runs on the session it is given, with the argument
// text the shell split off its line; it builds its input from them and reports
// through the message routine and the error flag.
#pragma once
#include "cmdline/command_line.h"
#include "session/session.h"

namespace records {

using Arguments = cmdline::ArgumentText;
using Command = void (*)(session::Session& session, const Arguments& arguments);

void use_command(session::Session& session, const Arguments& arguments);
void create_command(session::Session& session, const Arguments& arguments);
void go_command(session::Session& session, const Arguments& arguments);
void skip_command(session::Session& session, const Arguments& arguments);
void display_command(session::Session& session, const Arguments& arguments);
void list_command(session::Session& session, const Arguments& arguments);
void count_command(session::Session& session, const Arguments& arguments);
void sum_command(session::Session& session, const Arguments& arguments);
void print_command(session::Session& session, const Arguments& arguments);   // "?"
void colour_command(session::Session& session, const Arguments& arguments, char which);  // 'T' INK, 'B' PAPER
void append_command(session::Session& session, const Arguments& arguments);  // also APPEND ... FROM name
void edit_command(session::Session& session, const Arguments& arguments);
void replace_command(session::Session& session, const Arguments& arguments);
void delete_command(session::Session& session, const Arguments& arguments);  // also DELETE FILE name
void recall_command(session::Session& session, const Arguments& arguments);
void pack_command(session::Session& session, const Arguments& arguments);
void sort_command(session::Session& session, const Arguments& arguments);
void total_command(session::Session& session, const Arguments& arguments);
void copy_command(session::Session& session, const Arguments& arguments);    // COPY TO name, and COPY src dst
void modify_command(session::Session& session, const Arguments& arguments);  // MODIFY STRUCTURE
void set_command(session::Session& session, const Arguments& arguments);     // SET CODEPAGE TO n / ?, SET UNDO ON/OFF
void browse_command(session::Session& session, const Arguments& arguments);
void locate_command(session::Session& session, const Arguments& arguments);
void continue_command(session::Session& session, const Arguments& arguments);
void undo_command(session::Session& session, const Arguments& arguments);    // UNDO, UNDO ?
void frequency_command(session::Session& session, const Arguments& arguments);

}  // namespace records
