// shell/command_files.cpp: DO. The file's lines reach the command loop as keys
// (platform/script_input.h), so that a line runs exactly as the same line typed:
// the line editor takes it, the command reads its answers from the lines after
// it, and a form or a question that wants more lines than the file has gets Esc,
// and the line fails.
#include "shell/command_files.h"

#include <string>
#include <string_view>

#include "cmdline/message.h"
#include "cmdline/scanner.h"
#include "datafile/open_file.h"
#include "platform/files.h"
#include "platform/script_input.h"
#include "platform/text.h"
#include "shell/command_loop.h"
#include "shell/state.h"

namespace shell {
namespace {

constexpr int64_t largest_command_file = int64_t{16} << 20;

// Nothing to run: a blank line, or a comment.
bool holds_nothing(std::string_view line) {
  std::string_view text = trimmed(line);
  return text.empty() || text.starts_with("*") || text.starts_with("&&");
}

// The name as the messages show it: as typed, with the default extension when it
// has none.
std::string shown_name(std::string_view typed) {
  std::string name = cmdline::unquoted_name(typed);
  if (platform::split_name(name).extension.empty()) name += command_file_extension;
  return name;
}

// The name typed after DO, alone on the line. False (message shown) when there is
// none or more follows it.
bool read_name(const cmdline::ArgumentText& arguments, std::string& typed) {
  std::string text(trimmed(arguments.view()));
  if (text.empty()) return cmdline::fail("File name expected....");
  size_t end = static_cast<size_t>(cmdline::word_end(text)) - 1;
  if (end < text.size()) return cmdline::fail("Sintax error..( see " + text.substr(end + 1) + "...");
  typed = text;
  return true;
}

// The lines of the file, one command pass each; false when a line failed (its
// message shown, then the line named) or QUIT ended kova's loop (quit set).
bool run_lines(session::Session& session, platform::ScriptLines& lines, const std::string& name, bool& quit) {
  // The lines' own history: the session's keeps the DO line only.
  cmdline::CommandHistory history;
  std::string_view next;
  while (lines.peek_line(next)) {
    if (holds_nothing(next)) {
      lines.skip_line();
      continue;
    }
    const int number = lines.line_number() + 1;
    const std::string text(trimmed(next));  // the line as the file has it: a DO in it runs other lines
    if (!command_pass(session, history)) {
      quit = true;
      return true;
    }
    bool is_failed = cmdline::is_error;
    if (lines.has_ran_out()) {
      cmdline::fail("The command file ended before the command was complete....");
      is_failed = true;
    }
    if (is_failed) {
      cmdline::fail("Line " + std::to_string(number) + " of " + name + " failed: " + text + "....");
      return false;
    }
  }
  return true;
}

}  // namespace

void do_command(session::Session& session, const cmdline::ArgumentText& arguments) {
  std::string typed;
  if (!read_name(arguments, typed)) return;
  const std::string name = shown_name(typed);
  if (platform::script_depth() == platform::max_script_depth) {
    cmdline::fail("DO runs command files " + std::to_string(platform::max_script_depth) + " deep at most: " + name +
                  " is not run....");
    return;
  }
  std::string bytes;
  if (!datafile::read_whole_file(datafile::complete_data_name(typed, command_file_extension), largest_command_file,
                                 "a command file", bytes))
    return;
  platform::ScriptLines lines(std::move(bytes));
  platform::begin_script(lines);
  bool quit = false;
  const bool is_done = run_lines(session, lines, name, quit);
  platform::end_script();
  // The DO line's own pass goes on: it is still in its command, and ends the loop
  // when a line of the file was QUIT.
  state.is_in_command = true;
  if (!quit) state.command_word = "DO";
  if (!is_done) cmdline::is_error = true;
}

}  // namespace shell
