// shell/shell.cpp: start-up in its fixed order, the command loop and the end.
#include "shell/shell.h"

#include <string>

#include "cmdline/line_editor.h"
#include "cmdline/message.h"
#include "cmdline/navigation.h"
#include "cmdline/scanner.h"
#include "datafile/data_file.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/module.h"
#include "platform/printer.h"
#include "platform/progress.h"
#include "platform/script_input.h"
#include "platform/system.h"
#include "records/command_table.h"
#include "screen/field_editors.h"
#include "screen/help_viewer.h"
#include "screen/panel.h"
#include "session/session.h"
#include "shell/command_loop.h"
#include "shell/dispatch.h"
#include "shell/opening_screen.h"
#include "shell/shell_test_hooks.h"
#include "shell/state.h"

namespace shell {
namespace {

// The tests' own table of data commands, set before run(); none: the module file's.
const records::CommandTable* linked_commands = nullptr;

// Loads kova.ovr from the executable's own directory; ends the program when it
// cannot, with its plain line on the console before any screen set-up.
void load_data_commands() {
  if (linked_commands != nullptr) {
    state.data_commands = linked_commands;
    return;
  }
  const void* table = nullptr;
  std::string directory = platform::executable_directory();
  std::string path = directory.empty() ? std::string() : directory + "/kova.ovr";
  switch (platform::load_module(path, KOVA_COMMAND_TABLE_SYMBOL, table)) {
    case platform::ModuleLoad::loaded: break;
    case platform::ModuleLoad::not_found:
      platform::write_plain_line("Overlay file not found.");
      platform::exit_program(1);
    case platform::ModuleLoad::no_table:
      platform::write_plain_line("Program has no overlays.");
      platform::exit_program(1);
    case platform::ModuleLoad::failed: platform::exit_program(1);
  }
  state.data_commands = static_cast<const records::CommandTable*>(table);
  if (state.data_commands->version != records::command_table_version) platform::exit_program(1);
}

// Ends kova. A filter tells by its status whether every command line succeeded.
[[noreturn]] void finish() {
  if (!platform::is_stream()) {
    exit_screen();
    platform::exit_program(0);
  }
  platform::exit_program(state.has_failed_line ? exit_status_failed_line : 0);
}

// The end of input behaves as QUIT. A script that ends while a form or a question
// of its last command still waits for a line has not finished that command: the
// line failed, and says so.
void end_of_input() {
  if (state.is_in_command && platform::is_stream()) {
    platform::stream_quiet_reset();
    platform::stream_quiet_begin();
    platform::goto_xy(1, platform::where_y());
    platform::clear_to_eol();  // the form's cell drawn there never reached the stream
    platform::stream_quiet_end();
    cmdline::fail("Input ended before the command was complete....");
    state.has_failed_line = true;
  }
  // The platform's handler takes nothing: the session of this run is the attached one.
  datafile::file_closing(session::active().file);
  finish();
}

void start_up(session::Session& session) {
  state = ShellState{};
  platform::printer_open();
  load_data_commands();
  platform::console_start();
  platform::stream_rows(screen::command_window_top, screen::command_window_bottom);
  platform::set_end_of_input_handler(end_of_input);
  datafile::set_file_change_handler(screen::file_change_redraw);
  platform::set_colours(platform::Colours{});
  platform::text_colour(platform::colours().ink);
  platform::text_background(platform::colours().paper);
  platform::randomize();
  if (!platform::is_stream()) opening_screen();
  screen::panel_setup();
  screen::title_line("\x04Vornetic\x04Quarnel ");
  state.blank_line = std::string(cmdline::line_length, ' ');
  state.command_line = state.blank_line;
  screen::is_delimited = true;
  platform::set_printing(false);
  screen::status_refresh(session.file);
  screen::use_command_window();
}

}  // namespace

bool command_pass(session::Session& session, cmdline::CommandHistory& history) {
  cmdline::is_error = false;
  platform::stream_quiet_begin();
  platform::goto_xy(1, platform::where_y());
  platform::write(std::string_view("\x04 "));
  platform::forget_refused_character();
  cmdline::line_editor(history, state.blank_line, state.command_line, {screen::key_wait, screen::help_viewer});
  platform::stream_quiet_end();
  char32_t refused = 0;
  if (platform::take_refused_character(refused) && platform::reads_lines()) {
    // Run without the character, a script's line would mean something else; in
    // the terminal the user sees the line without it (and heard the bell).
    cmdline::fail(platform::refusal_text(refused) + ": the line is not run....");
    state.has_failed_line = true;
    return true;
  }
  if (cmdline::navigation.is_overlong) {
    cmdline::fail("Line longer than 157 characters: the line is not run....");
    state.has_failed_line = true;
    return true;
  }
  cmdline::line_split(state.command_line, state.command_word, session.argument_text);
  state.command_number = cmdline::command_lookup(state.command_word);
  platform::progress_reset();
  state.is_in_command = true;
  dispatch(session);
  state.is_in_command = false;
  platform::progress_reset();  // a shown percentage goes with its command
  if (cmdline::is_error) state.has_failed_line = true;
  return !(state.command_word == "QUIT");
}

namespace {

// The session lives as long as the run; the commands reach it through
// session::active() until it ends (a test's run ends by unwinding).
struct AttachedSession {
  session::Session session;
  AttachedSession() {
    session.settings.code_page = platform::data_code_page();  // as KOVA_CODEPAGE chose it
    session::attach(session);
  }
  ~AttachedSession() { session::detach(); }
};

}  // namespace

void use_linked_commands(const records::CommandTable* table) { linked_commands = table; }

void run() {
  AttachedSession attached;
  start_up(attached.session);
  while (command_pass(attached.session, attached.session.history)) {
  }
  finish();
}

}  // namespace shell
