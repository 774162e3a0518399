// records/question.cpp: one highlighted line, one key.
#include "records/question.h"

#include "cmdline/message.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "screen/panel.h"

namespace records {
namespace {

// In stream mode an answer is a line: its line end belongs to it, not to the
// form or question that follows.
void end_answer_line() {
  uint8_t next = 0;
  if (platform::is_stream() && platform::queued_key(next) && next == platform::key::enter)
    platform::read_key();
}

}  // namespace

bool ask_yes_no(std::string_view question) {
  cmdline::message(question);
  for (;;) {
    screen::WholeKey pressed = screen::read_whole_key();
    if (pressed.is_extended) continue;
    uint8_t key = pressed.code;
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n' || key == platform::key::escape) {
      end_answer_line();
      return key == 'Y' || key == 'y';
    }
  }
}

bool ask_overwrite(std::string_view name, std::string_view what) {
  return ask_yes_no(cat(what, name, " exists. Overwrite it ? (Y/N)"));
}

bool may_overwrite(const std::string& name, std::string_view what) {
  return !platform::file_exists(name) || ask_overwrite(name, what);
}

}  // namespace records
