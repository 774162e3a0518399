// records/input/question.cpp: one highlighted line, one key; in stream mode, one line.
#include "records/input/question.h"

#include <string>

#include "cmdline/command_line.h"
#include "cmdline/message.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "screen/panel.h"

namespace records {
namespace {

bool is_answer_key(uint8_t key) {
  return key == 'Y' || key == 'y' || key == 'N' || key == 'n' || key == platform::key::escape;
}

// A script's answer is a whole line. A script that meets a question it did not
// expect must not lose a byte of its next command to it: a line that is not Y or
// N (or a lone Esc) is no answer, taken as N, and the line fails.
bool stream_answer() {
  std::string line;
  bool is_other = false;  // an extended key or a refused character came
  platform::forget_refused_character();
  for (;;) {
    screen::WholeKey pressed = screen::read_whole_key();
    if (pressed.is_extended) {
      is_other = true;
      continue;
    }
    if (pressed.code == platform::key::enter) break;
    if (line.size() < cmdline::line_length) line += static_cast<char>(pressed.code);
  }
  char32_t refused = 0;
  if (platform::take_refused_character(refused)) is_other = true;
  uint8_t key = line.size() == 1 ? static_cast<uint8_t>(line[0]) : 0;
  if (!is_other && is_answer_key(key)) return key == 'Y' || key == 'y';
  cmdline::fail(cat("Expected Y or N, got \"", line, "\": taken as N...."));
  return false;
}

}  // namespace

bool ask_yes_no(std::string_view question) {
  cmdline::message(question);
  if (platform::is_stream()) return stream_answer();
  for (;;) {
    screen::WholeKey pressed = screen::read_whole_key();
    if (pressed.is_extended || !is_answer_key(pressed.code)) continue;
    return pressed.code == 'Y' || pressed.code == 'y';
  }
}

bool ask_overwrite(std::string_view name, std::string_view what) {
  return ask_yes_no(cat(what, name, " exists. Overwrite it ? (Y/N)"));
}

bool may_overwrite(const std::string& name, std::string_view what) {
  return !platform::file_exists(name) || ask_overwrite(name, what);
}

}  // namespace records
