// records/input/question.cpp: one highlighted line, one key; in stream mode, one line.
#include "records/input/question.h"

#include <string>

#include "cmdline/command_line.h"
#include "cmdline/message.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/script_input.h"
#include "platform/text.h"
#include "screen/panel.h"

namespace records {
namespace {

// The letter a key answers with (upper case), 0 for Esc, -1 for no answer.
int answer_of(uint8_t key, std::string_view letters) {
  if (key == platform::key::escape) return 0;
  char letter = upper_ascii(static_cast<char>(key));
  return letters.find(letter) != std::string_view::npos ? letter : -1;
}

// "Y or N", "T, F or D".
std::string listed(std::string_view letters) {
  std::string text;
  for (size_t i = 0; i < letters.size(); ++i)
    text += cat(i == 0 ? "" : i + 1 == letters.size() ? " or " : ", ", std::string(1, letters[i]));
  return text;
}

// A script's answer is a whole line. A script that meets a question it did not
// expect must not lose a byte of its next command to it: a line that is not one
// of the letters (or a lone Esc) is no answer, taken as what other says, and the
// line fails.
char stream_answer(std::string_view letters, std::string_view other) {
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
  int answer = line.size() == 1 && !is_other ? answer_of(static_cast<uint8_t>(line[0]), letters) : -1;
  if (answer >= 0) return static_cast<char>(answer);
  cmdline::fail(cat("Expected ", listed(letters), ", got \"", line, "\": ", other, "...."));
  return 0;
}

}  // namespace

char ask_letter(std::string_view question, std::string_view letters, std::string_view other) {
  cmdline::message(question);
  if (platform::reads_lines()) return stream_answer(letters, other);
  for (;;) {
    screen::WholeKey pressed = screen::read_whole_key();
    int answer = pressed.is_extended ? -1 : answer_of(pressed.code, letters);
    if (answer >= 0) return static_cast<char>(answer);
  }
}

bool ask_yes_no(std::string_view question) { return ask_letter(question, "YN", "taken as N") == 'Y'; }

bool ask_overwrite(std::string_view name, std::string_view what) {
  return ask_yes_no(cat(what, name, " exists. Overwrite it ? (Y/N)"));
}

bool may_overwrite(const std::string& name, std::string_view what) {
  return !platform::file_exists(name) || ask_overwrite(name, what);
}

}  // namespace records
