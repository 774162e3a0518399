// support/virtual/kova_session.cpp: starting kova on the virtual console.
#include "shell/shell_test_hooks.h"
#include "support/virtual/kova_session.h"

#include "cmdline/message.h"
#include "datafile/data_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/virtual_console.h"
#include "records/command_table.h"
#include "screen/field_editors.h"
#include "screen/panel.h"
#include "shell/shell.h"
#include "shell/state.h"

namespace support {

session::Session& test_session() {
  static session::Session session;
  return session;
}

session::Session& fresh_console(bool stream) {
  platform::virtual_console::reset();
  platform::virtual_console::set_stream(stream);
  platform::console_start();
  platform::stream_rows(5, 24);
  platform::set_end_of_input_handler(nullptr);  // a session before may have left its own
  datafile::set_file_change_handler(screen::file_change_redraw);
  shell::state = shell::ShellState{};
  platform::set_colours(platform::Colours{});
  platform::set_printing(false);
  screen::is_delimited = true;
  cmdline::is_error = false;
  test_session().argument_text = "";
  session::attach(test_session());
  shell::state.blank_line = std::string(cmdline::line_length, ' ');
  shell::state.command_line = shell::state.blank_line;
  test_session().history = cmdline::CommandHistory{};
  platform::text_colour(7);
  platform::text_background(0);
  platform::window(1, 5, platform::screen_columns, 24);
  return test_session();
}

SessionResult run_session(std::string_view keys, bool stream, void (*before_start)()) {
  platform::virtual_console::reset();
  platform::virtual_console::set_stream(stream);
  if (before_start != nullptr) before_start();
  if (stream)
    platform::virtual_console::push_stream_bytes(keys);
  else
    platform::virtual_console::push_keys(keys);
  shell::use_linked_commands(&kova_command_table);
  SessionResult result;
  try {
    shell::run();
  } catch (const platform::virtual_console::Exit& exit) {
    result.exit_code = exit.code;
  }
  result.lines = platform::virtual_console::lines();
  return result;
}

std::string line_keys(std::string_view line) { return std::string(line) + "\r"; }

}  // namespace support
