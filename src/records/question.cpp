// records/question.cpp: one highlighted line, one key.
#include "records/question.h"

#include "cmdline/message.h"
#include "platform/console.h"
#include "platform/keyboard.h"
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
    screen::key_wait();
    uint8_t key = platform::read_key();
    if (key == platform::key::extended) {
      platform::read_key();
      continue;
    }
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n' || key == platform::key::escape) {
      end_answer_line();
      return key == 'Y' || key == 'y';
    }
  }
}

}  // namespace records
